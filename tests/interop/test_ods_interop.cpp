// .ods files written by the library, opened by real spreadsheet programs: LibreOffice Calc
// (headless, converting to flat OpenDocument XML, which carries the values it computed) and
// gnumeric's ssconvert (recalculating, to CSV per sheet and to its own XML for merges). The sheet
// names, values, formula results and merged areas they read must be the ones written.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "base/numtext.h"
#include "tabulon/ods/odspackage.h"
#include "tabulon/tabulon.h"
#include "tests/common/readers.h"
#include "tests/common/xmldoc.h"
#include "tests/tabulon/ods_testutil.h"

using namespace odstest;

namespace {

using testsupport::Attr;
using testsupport::IsElement;
using testsupport::NodeText;
using testsupport::TRunResult;
using testsupport::TXmlDoc;

// ------------------------------------------------------------------------- what was read

struct TReadCell {
  std::string Type;   // office:value-type, or "" for none
  std::string Value;  // office:value / office:boolean-value
  std::string Text;   // paragraphs joined with "\n"
  // First xlink:href of a text:a found inside the cell's paragraphs; links after the first are
  // ignored.
  std::string Link;
  // Paragraphs of the cell's office:annotation, joined with "\n" the same way as Text.
  std::string Comment;
  // Spans come from number-columns-spanned and number-rows-spanned, and are 1 when the attribute
  // is absent.
  int ColSpan = 1;
  int RowSpan = 1;
  // True for table:covered-table-cell, the positions a merged area hides behind its first cell.
  bool Covered = false;
};

// One sheet as a reader gave it back: the flat OpenDocument path fills Name, Cells and Merges,
// while the gnumeric path fills Name, Merges and Comments and leaves Cells empty.
struct TReadSheet {
  std::string Name;
  std::map<std::pair<int, int>, TReadCell> Cells;  // (column, row), non-empty cells only
  std::set<std::string> Merges;                    // "D1:E2"
  std::map<std::string, std::string> Comments;     // "C1" -> text (gnumeric only)

