// .ods files written by the library, opened by real spreadsheet programs: LibreOffice Calc
// (headless, converting to flat OpenDocument XML, which carries the values it computed) and
// gnumeric's ssconvert (recalculating, to CSV per sheet and to its own XML for merges). The sheet
// names, values, formula results and merged areas they read must be the ones written.
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "../tabulon/ods_testutil.h"
#include "tabulon/numtext.h"
#include "tabulon/odspackage.h"
#include "tabulon/tabulon.h"

using namespace odstest;

namespace {

// ------------------------------------------------------------------------------- programs

bool OnPath(const std::string& Program) {
  // Uses the shell's command -v, whose status is 0 only when the program is found; its output is
  // discarded so nothing reaches the test log.
  return std::system(("command -v " + Program + " > /dev/null 2>&1").c_str()) == 0;
}

// Turns the raw status of std::system into the command's exit code; a command that did not exit
// normally, such as one ended by a signal, gives -1, so callers treat anything but 0 as failure.
int RunCommand(const std::string& Command) {
  const int status = std::system(Command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// ------------------------------------------------------------------------- what was read

struct TReadCell {
  std::string Type;   // office:value-type, or "" for none
  std::string Value;  // office:value / office:boolean-value
  std::string Text;   // paragraphs joined with "\n"
  // The href of the first text:a link in any paragraph; later links are ignored.
  std::string Link;
  // Paragraphs of the office:annotation, joined with "\n" like Text.
  std::string Comment;
  // Spans as written on the anchor cell; 1 when the attribute is absent.
  int ColSpan = 1;
  int RowSpan = 1;
  // True for a table:covered-table-cell, a position hidden under a merge.
  bool Covered = false;
};

// One table as read back by either reader; ReadGnumeric fills only Name, Merges and Comments, and
// gnumeric's cell values come from its CSV instead.
struct TReadSheet {
  std::string Name;
  std::map<std::pair<int, int>, TReadCell> Cells;  // (column, row), non-empty cells only
  std::set<std::string> Merges;                    // "D1:E2"
  std::map<std::string, std::string> Comments;     // "C1" -> text (gnumeric only)

  // Null when nothing was stored at that position, which is what ReadRow does for blank cells, so
  // callers check for null before dereferencing.
  const TReadCell* At(int Col, int Row) const {
    const auto it = Cells.find({Col, Row});
    return it == Cells.end() ? nullptr : &it->second;
  }
};

// Col and Row are zero-based; the row is shown plus one, so row 0 becomes row 1 of the name.
std::string CellName(int Col, int Row) { return ColumnLetters(Col, true) + std::to_string(Row + 1); }

// Elements are matched by namespace URI, not by prefix, so whatever prefixes a writer chooses
// still match.
const char* const kOffice = "urn:oasis:names:tc:opendocument:xmlns:office:1.0";
const char* const kTable = "urn:oasis:names:tc:opendocument:xmlns:table:1.0";
const char* const kText = "urn:oasis:names:tc:opendocument:xmlns:text:1.0";
const char* const kXlink = "http://www.w3.org/1999/xlink";

// Only element nodes in the given namespace with the given local name match; text nodes and
// unnamespaced elements never do.
bool Is(const xmlNode* Node, const char* Namespace, const char* Name) {
  return Node->type == XML_ELEMENT_NODE && Node->ns && xmlStrcmp(Node->ns->href, BAD_CAST Namespace) == 0 &&
         xmlStrcmp(Node->name, BAD_CAST Name) == 0;
}

// A null Namespace reads an attribute with no namespace, as gnumeric's ObjectBound and Text are; a
// missing attribute gives "", which callers treat as absent. The libxml copy is freed after
// copying.
std::string Attr(const xmlNode* Node, const char* Namespace, const char* Name) {
  xmlChar* value = Namespace ? xmlGetNsProp(Node, BAD_CAST Name, BAD_CAST Namespace)
                             : xmlGetNoNsProp(Node, BAD_CAST Name);
  if (!value) return {};
  std::string text = reinterpret_cast<const char*>(value);
  xmlFree(value);
  return text;
}

// An absent or empty attribute gives Default; a non-numeric value makes std::stoi throw, which
// fails the test.
int IntAttr(const xmlNode* Node, const char* Namespace, const char* Name, int Default) {
  const std::string text = Attr(Node, Namespace, Name);
  return text.empty() ? Default : std::stoi(text);
}

// Concatenates all descendant text, so text inside spans and links of a paragraph is included; a
// null result gives "".
std::string Content(const xmlNode* Node) {
  xmlChar* value = xmlNodeGetContent(Node);
  std::string text = value ? reinterpret_cast<const char*>(value) : "";
  xmlFree(value);
  return text;
}

// Walks one row's cells and advances the column by each cell's repeat count, so later cells land
// at their real columns. Example: a blank cell with number-columns-repeated 3 followed by a value
// puts that value at column 3.
void ReadRow(const xmlNode* Row, int RowIndex, TReadSheet& Sheet) {
  int col = 0;
  for (const xmlNode* cell = Row->children; cell; cell = cell->next) {
    // Covered cells count toward the column position just like ordinary cells.
    const bool covered = Is(cell, kTable, "covered-table-cell");
    if (!covered && !Is(cell, kTable, "table-cell")) continue;
    const int repeat = IntAttr(cell, kTable, "number-columns-repeated", 1);
    TReadCell read;
    read.Covered = covered;
    read.Type = Attr(cell, kOffice, "value-type");
    // Booleans carry their value in office:boolean-value; every other type is read from
    // office:value.
    read.Value = read.Type == "boolean" ? Attr(cell, kOffice, "boolean-value") : Attr(cell, kOffice, "value");
    read.ColSpan = IntAttr(cell, kTable, "number-columns-spanned", 1);
    read.RowSpan = IntAttr(cell, kTable, "number-rows-spanned", 1);
    bool first = true;
    for (const xmlNode* p = cell->children; p; p = p->next) {
      // Each direct text:p child is one line of the displayed text, so the annotation's own
      // paragraphs never reach Text.
      if (Is(p, kText, "p")) {
        if (!first) read.Text += "\n";
        first = false;
        read.Text += Content(p);
        for (const xmlNode* a = p->children; a; a = a->next)
          if (Is(a, kText, "a") && read.Link.empty()) read.Link = Attr(a, kXlink, "href");
      } else if (Is(p, kOffice, "annotation")) {
        // Annotation paragraphs are joined the same way into Comment.
        bool firstNote = true;
        for (const xmlNode* q = p->children; q; q = q->next) {
          if (!Is(q, kText, "p")) continue;
          if (!firstNote) read.Comment += "\n";
          firstNote = false;
          read.Comment += Content(q);
        }
      }
    }
    // A cell with nothing to check is not stored, which keeps At() null for blanks.
    const bool empty = read.Type.empty() && read.Text.empty() && read.Comment.empty() && !covered &&
                       read.ColSpan == 1 && read.RowSpan == 1;
    if (!empty) {
      // At most 64 copies of a repeated cell are stored, so a cell repeated to the sheet's edge
      // adds only 64 entries.
      for (int k = 0; k < repeat && k < 64; ++k) Sheet.Cells[{col + k, RowIndex}] = read;
      // A merge anchor records its area: at column 3, row 0 with both spans 2 this gives "D1:E2",
      // the form the tests compare with.
      if (read.ColSpan > 1 || read.RowSpan > 1)
        Sheet.Merges.insert(CellName(col, RowIndex) + ":" + CellName(col + read.ColSpan - 1, RowIndex + read.RowSpan - 1));
    }
    // The full repeat count still advances the column, even past the 64 stored copies.
    col += repeat;
  }
}

// RowIndex is passed by reference through the recursion, so rows inside groups and header sections
// continue the count of the rows before them.
void ReadRows(const xmlNode* Parent, int& RowIndex, TReadSheet& Sheet) {
  for (const xmlNode* node = Parent->children; node; node = node->next) {
    if (Is(node, kTable, "table-row")) {
      const int repeat = IntAttr(node, kTable, "number-rows-repeated", 1);
      ReadRow(node, RowIndex, Sheet);
      // A repeated row is read once but advances the index by its count; its cells are stored only
      // at its first row.
      RowIndex += repeat;
    } else if (Is(node, kTable, "table-row-group") || Is(node, kTable, "table-header-rows") ||
               Is(node, kTable, "table-rows")) {
      ReadRows(node, RowIndex, Sheet);
    }
  }
}

// Searches siblings and descendants for table:table in document order; the search does not go on
// inside a table once one is found.
void FindTables(const xmlNode* Node, std::vector<TReadSheet>& Sheets) {
  for (const xmlNode* node = Node; node; node = node->next) {
    if (Is(node, kTable, "table")) {
      TReadSheet sheet;
      sheet.Name = Attr(node, kTable, "name");
      int row = 0;
      ReadRows(node, row, sheet);
      Sheets.push_back(std::move(sheet));
    } else if (node->type == XML_ELEMENT_NODE) {
      FindTables(node->children, Sheets);
    }
  }
}

// The tables of a flat OpenDocument spreadsheet.
std::vector<TReadSheet> ReadFlatOds(const std::string& File) {
  std::vector<TReadSheet> sheets;
  // NONET keeps libxml from fetching anything over the network; HUGE lifts its size limits for
  // large flat documents.
  xmlDocPtr doc = xmlReadFile(File.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_HUGE);
  // A missing or unreadable file yields no sheets, which the tests' name checks then report.
  if (!doc) return sheets;
  FindTables(xmlDocGetRootElement(doc), sheets);
  xmlFreeDoc(doc);
  return sheets;
}

// RFC 4180 CSV: quoted fields may hold commas, quotes and line breaks.
std::vector<std::vector<std::string>> ReadCsv(const std::string& Text) {
  // Starts with one open row; every line break closes the current field and opens a new row.
  std::vector<std::vector<std::string>> rows(1);
  std::string field;
  bool quoted = false;
  for (size_t i = 0; i < Text.size(); ++i) {
    const char ch = Text[i];
    if (quoted) {
      // Inside quotes a doubled quote is one literal quote: "a""b" reads as a"b.
      if (ch == '"' && i + 1 < Text.size() && Text[i + 1] == '"') {
        field += '"';
        ++i;
      } else if (ch == '"') {
        quoted = false;
      } else {
        field += ch;
      }
    } else if (ch == '"') {
      // A quote starts quoting anywhere in a field, not only at its start.
      quoted = true;
    } else if (ch == ',') {
      rows.back().push_back(field);
      field.clear();
    } else if (ch == '\n' || ch == '\r') {
      // CRLF counts as one break; a lone CR is a break too.
      if (ch == '\r' && i + 1 < Text.size() && Text[i + 1] == '\n') ++i;
      rows.back().push_back(field);
      field.clear();
      rows.emplace_back();
    } else {
      field += ch;
    }
  }
  // Flushes the last field when the text lacks a final line break; after a final break the opened
  // row is empty and gets dropped. Example: "a,b\n" gives the single row {a, b}, and "" gives no
  // rows.
  if (!field.empty() || !rows.back().empty()) rows.back().push_back(field);
  if (rows.back().empty()) rows.pop_back();
  return rows;
}

// The sheet names and merged areas of a gnumeric document (gzip-compressed XML).
std::vector<TReadSheet> ReadGnumeric(const std::string& File) {
  // Elements are matched in gnumeric's own namespace.
  const char* const kGnm = "http://www.gnumeric.org/v10.dtd";
  std::vector<TReadSheet> sheets;
  xmlDocPtr doc = xmlReadFile(File.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_HUGE);
  if (!doc) return sheets;
  const xmlNode* root = xmlDocGetRootElement(doc);
  // Sheets lie in a Sheets element directly under the root; each Sheet yields its Name, its Merge
  // texts (already in "D1:E2" form, so they compare directly with ReadFlatOds merges) and its cell
  // comments keyed by ObjectBound.
  for (const xmlNode* list = root->children; list; list = list->next) {
    if (!Is(list, kGnm, "Sheets")) continue;
    for (const xmlNode* sheetNode = list->children; sheetNode; sheetNode = sheetNode->next) {
      if (!Is(sheetNode, kGnm, "Sheet")) continue;
      TReadSheet sheet;
      for (const xmlNode* part = sheetNode->children; part; part = part->next) {
        if (Is(part, kGnm, "Name")) sheet.Name = Content(part);
        if (Is(part, kGnm, "MergedRegions"))
          for (const xmlNode* merge = part->children; merge; merge = merge->next)
            if (Is(merge, kGnm, "Merge")) sheet.Merges.insert(Content(merge));
        if (Is(part, kGnm, "Objects"))
          for (const xmlNode* object = part->children; object; object = object->next)
            if (Is(object, kGnm, "CellComment"))
              sheet.Comments[Attr(object, nullptr, "ObjectBound")] = Attr(object, nullptr, "Text");
      }
      sheets.push_back(std::move(sheet));
    }
  }
  xmlFreeDoc(doc);
  return sheets;
}

// Sheet names in order, so one assertion checks both their order and their count.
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
  auto workbook = NewWorkbook(1, 15, kRecords + 20);
  // Style 1 is a thin continuous border on all four sides, given to every number and formula cell.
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
  // The file name cell is merged across B1:M1, which ReportMerges expects.
  sheet.MergeCells()->AddAreaXY(1, 0, 12, 0);
  // Records fill rows 11 to 15 (indexes 10 to 14) in columns B to M; record i, column c holds (i +
  // 1) * c * 0.5, so column C (c = 2) holds 1 to 5.
  for (int i = 0; i < kRecords; ++i)
    for (int c = 1; c <= 12; ++c) {
      TKCell& cell = *sheet.Cell(c, 10 + i);
      cell.SetCellType(KCNumber);
      cell.SetData(FormatGeneral((i + 1) * c * 0.5));
      cell.SetCellStyle(1);
    }
  const char* functions[] = {"MIN", "MAX", "AVERAGE"};
  for (int k = 0; k < 3; ++k) {
    // The statistics rows sit directly under the records, as rows 16, 17 and 18.
    const int row = kRecords + 10 + k;
    sheet.Cell(0, row)->SetData(k == 0 ? "MIN" : k == 1 ? "MAX" : "AVG");
    // The label is merged over A and B, which is why the formulas start at column C.
    sheet.MergeCells()->AddAreaXY(0, row, 1, row);
    for (int c = 2; c <= 12; ++c) {
      TKCell& cell = *sheet.Cell(c, row);
      cell.SetCellType(KCNumber);
      cell.SetCellStyle(1);
      const std::string column = ColumnLetters(c, true);
      // The last record row, counted from one: 15.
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

// An empty reading becomes -1e300, which no expected statistic equals, so a missing value fails
// the comparison instead of making std::stod throw.
double Number(const std::string& Text) { return Text.empty() ? -1e300 : std::stod(Text); }

// ------------------------------------------------------------------------------- fixture

class OdsInterop : public testing::Test {
 protected:
  // Writes the three workbooks once for all tests and notes which readers are installed; the
  // readers themselves run later, only when a test asks for them.
  static void SetUpTestSuite() {
    Dir = new TTempDir;
    ASSERT_EQ(SaveWorkbookAsOds(*FeatureWorkbook(), Dir->File("features.ods"), {}, {}, {}, "UTF-8", ""), 0);
    ASSERT_EQ(SaveWorkbookAsOds(*ReportWorkbook(true), Dir->File("report.ods"), {0}, {}, {}, "UTF-8", ""), 0);
    ASSERT_EQ(SaveWorkbookAsOds(*ReportWorkbook(false), Dir->File("report-a1.ods"), {0}, {}, {}, "UTF-8", ""), 0);
    HaveLibreOffice = OnPath("soffice");
    HaveGnumeric = OnPath("ssconvert");
  }

  // Each reader runs once per test program, when a test first needs it (ctest starts every test
  // in a program of its own, and LibreOffice takes a while to start).
  static int LibreOfficeResult() {
    // The exit code is cached, so a failed conversion fails every LibreOffice test with the same
    // log.
    static const int result = [] {
      // A profile of its own, so that no running instance or earlier settings take part.
      const std::string profile = "file://" + Dir->File("lo-profile");
      // timeout limits soffice to 300 seconds; one call converts all three files into the lo
      // directory as .fods files with the same stems.
      return RunCommand("cd " + Dir->Path() + " && timeout 300 soffice -env:UserInstallation=" + profile +
                        " --headless --norestore --nologo --convert-to fods --outdir lo features.ods report.ods"
                        " report-a1.ods > lo.log 2>&1");
    }();
    return result;
  }
  static int GnumericResult() {
    // Each workbook needs two runs. The first writes recalculated CSV, one file per sheet named
    // through %s (for example g/features_Numbers.csv), for the values; the second writes native
    // XML for merges and comments. Exit codes are OR-ed, so any nonzero run fails all gnumeric
    // tests.
    static const int result = [] {
      int failed = 0;
      for (const std::string base : {"features", "report"}) {
        failed |= RunCommand("cd " + Dir->Path() + " && mkdir -p g && timeout 120 ssconvert --recalc -S " + base +
                             ".ods g/" + base + "_%s.csv > g-" + base + ".log 2>&1");
        // Appends to the same log, so the messages of both runs show when the assertion fails.
        failed |= RunCommand("cd " + Dir->Path() + " && timeout 120 ssconvert " + base + ".ods g/" + base +
                             ".gnumeric >> g-" + base + ".log 2>&1");
      }
      return failed;
    }();
    return result;
  }
  static void TearDownTestSuite() {
    delete Dir;
    Dir = nullptr;
  }

  // Marks the test skipped, with the reason, when the reader is not installed.
  void SkipUnless(bool Have, const char* Program) {
    if (!Have) GTEST_SKIP() << Program << " is not installed: this reader is not checked";
  }

  // Reads the CSV that ssconvert wrote for one sheet: Base "report" and Sheet "Flight" read
  // g/report_Flight.csv.
  static std::vector<std::vector<std::string>> GnumericCsv(const std::string& Base, const std::string& Sheet) {
    return ReadCsv(ReadFile(Dir->File("g/" + Base + "_" + Sheet + ".csv")));
  }
  // Positions past a short row or past the last row read as "".
  static std::string CsvAt(const std::vector<std::vector<std::string>>& Rows, int Col, int Row) {
    if (Row >= static_cast<int>(Rows.size()) || Col >= static_cast<int>(Rows[Row].size())) return {};
    return Rows[Row][Col];
  }

  // Shared by all tests of the suite and set in SetUpTestSuite.
  static TTempDir* Dir;
  static bool HaveLibreOffice;
  static bool HaveGnumeric;
};

TTempDir* OdsInterop::Dir = nullptr;
bool OdsInterop::HaveLibreOffice = false;
bool OdsInterop::HaveGnumeric = false;

TEST_F(OdsInterop, LibreOfficeReadsTheFeatureWorkbook) {
  SkipUnless(HaveLibreOffice, "LibreOffice (soffice)");
  ASSERT_EQ(LibreOfficeResult(), 0) << ReadFile(Dir->File("lo.log"));
  const std::vector<TReadSheet> sheets = ReadFlatOds(Dir->File("lo/features.fods"));
  ASSERT_EQ(Names(sheets), (std::vector<std::string>{"Numbers", "Second"})) << ReadFile(Dir->File("lo.log"));
  const TReadSheet& numbers = sheets[0];
  const TReadSheet& second = sheets[1];

  // A null Value or Text in an entry means that part of the cell is not compared.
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
    ASSERT_NE(cell, nullptr) << v.Sheet->Name << "." << CellName(v.Col, v.Row);
    EXPECT_EQ(cell->Type, v.Type) << v.Sheet->Name << "." << CellName(v.Col, v.Row);
    if (v.Value) {
      EXPECT_EQ(cell->Value, v.Value) << v.Sheet->Name << "." << CellName(v.Col, v.Row);
    }
    if (v.Text) {
      EXPECT_EQ(cell->Text, v.Text) << v.Sheet->Name << "." << CellName(v.Col, v.Row);
    }
  }
  // The link sits in C2, the "site" cell.
  EXPECT_EQ(numbers.At(2, 1)->Link, "https://example.org/a?b=1&c=2");
  // LibreOffice keeps hidden notes too (its .xlsx export shows them), but its flat export
  // carries only the displayed one, which is what this checks; gnumeric checks both.
  EXPECT_EQ(second.At(0, 0)->Comment, "shown");

  // The positions listed below lie inside D1:E2 and A6:C6 without being their anchors, and each
  // must read back as a covered cell.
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
  ASSERT_EQ(GnumericResult(), 0) << ReadFile(Dir->File("g-features.log"));
  const std::vector<TReadSheet> sheets = ReadGnumeric(Dir->File("g/features.gnumeric"));
  ASSERT_EQ(Names(sheets), (std::vector<std::string>{"Numbers", "Second"}));
  EXPECT_EQ(sheets[0].Merges, (std::set<std::string>{"D1:E2", "A6:C6"}));
  EXPECT_EQ(sheets[1].Merges, (std::set<std::string>{"A3:B4"}));
  // Gnumeric's XML keeps both notes, including the two-line note of C1.
  EXPECT_EQ(sheets[0].Comments, (std::map<std::string, std::string>{{"C1", "a note\nof two lines"}}));
  EXPECT_EQ(sheets[1].Comments, (std::map<std::string, std::string>{{"A1", "shown"}}));

  // In gnumeric's CSV, booleans appear as TRUE and FALSE, and the two-line text must come back as
  // one quoted field holding the line break.
  const auto numbers = GnumericCsv("features", "Numbers");
  const auto second = GnumericCsv("features", "Second");
  const struct {
    const std::vector<std::vector<std::string>>* Rows;
    int Col, Row;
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
  // Column c holds (i + 1) * c * 0.5 for i = 0 to 4, so MIN is c * 0.5, MAX is 5 * c * 0.5 and the
  // average is 3 * c * 0.5, since the mean of 1 to 5 is 3. Example: column D (c = 3) expects 1.5,
  // 7.5 and 4.5.
  const int first = kRecords + 10;
  for (int c = 2; c <= 12; ++c) {
    const double expected[] = {c * 0.5, kRecords * c * 0.5, 3 * c * 0.5};
    for (int k = 0; k < 3; ++k)
      EXPECT_DOUBLE_EQ(Number(Read(c, first + k)), expected[k]) << Who << " " << CellName(c, first + k);
  }
}

// B1:M1 for the file name, plus A:B for each statistics row: A16:B16, A17:B17 and A18:B18.
std::set<std::string> ReportMerges() {
  std::set<std::string> merges{"B1:M1"};
  for (int k = 0; k < 3; ++k) merges.insert(CellName(0, kRecords + 10 + k) + ":" + CellName(1, kRecords + 10 + k));
  return merges;
}

// The statistics rows of a report: styled formula cells whose results readers must compute.
TEST_F(OdsInterop, LibreOfficeComputesTheReportStatistics) {
  // Reads office:value, the result LibreOffice computed and stored, for both formula forms.
  SkipUnless(HaveLibreOffice, "LibreOffice (soffice)");
  ASSERT_EQ(LibreOfficeResult(), 0) << ReadFile(Dir->File("lo.log"));
  // Both the OpenDocument form and the bare A1 form the application writes.
  for (const char* file : {"lo/report.fods", "lo/report-a1.fods"}) {
    const std::vector<TReadSheet> sheets = ReadFlatOds(Dir->File(file));
    ASSERT_EQ(Names(sheets), std::vector<std::string>{"Flight"}) << file;
    EXPECT_EQ(sheets[0].Merges, ReportMerges()) << file;
    ExpectStatistics(
        [&](int Col, int Row) {
          const TReadCell* cell = sheets[0].At(Col, Row);
          // A missing cell gives "", which Number turns into a value that fails.
          return cell ? cell->Value : std::string();
        },
        std::string("LibreOffice ") + file);
  }
}

// Only report.ods is checked here, because GnumericResult converts features and report but not
// report-a1.
TEST_F(OdsInterop, GnumericComputesTheReportStatistics) {
  SkipUnless(HaveGnumeric, "gnumeric (ssconvert)");
  ASSERT_EQ(GnumericResult(), 0) << ReadFile(Dir->File("g-report.log"));
  const std::vector<TReadSheet> sheets = ReadGnumeric(Dir->File("g/report.gnumeric"));
  ASSERT_EQ(Names(sheets), std::vector<std::string>{"Flight"});
  EXPECT_EQ(sheets[0].Merges, ReportMerges());
  const auto rows = GnumericCsv("report", "Flight");
  // The CSV came from a --recalc run, so its values are gnumeric's own results.
  ExpectStatistics([&](int Col, int Row) { return CsvAt(rows, Col, Row); }, "gnumeric");
}

}  // namespace
