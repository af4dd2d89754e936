// Helpers that the tests of both spreadsheet writers (Excel 2003 XML and .ods) share: workbooks
// with a fixed creation time and documents cut into their CR LF lines.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tabulon/core/datetime.h"
#include "tabulon/tabulon.h"

namespace writertest {

// 4 March 2012, 05:06:07.890: the documents say 2012-03-04T05:06:07Z.
inline TDateTime FixedCreated() { return EncodeDate(2012, 3, 4) + EncodeTime(5, 6, 7, 890); }

// A workbook with SheetCount sheets of Cols x Rows cells and a fixed creation time.
inline std::unique_ptr<TTABULON> NewWorkbook(int SheetCount = 1, int Cols = 0, int Rows = 0) {
  auto workbook = std::make_unique<TTABULON>(nullptr);
  workbook->DocumentProperties()->SetCreated(FixedCreated());
  workbook->Sheets()->SetCount(SheetCount);
  for (int i = 0; i < SheetCount; ++i) {
    workbook->Sheets()->Sheet(i)->SetColCount(Cols);
    workbook->Sheets()->Sheet(i)->SetRowCount(Rows);
  }
  return workbook;
}

// U+FFFD in UTF-8: what the writers put in place of a character a document cannot hold.
inline const std::string kReplacement = "\xEF\xBF\xBD";

// One sheet ("Bad\x0BSheet", 1 x 8) whose every text holds a character an XML document cannot
// hold: C0 controls (U+000B and others), a Latin-1 byte that is not UTF-8 (\xFC, \xFF), a cut
// UTF-8 sequence (\xC3 at the end). Cells: A1 "A\x0BB", A2 "Fl\xFCg", A3 rich text
// "<B>x\x01</B>", A4 "link\x02" linked to "http://e.org/\x03" with the tip "tip\x04", A5 "v" with
// the always shown comment "note\x1F" by "Ann\x0C", A6 the formula Formula (its text in the
// writer's notation, holding \x05), A7 the number cell "1\x0B", A8 "ok" in style 0, whose font is
// "Font\x0B" and number format "0.0\x0E". Document properties, header and footer too.
inline std::unique_ptr<TTABULON> UnsafeTextWorkbook(const std::string& Formula) {
  auto workbook = NewWorkbook(1, 1, 8);
  TTABULDocumentProperties& props = *workbook->DocumentProperties();
  props.SetAuthor("Me\x01");
  props.SetLastAuthor("You\x02");
  props.SetCompany("Co\xFF");
  props.SetVersion("1\x0B");
  workbook->Styles()->SetCount(1);
  workbook->Styles()->Items(0)->Font()->SetName("Font\x0B");
  workbook->Styles()->Items(0)->SetNumberFormat("0.0\x0E");
  TKSheet& sheet = *workbook->Sheets()->Sheet(0);
  sheet.SetTitle("Bad\x0BSheet");
  sheet.SheetOptions()->SetHeaderData("Head\x0B");
  sheet.SheetOptions()->SetFooterData("Foot\xC3");
  const auto cell = [&sheet](int Row, const std::string& Data) -> TKCell& {
    TKCell& c = *sheet.Cell(0, Row);
    c.SetData(Data);
    return c;
  };
  cell(0, "A\x0B" "B");
  cell(1, "Fl\xFCg");
  cell(2, "<B>x\x01</B>");
  TKCell& link = cell(3, "link\x02");
  link.SetHRef("http://e.org/\x03");
  link.SetHRefScreenTip("tip\x04");
  TKCell& noted = cell(4, "v");
  noted.SetShowComment(true);
  noted.SetAlwaysShowComment(true);
  noted.SetComment("note\x1F");
  noted.SetCommentAuthor("Ann\x0C");
  cell(5, "").SetFormula(Formula);
  cell(6, "1\x0B").SetCellType(KCNumber);
  cell(7, "ok").SetCellStyle(0);
  return workbook;
}

// The lines of a document whose lines end with CR LF (the last one without).
inline std::vector<std::string> Lines(std::string_view Text) {
  std::vector<std::string> lines;
  size_t from = 0;
  for (size_t at = Text.find("\r\n"); at != std::string_view::npos; at = Text.find("\r\n", from)) {
    lines.emplace_back(Text.substr(from, at - from));
    from = at + 2;
  }
  lines.emplace_back(Text.substr(from));
  return lines;
}

}  // namespace writertest