  // Null when nothing was stored at that position, which covers blank cells and columns beyond the
  // repeat cap in ReadRow; the pointer stays valid only while Cells is not changed.
  const TReadCell* At(int Col, int Row) const {
    const auto it = Cells.find({Col, Row});
    return it == Cells.end() ? nullptr : &it->second;
  }
};

// Col and Row are zero-based and the row number gains one, so (3, 0) gives "D1"; the merge strings
// the tests expect are built this way.
std::string CellName(int Col, int Row) { return ColumnLetters(Col, true) + std::to_string(Row + 1); }

// Elements and attributes are matched by namespace URI, not by prefix, so any prefix a reader
// chooses still matches.
const char* const kOffice = "urn:oasis:names:tc:opendocument:xmlns:office:1.0";
const char* const kTable = "urn:oasis:names:tc:opendocument:xmlns:table:1.0";
const char* const kText = "urn:oasis:names:tc:opendocument:xmlns:text:1.0";
const char* const kXlink = "http://www.w3.org/1999/xlink";

// An absent or empty attribute yields Default; text that is not a number makes std::stoi throw.
int IntAttr(const xmlNode* Node, const char* Name, const char* Namespace, int Default) {
  const std::string text = Attr(Node, Name, Namespace);
  return text.empty() ? Default : std::stoi(text);
}

// Walks a row's cells in document order and keeps a running column that advances by each cell's
// repeat count, so a cell after a run of repeated blanks lands in the right column.
void ReadRow(const xmlNode* Row, int RowIndex, TReadSheet& Sheet) {
  int col = 0;
  for (const xmlNode* cell = Row->children; cell; cell = cell->next) {
    const bool covered = IsElement(cell, "covered-table-cell", kTable);
    // Text nodes and other children are skipped without moving the column; only cells and covered
    // cells take up columns.
    if (!covered && !IsElement(cell, "table-cell", kTable)) continue;
    const int repeat = IntAttr(cell, "number-columns-repeated", kTable, 1);
    TReadCell read;
    read.Covered = covered;
    read.Type = Attr(cell, "value-type", kOffice);
    // A boolean keeps its value in office:boolean-value, every other type in office:value.
    read.Value = read.Type == "boolean" ? Attr(cell, "boolean-value", kOffice) : Attr(cell, "value", kOffice);
    read.ColSpan = IntAttr(cell, "number-columns-spanned", kTable, 1);
    read.RowSpan = IntAttr(cell, "number-rows-spanned", kTable, 1);
    bool first = true;
    for (const xmlNode* p = cell->children; p; p = p->next) {
      if (IsElement(p, "p", kText)) {
        if (!first) read.Text += "\n";
        first = false;
        read.Text += NodeText(p);
        // Links sit inside the paragraph, so they are looked for among the paragraph's children
        // and only the first one found is kept.
        for (const xmlNode* a = p->children; a; a = a->next)
          if (IsElement(a, "a", kText) && read.Link.empty()) read.Link = Attr(a, "href", kXlink);
      } else if (IsElement(p, "annotation", kOffice)) {
        bool firstNote = true;
        for (const xmlNode* q = p->children; q; q = q->next) {
          if (!IsElement(q, "p", kText)) continue;
          if (!firstNote) read.Comment += "\n";
          firstNote = false;
          read.Comment += NodeText(q);
        }
      }
    }
    // Cells with no type, text, note or span are not stored, so long blank runs add nothing;
    // covered cells are kept even when blank, so the merge checks can find them.
    const bool empty = read.Type.empty() && read.Text.empty() && read.Comment.empty() && !covered &&
                       read.ColSpan == 1 && read.RowSpan == 1;
    if (!empty) {
      // At most 64 copies of one cell element are stored; a longer non-empty run stores only its
      // first 64 columns, though the column still advances by the full repeat.
      for (int k = 0; k < repeat && k < 64; ++k) Sheet.Cells[{col + k, RowIndex}] = read;
      // The span gives the merge's far corner: a cell at column 3, row 0 spanning 2 columns and 2
      // rows gives "D1:E2".
      if (read.ColSpan > 1 || read.RowSpan > 1)
        Sheet.Merges.insert(CellName(col, RowIndex) + ":" + CellName(col + read.ColSpan - 1, RowIndex + read.RowSpan - 1));
    }
    // Empty cells still advance the column by their repeat count.
    col += repeat;
  }
}

// RowIndex is passed by reference so that rows inside groups or header rows keep counting from the
// rows before them.
void ReadRows(const xmlNode* Parent, int& RowIndex, TReadSheet& Sheet) {
  for (const xmlNode* node = Parent->children; node; node = node->next) {
    if (IsElement(node, "table-row", kTable)) {
      const int repeat = IntAttr(node, "number-rows-repeated", kTable, 1);
      // A repeated row is read once, at its first index; its cells are not copied into the
      // following rows it stands for.
      ReadRow(node, RowIndex, Sheet);
      RowIndex += repeat;
    } else if (IsElement(node, "table-row-group", kTable) || IsElement(node, "table-header-rows", kTable) ||
               IsElement(node, "table-rows", kTable)) {
      // Row groups, header rows and table:table-rows only wrap rows, so their rows are read in
      // place.
      ReadRows(node, RowIndex, Sheet);
    }
  }
}

// Searches depth-first through the siblings and their element children; each table:table becomes
// one sheet in document order, and the search does not descend further into a table once found.
void FindTables(const xmlNode* Node, std::vector<TReadSheet>& Sheets) {
  for (const xmlNode* node = Node; node; node = node->next) {
    if (IsElement(node, "table", kTable)) {
      TReadSheet sheet;
      sheet.Name = Attr(node, "name", kTable);
      int row = 0;
      ReadRows(node, row, sheet);
      Sheets.push_back(std::move(sheet));
    } else if (node->type == XML_ELEMENT_NODE) {
      FindTables(node->children, Sheets);
    }
  }
}

// The tables of a flat OpenDocument spreadsheet.
std::vector<TReadSheet> ReadFlatOds(const std::filesystem::path& File) {
  // When the file cannot be parsed, the error text is dropped and an empty list comes back, which
  // the tests see as wrong sheet names.
  std::vector<TReadSheet> sheets;
  std::string errors;
  const TXmlDoc doc = testsupport::ParseXmlFile(File, errors);
  if (doc) FindTables(xmlDocGetRootElement(doc.get()), sheets);
  return sheets;
}

// The sheet names, merged areas and comments of a gnumeric document.
std::vector<TReadSheet> ReadGnumeric(const std::filesystem::path& File) {
  // Only the Sheets list under the root is read; cell values from gnumeric are checked through its
  // CSV output instead.
  const char* const kGnm = "http://www.gnumeric.org/v10.dtd";
  std::vector<TReadSheet> sheets;
  std::string errors;
  const TXmlDoc doc = testsupport::ParseXmlFile(File, errors);
  if (!doc) return sheets;
  const xmlNode* root = xmlDocGetRootElement(doc.get());
  for (const xmlNode* list = root->children; list; list = list->next) {
    if (!IsElement(list, "Sheets", kGnm)) continue;
    for (const xmlNode* sheetNode = list->children; sheetNode; sheetNode = sheetNode->next) {
      if (!IsElement(sheetNode, "Sheet", kGnm)) continue;
      TReadSheet sheet;
      for (const xmlNode* part = sheetNode->children; part; part = part->next) {
        if (IsElement(part, "Name", kGnm)) sheet.Name = NodeText(part);
        if (IsElement(part, "MergedRegions", kGnm))
          for (const xmlNode* merge = part->children; merge; merge = merge->next)
            if (IsElement(merge, "Merge", kGnm)) sheet.Merges.insert(NodeText(merge));
        if (IsElement(part, "Objects", kGnm))
          for (const xmlNode* object = part->children; object; object = object->next)
            if (IsElement(object, "CellComment", kGnm))
              sheet.Comments[Attr(object, "ObjectBound", nullptr)] = Attr(object, "Text", nullptr);
      }
      sheets.push_back(std::move(sheet));
    }
  }
  return sheets;
}

// Keeps sheet order, so a comparison of names also checks the order of the sheets.
std::vector<std::string> Names(const std::vector<TReadSheet>& Sheets) {
  std::vector<std::string> names;
  for (const TReadSheet& sheet : Sheets) names.push_back(sheet.Name);
  return names;
}

// ------------------------------------------------------------------------------ workbooks

constexpr int kRecords = 5;

// A report shaped like the application's: header, five records, and the statistics formulas,
// in OpenDocument form ("of:=MIN([.$C11]:[.$C15])") or in the bare A1 form the application hands
// to the .ods writer ("=MIN($C11:$C15)").
std::unique_ptr<TTABULON> ReportWorkbook(bool OpenDocumentForm) {
  // The record rows start at row index 10, and the three statistics rows follow them, so kRecords
  // + 20 rows leave room for both.
  auto workbook = NewWorkbook(1, 15, kRecords + 20);
  // Style 1 is the boxed style: a continuous line of weight 1 on each of the four sides; style 0
  // is left unset.
  workbook->Styles()->SetCount(2);
  TKStyle& boxed = *workbook->Styles()->Items(1);
  for (int i = 0; i < 4; ++i) {
    boxed.Border()->Sides(i)->SetLineStyle(KEContinuous);
    boxed.Border()->Sides(i)->SetWeight(1);
  }
  TKSheet& sheet = *workbook->Sheets()->Sheet(0);
  sheet.SetTitle("Flight");
  sheet.Cell(0, 0)->SetData("File Name:");
  sheet.Cell(1, 0)->SetData("flight.r");
  // Column indices 1 to 12 of row 0, which ReportMerges expects as B1:M1.
  sheet.MergeCells()->AddAreaXY(1, 0, 12, 0);
  // Records fill rows 11 to 15 in A1 terms, columns B to M, with value (i + 1) * c * 0.5: record i
  // = 2 in column c = 4 holds 6.
  for (int i = 0; i < kRecords; ++i)
    for (int c = 1; c <= 12; ++c) {
      TKCell& cell = *sheet.Cell(c, 10 + i);
      cell.SetCellType(KCNumber);
      cell.SetData(FormatGeneral((i + 1) * c * 0.5));
      cell.SetCellStyle(1);
    }
  const char* functions[] = {"MIN", "MAX", "AVERAGE"};
  for (int k = 0; k < 3; ++k) {
    // Statistics rows are indices 15, 16 and 17, that is rows 16 to 18 in A1 terms.
    const int row = kRecords + 10 + k;
    sheet.Cell(0, row)->SetData(k == 0 ? "MIN" : k == 1 ? "MAX" : "AVG");
    // The label fills columns A and B of its row, giving A16:B16, A17:B17 and A18:B18.
    sheet.MergeCells()->AddAreaXY(0, row, 1, row);
    // Statistics start at column C, so column B's records have no formula over them.
    for (int c = 2; c <= 12; ++c) {
      TKCell& cell = *sheet.Cell(c, row);
      cell.SetCellType(KCNumber);
      cell.SetCellStyle(1);
      const std::string column = ColumnLetters(c, true);
      const std::string last = std::to_string(10 + kRecords);
      // of:=MIN([.$C11]:[.$C15]) or =MIN($C11:$C15)
      std::string formula = OpenDocumentForm ? "of:=" : "=";
      formula += functions[k];
      formula += OpenDocumentForm ? "([.$" : "($";
      formula += column;
      formula += OpenDocumentForm ? "11]:[.$" : "11:$";
      formula += column;
      formula += last;
      formula += OpenDocumentForm ? "])" : ")";
      cell.SetFormula(formula);
    }
  }
  return workbook;
}

// One cell per dash-dot line kind, each boxed in its own style and colour: A1 DashDot (red),
// A2 DashDotDot (green), A3 SlantDashDot (blue).
std::unique_ptr<TTABULON> DashDotWorkbook() {
  // Style i and row i belong together, so A1 uses style 0, A2 style 1 and A3 style 2.
  auto workbook = NewWorkbook(1, 1, 3);
  workbook->Styles()->SetCount(3);
  const TKBorderType kinds[] = {KEDashDot, KEDashDotDot, KESlantDashDot};
  const TColor colors[] = {clRed, clLime, clBlue};
  for (int i = 0; i < 3; ++i) {
    // Every side index from kLeft through kBottom gets the same line kind, weight and colour.
    for (int side = TKBorder::kLeft; side <= TKBorder::kBottom; ++side) {
      TKBorderStyle& border = *workbook->Styles()->Items(i)->Border()->Sides(side);
      border.SetLineStyle(kinds[i]);
      border.SetWeight(1);
      border.SetColor(colors[i]);
    }
    TKCell& cell = *workbook->Sheets()->Sheet(0)->Cell(0, i);
    // The cell shows the name of its line kind, so a failing row is easy to recognise.
    cell.SetData(BorderTypeToText(kinds[i]));
    cell.SetCellStyle(i);
  }
  return workbook;
}

// The fo:border (or, for sides given one by one, fo:border-left) of the style of cell A<Row + 1>
// of a flat OpenDocument file: the cell's own style, or, when it names none, the default cell style
// of its column (LibreOffice moves a style that most cells of a column share there).
std::string FirstColumnCellBorder(const std::filesystem::path& File, int Row) {
  std::string errors;
  const TXmlDoc doc = testsupport::ParseXmlFile(File, errors);
  // Each failure result is wrapped in angle brackets, so it can never contain an expected "dashed
  // #..." text, and the test message shows which step failed.
  if (!doc) return "<" + errors + ">";
  const testsupport::TXmlNamespaces ns = {{"style", "urn:oasis:names:tc:opendocument:xmlns:style:1.0"},
                                          {"table", kTable}};
  const auto cells = testsupport::FindNodes(
      doc.get(), "//table:table/table:table-row[" + std::to_string(Row + 1) + "]/table:table-cell[1]", ns);
  // Column 1 of the table supplies the fallback style when the cell names none of its own.
  const auto columns = testsupport::FindNodes(doc.get(), "//table:table/table:table-column[1]", ns);
  if (cells.empty() || columns.empty()) return "<no cell>";
  std::string style = Attr(cells[0], "style-name", kTable);
  if (style.empty()) style = Attr(columns[0], "default-cell-style-name", kTable);
  const auto properties = testsupport::FindNodes(
      doc.get(), "//style:style[@style:name='" + style + "']/style:table-cell-properties", ns);
  if (properties.empty()) return "<no style " + style + ">";
  const char* const kFo = "urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0";
  const std::string border = Attr(properties[0], "border", kFo);
  // fo:border is preferred; when it is empty, fo:border-left stands for all sides.
  return border.empty() ? Attr(properties[0], "border-left", kFo) : border;
}

// A missing result becomes -1e300, so it fails EXPECT_DOUBLE_EQ against any statistic instead of
// throwing; non-numeric text still makes std::stod throw.
double Number(const std::string& Text) { return Text.empty() ? -1e300 : std::stod(Text); }

// ------------------------------------------------------------------------------- fixture

class OdsInterop : public testing::Test {
 protected:
  // Writes every workbook once per test program into one temporary directory; an ASSERT failure
  // here leaves the remaining files unwritten.
  static void SetUpTestSuite() {
    Dir = new TTempDir;
    ASSERT_EQ(SaveWorkbookAsOds(*FeatureWorkbook(), (*Dir / "features.ods").string(), {}, {}, {}, "UTF-8", ""), 0);
    ASSERT_EQ(SaveWorkbookAsOds(*ReportWorkbook(true), (*Dir / "report.ods").string(), {0}, {}, {}, "UTF-8", ""), 0);
    ASSERT_EQ(SaveWorkbookAsOds(*ReportWorkbook(false), (*Dir / "report-a1.ods").string(), {0}, {}, {}, "UTF-8", ""), 0);
    ASSERT_EQ(SaveWorkbookAsOds(*writertest::UnsafeTextWorkbook("of:=\"q\x05\""), (*Dir / "unsafe.ods").string(), {}, {},
                                {}, "UTF-8", ""),
              0);
    ASSERT_EQ(SaveWorkbookAsOds(*DashDotWorkbook(), (*Dir / "dashdot.ods").string(), {}, {}, {}, "UTF-8", ""), 0);
    // Only checks whether the programs are on PATH; the conversions themselves run lazily, from
    // LibreOffice() and GnumericFailures().
    HaveLibreOffice = !testsupport::FindOnPath("soffice").empty();
    HaveGnumeric = !testsupport::FindOnPath("ssconvert").empty();
  }

