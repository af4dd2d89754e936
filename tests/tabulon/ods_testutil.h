// Helpers of the .ods writer tests: workbooks with a fixed creation time, content.xml in memory,
// cutting documents into lines, and the shared file, folder and archive helpers.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "base/streams.h"
#include "tabulon/core/datetime.h"
#include "tabulon/ods/odscontent.h"
#include "tabulon/tabulon.h"
#include "tests/common/files.h"
#include "tests/common/zipfile.h"
#include "tests/tabulon/writer_testutil.h"

namespace odstest {

using testsupport::FindZipEntry;
using testsupport::ListFolder;
using testsupport::ReadBytes;
using testsupport::ReadZip;
using testsupport::TTempDir;
using testsupport::TZipEntry;
using testsupport::WriteBytes;
using writertest::FixedCreated;
using writertest::Lines;
using writertest::NewWorkbook;

// content.xml of the given selection (one table named "S" by default).
inline std::string Content(const TTABULON& Workbook, const TKESaveIntArray& Indexes = {0},
                           const TKESaveStrArray& Names = {"S"}, const TKTextConverter& Converter = {},
                           const std::string& CodePage = "UTF-8", const std::string& BOM = "") {
  TMemoryStream stream;
  const int result = WriteOdsContent(Workbook, &stream, Indexes, Names, Converter, CodePage, BOM);
  if (result != 0) throw std::runtime_error("WriteOdsContent returned " + std::to_string(result));
  return stream.DataString();
}

// Lines joined with CR LF, as the writer separates them.
inline std::string Crlf(std::initializer_list<std::string_view> Lines) {
  std::string text;
  for (const std::string_view line : Lines) {
    if (!text.empty()) text += "\r\n";
    text += line;
  }
  return text;
}

// From the first occurrence of From (at or after Start) through the end of the next occurrence of
// To; empty when either is missing.
inline std::string Between(std::string_view Text, std::string_view From, std::string_view To, size_t Start = 0) {
  const size_t begin = Text.find(From, Start);
  if (begin == std::string_view::npos) return {};
  const size_t end = Text.find(To, begin + From.size());
  if (end == std::string_view::npos) return {};
  return std::string(Text.substr(begin, end + To.size() - begin));
}

// The lines of a piece with their indentation removed, joined with "\n".
inline std::string Trimmed(std::string_view Text) {
  std::string result;
  for (const std::string& line : Lines(Text)) {
    const size_t first = line.find_first_not_of(' ');
    if (!result.empty()) result += '\n';
    if (first != std::string::npos) result += line.substr(first);
  }
  return result;
}

// The cells of table row Row (0-based, counted over the whole document) without the row's own
// tags, indentation removed, one line per piece.
inline std::string RowCells(std::string_view Content, int Row) {
  size_t at = 0;
  for (int r = 0; r <= Row; ++r) {
    at = Content.find("<table:table-row ", at);
    if (at == std::string_view::npos) return "<no such row>";
    if (r < Row) ++at;
  }
  const size_t open = Content.find('>', at);
  const size_t close = Content.find("</table:table-row>", open);
  std::string inner(Content.substr(open + 1, close - open - 1));
  // Drop the break before the first cell and the break and indentation before the end tag.
  const size_t last = inner.find_last_not_of(' ');
  inner.erase(last == std::string::npos ? 0 : last + 1);
  if (inner.size() >= 2 && inner.compare(inner.size() - 2, 2, "\r\n") == 0) inner.erase(inner.size() - 2);
  if (inner.rfind("\r\n", 0) == 0) inner.erase(0, 2);
  return Trimmed(inner);
}

// A two-sheet workbook with every feature the writer handles: cell styles (borders, fonts, fill,
// alignment, rotation), merged areas with covered cells, numbers, truth values, texts, formulas in
// OpenDocument notation (one across sheets), comments, hyperlinks, hidden and styled rows and
// columns, page breaks and a protected sheet.
//
// Sheet "Numbers":  A1 1.5, A2 2.25, A3 -3, A4 =SUM(A1:A3) (0.75), A5 =Second.A1*2 (42),
//                   B1 true, B2 false, C1 "hello" with a comment, C2 a link "site",
//                   D1:E2 merged with D1 "merged" and E2 "covered" (a covered cell with content),
//                   A6:C6 merged with A6 "wide".
// Sheet "Second":   A1 21, A2 "two\nlines", B1 =AVERAGE(A1:A1)+0.5 (21.5), A3:B4 merged, hidden
//                   column C.
inline std::unique_ptr<TTABULON> FeatureWorkbook() {
  auto workbook = NewWorkbook(2, 0, 0);
  TKStyles& styles = *workbook->Styles();
  styles.DefaultStyle()->SetBGColor(clWindow);
  styles.SetCount(4);
  TKStyle& bordered = *styles.Items(0);
  for (int i = 0; i < 4; ++i) {
    bordered.Border()->Sides(i)->SetLineStyle(KEContinuous);
    bordered.Border()->Sides(i)->SetWeight(1);
  }
  TKStyle& title = *styles.Items(1);
  title.Font()->SetStyle(fsBold | fsItalic | fsUnderline);
  title.Font()->SetSize(12);
  title.Font()->SetName("Liberation Serif");
  title.Alignment()->SetHorizontal(KHCenter);
  title.Alignment()->SetVertical(KVCenter);
  title.SetBGColor(clYellow);
  TKStyle& odd = *styles.Items(2);
  odd.Border()->Left()->SetLineStyle(KEDash);
  odd.Border()->Left()->SetWeight(2);
  odd.Border()->Left()->SetColor(clRed);
  odd.Border()->DiagonalLeft()->SetLineStyle(KEDouble);
  odd.Border()->DiagonalLeft()->SetWeight(3);
  odd.Alignment()->SetRotate(90);
  odd.Alignment()->SetShrinkToFit(true);
  odd.Font()->SetStyle(fsStrikeOut);
  styles.Items(3)->SetProtect(false);
  styles.Items(3)->SetBGColor(clAqua);

  TKSheet& numbers = *workbook->Sheets()->Sheet(0);
  numbers.SetTitle("Numbers");
  numbers.SetColCount(5);
  numbers.SetRowCount(6);
  const auto number = [](TKCell& Cell, const char* Data, int Style = 0) {
    Cell.SetCellType(KCNumber);
    Cell.SetData(Data);
    Cell.SetCellStyle(Style);
  };
  number(*numbers.Cell(0, 0), "1.5");
  number(*numbers.Cell(0, 1), "2,25");
  number(*numbers.Cell(0, 2), "-3");
  number(*numbers.Cell(0, 3), "");
  numbers.Cell(0, 3)->SetFormula("of:=SUM([.A1]:[.A3])");
  number(*numbers.Cell(0, 4), "");
  numbers.Cell(0, 4)->SetFormula("of:=[$Second.A1]*2");
  numbers.Cell(1, 0)->SetCellType(KCBoolean);
  numbers.Cell(1, 0)->SetData("true");
  numbers.Cell(1, 1)->SetCellType(KCBoolean);
  numbers.Cell(1, 1)->SetData("0");
  numbers.Cell(2, 0)->SetData("hello");
  numbers.Cell(2, 0)->SetCellStyle(1);
  numbers.Cell(2, 0)->SetShowComment(true);
  numbers.Cell(2, 0)->SetCommentAuthor("Tester");
  numbers.Cell(2, 0)->SetComment("a note\nof two lines");
  numbers.Cell(2, 1)->SetData("site");
  numbers.Cell(2, 1)->SetHRef("https://example.org/a?b=1&c=2");
  numbers.MergeCells()->AddAreaXY(3, 0, 4, 1);
  numbers.Cell(3, 0)->SetData("merged");
  numbers.Cell(3, 0)->SetCellStyle(2);
  numbers.Cell(4, 1)->SetData("covered");
  numbers.MergeCells()->AddAreaXY(0, 5, 2, 5);
  numbers.Cell(0, 5)->SetData("wide");
  numbers.Cell(0, 5)->SetCellStyle(3);
  numbers.Columns(0)->SetSizeMM(30);
  numbers.Columns(2)->SetStyleIndex(1);
  numbers.Columns(3)->SetPageBreak(true);
  numbers.Rows(1)->SetSize(20);
  numbers.Rows(2)->SetStyleIndex(3);
  numbers.Rows(4)->SetPageBreak(true);

  TKSheet& second = *workbook->Sheets()->Sheet(1);
  second.SetTitle("Second");
  second.SetColCount(3);
  second.SetRowCount(4);
  second.SetProtect(true);
  number(*second.Cell(0, 0), "21", -1);
  second.Cell(0, 0)->SetShowComment(true);
  second.Cell(0, 0)->SetAlwaysShowComment(true);
  second.Cell(0, 0)->SetComment("shown");
  second.Cell(0, 1)->SetData("two\nlines");
  number(*second.Cell(1, 0), "", -1);
  second.Cell(1, 0)->SetFormula("of:=AVERAGE([.A1]:[.A1])+0.5");
  second.MergeCells()->AddAreaXY(0, 2, 1, 3);
  second.Columns(2)->SetHidden(true);
  second.Rows(3)->SetHidden(true);
  return workbook;
}

}  // namespace odstest