  // Each reader runs once per test program, when a test first needs it (ctest starts every test
  // in a program of its own, and LibreOffice takes a while to start).
  static const TRunResult& LibreOffice() {
    // A function-local static, so all five files go through a single LibreOffice run into lo/,
    // using its own profile directory; later calls reuse this result, even a failed one.
    static const TRunResult result = testsupport::LibreOfficeConvert(
        {*Dir / "features.ods", *Dir / "report.ods", *Dir / "report-a1.ods", *Dir / "unsafe.ods", *Dir / "dashdot.ods"},
        "fods", *Dir / "lo", *Dir / "lo-profile");
    return result;
  }
  // Joins both output streams of that one run for failure messages; calling it never starts
  // LibreOffice again.
  static std::string LibreOfficeSaid() { return LibreOffice().Out + LibreOffice().Err; }
  // Recalculated CSV per sheet and gnumeric's own XML of both workbooks; what failed, with what
  // ssconvert said, or "" when every conversion ran.
  static const std::string& GnumericFailures() {
    // The lambda runs once, on first use, and its text is cached for every later test in the
    // program.
    static const std::string failures = [] {
      std::string said;
      // Only a non-zero exit code is recorded, so a run that warns but succeeds leaves the result
      // at "".
      const auto note = [&said](const std::string& What, const TRunResult& Run) {
        if (Run.ExitCode != 0)
          said += What + ": exit " + std::to_string(Run.ExitCode) + "\n" + Run.Out + Run.Err + "\n";
      };
      // The g directory must exist before ssconvert writes into it.
      std::filesystem::create_directories(*Dir / "g");
      // Only these three workbooks go through gnumeric; the gnumeric tests read nothing else.
      for (const std::string base : {"features", "report", "unsafe"}) {
        const std::filesystem::path ods = *Dir / (base + ".ods");
        // The "%s" in the output name gives one CSV per sheet, which GnumericCsv opens as
        // base_Sheet.csv.
        note(base + " to CSV", testsupport::GnumericToCsv(ods, *Dir / ("g/" + base + "_%s.csv"), true, true));
        note(base + " to XML", testsupport::GnumericToXml(ods, *Dir / ("g/" + base + ".gnumeric")));
      }
      return said;
    }();
    return failures;
  }
  // Deleting Dir ends the shared directory; resetting the pointer keeps a later use from reaching
  // freed memory.
  static void TearDownTestSuite() {
    delete Dir;
    Dir = nullptr;
  }

  // Marks the current test as skipped, naming the missing program in the message.
  void SkipUnless(bool Have, const char* Program) {
    if (!Have) GTEST_SKIP() << Program << " is not installed: this reader is not checked";
  }

  static std::vector<std::vector<std::string>> GnumericCsv(const std::string& Base, const std::string& Sheet) {
    return testsupport::ParseCsv(ReadBytes(*Dir / ("g/" + Base + "_" + Sheet + ".csv")));
  }
  // Positions past the end of the rows, including a file that was not found, give "", which Number
  // turns into -1e300.
  static std::string CsvAt(const std::vector<std::vector<std::string>>& Rows, int Col, int Row) {
    if (Row >= static_cast<int>(Rows.size()) || Col >= static_cast<int>(Rows[Row].size())) return {};
    return Rows[Row][Col];
  }

  // Shared by every test in the suite: created in SetUpTestSuite and deleted in TearDownTestSuite.
  static TTempDir* Dir;
  static bool HaveLibreOffice;
  static bool HaveGnumeric;
};

TTempDir* OdsInterop::Dir = nullptr;
bool OdsInterop::HaveLibreOffice = false;
bool OdsInterop::HaveGnumeric = false;

TEST_F(OdsInterop, LibreOfficeReadsTheFeatureWorkbook) {
  SkipUnless(HaveLibreOffice, "LibreOffice (soffice)");
  ASSERT_EQ(LibreOffice().ExitCode, 0) << LibreOfficeSaid();
  const std::vector<TReadSheet> sheets = ReadFlatOds(*Dir / "lo/features.fods");
  ASSERT_EQ(Names(sheets), (std::vector<std::string>{"Numbers", "Second"})) << LibreOfficeSaid();
  // Index 0 and 1 are safe here because the ASSERT on the names above guarantees two sheets.
  const TReadSheet& numbers = sheets[0];
  const TReadSheet& second = sheets[1];

  // A null Value or Text means that part of the cell is not checked.
  const struct {
    const TReadSheet* Sheet;
    int Col, Row;
    const char* Type;
    const char* Value;
    const char* Text;
  } values[] = {
      {&numbers, 0, 0, "float", "1.5", "1.5"},     {&numbers, 0, 1, "float", "2.25", nullptr},
      {&numbers, 0, 2, "float", "-3", "-3"},       {&numbers, 0, 3, "float", "0.75", nullptr},
      {&numbers, 0, 4, "float", "42", nullptr},    {&numbers, 1, 0, "boolean", "true", nullptr},
      {&numbers, 1, 1, "boolean", "false", nullptr}, {&numbers, 2, 0, "string", nullptr, "hello"},
      {&numbers, 2, 1, "string", nullptr, "site"}, {&numbers, 3, 0, "string", nullptr, "merged"},
      {&numbers, 0, 5, "string", nullptr, "wide"}, {&second, 0, 0, "float", "21", nullptr},
      {&second, 0, 1, "string", nullptr, "two\nlines"}, {&second, 1, 0, "float", "21.5", nullptr},
  };
  for (const auto& v : values) {
    const TReadCell* cell = v.Sheet->At(v.Col, v.Row);
    // A missing cell stops the test, since the following lines dereference it.
    ASSERT_NE(cell, nullptr) << v.Sheet->Name << "." << CellName(v.Col, v.Row);
    EXPECT_EQ(cell->Type, v.Type) << v.Sheet->Name << "." << CellName(v.Col, v.Row);
    if (v.Value) {
      EXPECT_EQ(cell->Value, v.Value) << v.Sheet->Name << "." << CellName(v.Col, v.Row);
    }
    if (v.Text) {
      EXPECT_EQ(cell->Text, v.Text) << v.Sheet->Name << "." << CellName(v.Col, v.Row);
    }
  }
  // C2 carries a link; ReadRow keeps only its first xlink:href.
  EXPECT_EQ(numbers.At(2, 1)->Link, "https://example.org/a?b=1&c=2");
  // LibreOffice keeps hidden notes too (its .xlsx export shows them), but its flat export
  // carries only the displayed one, which is what this checks; gnumeric checks both.
  EXPECT_EQ(second.At(0, 0)->Comment, "shown");

  // D1:E2 hides E1, D2 and E2, and A6:C6 hides B6 and C6, which are the five covered cells checked
  // below.
  EXPECT_EQ(numbers.Merges, (std::set<std::string>{"D1:E2", "A6:C6"}));
  EXPECT_EQ(second.Merges, (std::set<std::string>{"A3:B4"}));
  for (const auto& [col, row] : std::vector<std::pair<int, int>>{{4, 0}, {3, 1}, {4, 1}, {1, 5}, {2, 5}}) {
    const TReadCell* cell = numbers.At(col, row);
    ASSERT_NE(cell, nullptr) << CellName(col, row);
    EXPECT_TRUE(cell->Covered) << CellName(col, row);
  }
}

TEST_F(OdsInterop, GnumericReadsTheFeatureWorkbook) {
  SkipUnless(HaveGnumeric, "gnumeric (ssconvert)");
  // Any failed conversion fails the test here, with ssconvert's own output shown in the difference
  // from "".
  ASSERT_EQ(GnumericFailures(), "");
  const std::vector<TReadSheet> sheets = ReadGnumeric(*Dir / "g/features.gnumeric");
  ASSERT_EQ(Names(sheets), (std::vector<std::string>{"Numbers", "Second"}));
  EXPECT_EQ(sheets[0].Merges, (std::set<std::string>{"D1:E2", "A6:C6"}));
  EXPECT_EQ(sheets[1].Merges, (std::set<std::string>{"A3:B4"}));
  EXPECT_EQ(sheets[0].Comments, (std::map<std::string, std::string>{{"C1", "a note\nof two lines"}}));
  EXPECT_EQ(sheets[1].Comments, (std::map<std::string, std::string>{{"A1", "shown"}}));

  const auto numbers = GnumericCsv("features", "Numbers");
  const auto second = GnumericCsv("features", "Second");
  const struct {
    const std::vector<std::vector<std::string>>* Rows;
    int Col, Row;
    // The text gnumeric printed in the recalculated CSV, where booleans appear as TRUE and FALSE.
    const char* Expected;
  } values[] = {
      {&numbers, 0, 0, "1.5"},    {&numbers, 0, 1, "2.25"},   {&numbers, 0, 2, "-3"},
      {&numbers, 0, 3, "0.75"},   {&numbers, 0, 4, "42"},     {&numbers, 1, 0, "TRUE"},
      {&numbers, 1, 1, "FALSE"},  {&numbers, 2, 0, "hello"},  {&numbers, 2, 1, "site"},
      {&numbers, 3, 0, "merged"}, {&numbers, 0, 5, "wide"},   {&second, 0, 0, "21"},
      {&second, 0, 1, "two\nlines"}, {&second, 1, 0, "21.5"},
  };
  for (const auto& v : values)
    EXPECT_EQ(CsvAt(*v.Rows, v.Col, v.Row), v.Expected) << CellName(v.Col, v.Row);
}

// Checks the statistics rows of a report as a reader computed them: Read(col, row) gives the text
// of the value there.
void ExpectStatistics(const std::function<std::string(int, int)>& Read, const std::string& Who) {
  // Row index 15, the MIN row; MAX and AVERAGE follow at 16 and 17.
  const int first = kRecords + 10;
  for (int c = 2; c <= 12; ++c) {
    // Column c holds 1..5 times c * 0.5, so MIN is c * 0.5, MAX is kRecords * c * 0.5 and the mean
    // is 3 * c * 0.5: for c = 4 that gives 2, 10 and 6.
    const double expected[] = {c * 0.5, kRecords * c * 0.5, 3 * c * 0.5};
    for (int k = 0; k < 3; ++k)
      EXPECT_DOUBLE_EQ(Number(Read(c, first + k)), expected[k]) << Who << " " << CellName(c, first + k);
  }
}

// B1:M1 plus one A:B merge per statistics row, matching the calls in ReportWorkbook.
std::set<std::string> ReportMerges() {
  std::set<std::string> merges{"B1:M1"};
  for (int k = 0; k < 3; ++k) merges.insert(CellName(0, kRecords + 10 + k) + ":" + CellName(1, kRecords + 10 + k));
  return merges;
}

// The statistics rows of a report: styled formula cells whose results readers must compute.
TEST_F(OdsInterop, LibreOfficeComputesTheReportStatistics) {
  SkipUnless(HaveLibreOffice, "LibreOffice (soffice)");
  ASSERT_EQ(LibreOffice().ExitCode, 0) << LibreOfficeSaid();
  // Both the OpenDocument form and the bare A1 form the application writes.
  for (const char* file : {"lo/report.fods", "lo/report-a1.fods"}) {
    const std::vector<TReadSheet> sheets = ReadFlatOds(*Dir / file);
    ASSERT_EQ(Names(sheets), std::vector<std::string>{"Flight"}) << file;
    EXPECT_EQ(sheets[0].Merges, ReportMerges()) << file;
    ExpectStatistics(
        [&](int Col, int Row) {
          // Takes the office:value LibreOffice computed; a missing cell gives "", which fails the
          // comparison.
          const TReadCell* cell = sheets[0].At(Col, Row);
          return cell ? cell->Value : std::string();
        },
        std::string("LibreOffice ") + file);
  }
}

TEST_F(OdsInterop, GnumericComputesTheReportStatistics) {
  SkipUnless(HaveGnumeric, "gnumeric (ssconvert)");
  ASSERT_EQ(GnumericFailures(), "");
  const std::vector<TReadSheet> sheets = ReadGnumeric(*Dir / "g/report.gnumeric");
  ASSERT_EQ(Names(sheets), std::vector<std::string>{"Flight"});
  EXPECT_EQ(sheets[0].Merges, ReportMerges());
  // The CSV named after the single sheet, Flight, holds gnumeric's recalculated values.
  const auto rows = GnumericCsv("report", "Flight");
  ExpectStatistics([&](int Col, int Row) { return CsvAt(rows, Col, Row); }, "gnumeric");
}

// A file whose texts held characters a document cannot hold (controls, bytes that are not UTF-8)
// opens, and every reader shows U+FFFD where they were.
TEST_F(OdsInterop, LibreOfficeReadsTextsThatHeldCharactersADocumentCannotHold) {
  SkipUnless(HaveLibreOffice, "LibreOffice (soffice)");
  ASSERT_EQ(LibreOffice().ExitCode, 0) << LibreOfficeSaid();
  const std::string r = writertest::kReplacement;
  const std::vector<TReadSheet> sheets = ReadFlatOds(*Dir / "lo/unsafe.fods");
  ASSERT_EQ(Names(sheets), std::vector<std::string>{"Bad" + r + "Sheet"}) << LibreOfficeSaid();
  const TReadSheet& sheet = sheets[0];
  // Pairs of row index and the expected text in column A, where r marks each place an unusable
  // character stood.
  const std::pair<int, std::string> texts[] = {{0, "A" + r + "B"}, {1, "Fl" + r + "g"}, {2, "<B>x" + r + "</B>"},
                                               {3, "link" + r}, {5, "q" + r}, {7, "ok"}};
  for (const auto& [row, text] : texts) {
    const TReadCell* cell = sheet.At(0, row);
    ASSERT_NE(cell, nullptr) << CellName(0, row);
    EXPECT_EQ(cell->Text, text) << CellName(0, row);
  }
  // The note of A5 must show the replacement as well.
  EXPECT_EQ(sheet.At(0, 4)->Comment, "note" + r);
}

TEST_F(OdsInterop, GnumericReadsTextsThatHeldCharactersADocumentCannotHold) {
  SkipUnless(HaveGnumeric, "gnumeric (ssconvert)");
  ASSERT_EQ(GnumericFailures(), "");
  const std::string r = writertest::kReplacement;
  const std::vector<TReadSheet> sheets = ReadGnumeric(*Dir / "g/unsafe.gnumeric");
  ASSERT_EQ(Names(sheets), std::vector<std::string>{"Bad" + r + "Sheet"});
  // Notes come from gnumeric's XML, keyed by the cell name, here A5.
  EXPECT_EQ(sheets[0].Comments, (std::map<std::string, std::string>{{"A5", "note" + r}}));
  // The CSV file name includes the sheet name, replacement character and all.
  const auto rows = GnumericCsv("unsafe", "Bad" + r + "Sheet");
  EXPECT_EQ(CsvAt(rows, 0, 0), "A" + r + "B");
  EXPECT_EQ(CsvAt(rows, 0, 1), "Fl" + r + "g");
  EXPECT_EQ(CsvAt(rows, 0, 3), "link" + r);
  EXPECT_EQ(CsvAt(rows, 0, 5), "q" + r);
}

// The dash-dot line kinds have no word in the format's border values; written as dashed lines,
// LibreOffice draws them (a side without a line kind it did not draw at all).
TEST_F(OdsInterop, LibreOfficeDrawsDashDotBorders) {
  SkipUnless(HaveLibreOffice, "LibreOffice (soffice)");
  ASSERT_EQ(LibreOffice().ExitCode, 0) << LibreOfficeSaid();
  const std::filesystem::path file = *Dir / "lo/dashdot.fods";
  // Matched as substrings, so any line width LibreOffice adds does not matter, while the kind and
  // the colour must both be right.
  const char* const expected[] = {"dashed #ff0000", "dashed #00ff00", "dashed #0000ff"};
  for (int row = 0; row < 3; ++row) {
    // Row i is read with style i, so each row checks its own line kind and colour.
    const std::string border = FirstColumnCellBorder(file, row);
    EXPECT_NE(border.find(expected[row]), std::string::npos) << CellName(0, row) << ": " << border;
  }
}

}  // namespace
