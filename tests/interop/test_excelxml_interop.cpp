// Excel 2003 XML Spreadsheet files opened by LibreOffice Calc (headless) and gnumeric's ssconvert:
// the values, formula results, merged areas, sheet names, links, rich text and styles they read
// must be the ones written. Each reader's checks are skipped, with a message, where that program
// is not installed.
//
// What each reader takes from this format (and so what is checked where):
// - LibreOffice with its Excel 2003 XML filter: everything here except comments, which that filter
//   does not bring into the sheet. Its default detection (what a user opening the file gets) is
//   checked for values, formula results, merges and sheet names.
// - gnumeric: values, formulas, sheet names, merged areas (it records a merge only on a cell that
//   carries a style, so the merged cells here do), fonts. Its importer has no comments or links,
//   reads booleans only as TRUE/FALSE and rejects doubled quotes inside a formula's text.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tabulon/core/datetime.h"
#include "tabulon/excelxml/excelxml.h"
#include "tabulon/model/workbook.h"
#include "tests/common/files.h"
#include "tests/common/readers.h"
#include "tests/common/xmldoc.h"
#include "tests/tabulon/writer_testutil.h"

namespace {

namespace fs = std::filesystem;
using testsupport::Attr;
using testsupport::FindNodes;
using testsupport::FindOnPath;
using testsupport::IsElement;
using testsupport::NodeText;
using testsupport::ParseCsv;
using testsupport::ParseXmlFile;
using testsupport::ReadBytes;
using testsupport::TRunResult;
using testsupport::TXmlDoc;
using testsupport::TXmlNamespaces;

// ------------------------------------------------------------------------------ the workbook

// Two sheets whose titles clash ("Data", "data": saved as Data and data(1)), styles with every
// feature, merged areas, R1C1 formulas, links, rich text, a comment. The default style is bold, so
// the list style that is not bold must say so for the readers to show it plain.
std::unique_ptr<TTABULON> BuildWorkbook() {
  auto workbook = std::make_unique<TTABULON>(nullptr);
  TKStyles& styles = *workbook->Styles();
  styles.DefaultStyle()->Font()->SetStyle(fsBold);
  styles.SetCount(4);
  TKStyle& title = *styles.Items(0);  // s20: bold (from the default), italic, underlined, red, 14 pt
  title.Font()->SetStyle(fsBold | fsItalic | fsUnderline);
  title.Font()->SetColor(clRed);
  title.Font()->SetSize(14);
  TKStyle& boxed = *styles.Items(1);  // s21: yellow fill, borders, centred, wrapped, rotated
  boxed.SetBGColor(clYellow);
  boxed.SetCellPattern(KPSolid);
  for (int side = TKBorder::kLeft; side <= TKBorder::kBottom; ++side) {
    boxed.Border()->Sides(side)->SetLineStyle(KEContinuous);
    boxed.Border()->Sides(side)->SetWeight(2);
    boxed.Border()->Sides(side)->SetColor(clBlue);
  }
  boxed.Alignment()->SetHorizontal(KHCenter);
  boxed.Alignment()->SetWrapText(true);
  boxed.Alignment()->SetRotate(90);
  TKStyle& plain = *styles.Items(2);  // s22: not bold, two decimals
  plain.Font()->SetStyle(0);
  plain.SetNumberFormat("0.00");
  TKStyle& struck = *styles.Items(3);  // s23: bold (from the default) and struck out
  struck.Font()->SetStyle(fsBold | fsStrikeOut);

  workbook->Sheets()->SetCount(2);
  TKSheet& sheet = *workbook->Sheets()->Sheet(0);
  sheet.SetTitle("Data");
  sheet.SetColCount(5);
  sheet.SetRowCount(8);
  const auto set = [&sheet](int Col, int Row, const std::string& Data, TKCellType Type = KCString, int Style = -1) {
    TKCell& cell = *sheet.Cell(Col, Row);
    cell.SetData(Data);
    cell.SetCellType(Type);
    cell.SetCellStyle(Style);
  };
  const auto formula = [&sheet](int Col, int Row, const std::string& Formula, int Style = -1) {
    TKCell& cell = *sheet.Cell(Col, Row);
    cell.SetFormula(Formula);
    cell.SetCellType(KCNumber);
    cell.SetCellStyle(Style);
  };
  set(0, 0, "Report & \"Summary\"", KCString, 0);
  sheet.MergeCells()->AddAreaXY(0, 0, 2, 0);
  set(3, 0, "plain", KCString, 2);
  set(4, 0, "struck", KCString, 3);
  set(0, 1, "1.5", KCNumber);
  set(1, 1, "2.25", KCNumber, 2);
  formula(2, 1, "=RC[-2]+RC[-1]");
  formula(3, 1, "=IF(RC[-1]>3,\"big\",\"small\")");
  set(4, 1, "-0.125", KCNumber);
  set(0, 2, "x<B>bold</B>y<I>it</I>");
  set(1, 2, "Tom & Jerry <tag>");
  set(2, 2, "link");
  sheet.Cell(2, 2)->SetHRef("https://example.com/?a=1&b=2");
  sheet.Cell(2, 2)->SetHRefScreenTip("Example");
  set(3, 2, "noted");
  sheet.Cell(3, 2)->SetShowComment(true);
  sheet.Cell(3, 2)->SetCommentAuthor("Tester");
  sheet.Cell(3, 2)->SetComment("A <B>comment</B>");
  set(4, 2, "1", KCBoolean);
  set(1, 3, "block", KCString, 1);
  sheet.MergeCells()->AddAreaXY(1, 3, 2, 4);
  formula(0, 5, "=SUM(R2C1:R2C2)");
  formula(1, 5, "=AVERAGE(R2C1:R2C2)");
  formula(2, 5, "=R[-4]C*2");
  formula(3, 5, "=MIN(R[-4]C[-3]:R[-4]C[-2])&\" \"&LEN(\"ab\")");
  set(0, 7, "last");
  set(4, 7, "end");

  TKSheet& second = *workbook->Sheets()->Sheet(1);
  second.SetTitle("data");
  second.SetColCount(2);
  second.SetRowCount(2);
  second.Cell(0, 0)->SetData("second sheet");
  second.Cell(1, 1)->SetData("42");
  second.Cell(1, 1)->SetCellType(KCNumber);
  return workbook;
}

// What every reader must find, by sheet name, row and column (zero-based): the displayed text.
struct TExpectedCell {
  int Row;
  int Col;
  std::string Text;
};
const std::vector<TExpectedCell> kDataSheetTexts = {
    {0, 0, "Report & \"Summary\""}, {0, 3, "plain"},     {0, 4, "struck"},  {1, 0, "1.5"},  {1, 2, "3.75"},
    {1, 3, "big"},                  {1, 4, "-0.125"},    {2, 0, "xboldyit"}, {2, 1, "Tom & Jerry <tag>"},
    {2, 2, "link"},                 {2, 3, "noted"},     {3, 1, "block"},   {5, 0, "3.75"}, {5, 1, "1.875"},
    {5, 2, "7.5"},                  {5, 3, "1.5 2"},     {7, 0, "last"},    {7, 4, "end"},
};

// ------------------------------------------------------------------------------ helpers

bool HasProgram(const std::string& Name) { return !FindOnPath(Name).empty(); }

// What a reader said when it failed.
std::string Said(const std::string& Program, const TRunResult& Run) {
  return Program + " failed (exit " + std::to_string(Run.ExitCode) + "): " + Run.Out + Run.Err;
}

// A fixture with its own folder (and LibreOffice profile) per test, so that tests run in parallel.
class ExcelXmlInterop : public testing::Test {
 protected:
  void SetUp() override {
    FDir = fs::path(VENTOREL_BINARY_DIR) / "test-output" /
           ("excelxml-interop-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
            std::to_string(::getpid()));
    fs::remove_all(FDir);
    fs::create_directories(FDir);
    FWorkbook = BuildWorkbook();
    FSource = FDir / "workbook.xml";
    ASSERT_EQ(SaveWorkbookAsExcelXml(*FWorkbook, FSource.string(), {}, {}, {}, "UTF-8", ""), 0);
  }
  void TearDown() override {
    if (!HasFailure()) fs::remove_all(FDir);
  }

  fs::path FDir;
  fs::path FSource;
  std::unique_ptr<TTABULON> FWorkbook;
};

// ------------------------------------------------------------------------------ LibreOffice

const TXmlNamespaces kOdfNs = {
    {"office", "urn:oasis:names:tc:opendocument:xmlns:office:1.0"},
    {"table", "urn:oasis:names:tc:opendocument:xmlns:table:1.0"},
    {"text", "urn:oasis:names:tc:opendocument:xmlns:text:1.0"},
    {"style", "urn:oasis:names:tc:opendocument:xmlns:style:1.0"},
    {"fo", "urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"},
    {"xlink", "http://www.w3.org/1999/xlink"},
};
constexpr const char* kTableNs = "urn:oasis:names:tc:opendocument:xmlns:table:1.0";
constexpr const char* kOfficeNs = "urn:oasis:names:tc:opendocument:xmlns:office:1.0";

struct TOdsCell {
  xmlNode* Node = nullptr;  // null for a covered or missing cell
  bool Covered = false;
};

// The cells of a table by row and column, repeats expanded (up to a small bound).
std::vector<std::vector<TOdsCell>> OdsGrid(xmlNode* Table) {
  std::vector<std::vector<TOdsCell>> grid;
  for (xmlNode* row = Table->children; row; row = row->next) {
    if (!IsElement(row, "table-row", kTableNs)) continue;
    std::vector<TOdsCell> cells;
    for (xmlNode* cell = row->children; cell; cell = cell->next) {
      const bool covered = IsElement(cell, "covered-table-cell", kTableNs);
      if (!covered && !IsElement(cell, "table-cell", kTableNs)) continue;
      const std::string repeat = Attr(cell, "number-columns-repeated", kTableNs);
      const int count = std::min(repeat.empty() ? 1 : std::stoi(repeat), 64);
      for (int i = 0; i < count; ++i) cells.push_back({covered ? nullptr : cell, covered});
    }
    const std::string repeat = Attr(row, "number-rows-repeated", kTableNs);
    const int count = std::min(repeat.empty() ? 1 : std::stoi(repeat), 64);
    for (int i = 0; i < count; ++i) grid.push_back(cells);
  }
  return grid;
}

// Converts the source to flat ODS with LibreOffice; InFilter empty lets LibreOffice detect the type.
TXmlDoc ConvertWithLibreOffice(const fs::path& Dir, const fs::path& Source, const std::string& InFilter,
                               std::string& Error) {
  const fs::path out = Dir / ("lo-" + std::to_string(InFilter.empty() ? 0 : 1));
  fs::create_directories(out);
  const TRunResult run = testsupport::LibreOfficeConvert({Source}, "fods", out, Dir / "lo-profile", InFilter);
  const fs::path result = out / (Source.stem().string() + ".fods");
  if (run.ExitCode != 0 || !fs::exists(result)) {
    Error = Said("soffice", run);
    return nullptr;
  }
  return ParseXmlFile(result, Error);
}

// The sheet names, texts, formula results and merged areas that both LibreOffice paths read.
void ExpectLibreOfficeCore(xmlDoc* Doc) {
  const auto tables = FindNodes(Doc, "//office:spreadsheet/table:table", kOdfNs);
  ASSERT_EQ(tables.size(), 2u);
  EXPECT_EQ(Attr(tables[0], "name", kTableNs), "Data");
  EXPECT_EQ(Attr(tables[1], "name", kTableNs), "data(1)");

  const auto grid = OdsGrid(tables[0]);
  for (const TExpectedCell& e : kDataSheetTexts) {
    SCOPED_TRACE("Data row " + std::to_string(e.Row) + " col " + std::to_string(e.Col));
    ASSERT_LT(static_cast<size_t>(e.Row), grid.size());
    ASSERT_LT(static_cast<size_t>(e.Col), grid[e.Row].size());
    ASSERT_NE(grid[e.Row][e.Col].Node, nullptr);
    const auto paragraphs = FindNodes(Doc, "text:p", kOdfNs, grid[e.Row][e.Col].Node);
    ASSERT_FALSE(paragraphs.empty());
    EXPECT_EQ(NodeText(paragraphs[0]), e.Text);
  }
  // Numbers and formula results as numbers, not as texts.
  EXPECT_EQ(Attr(grid[1][2].Node, "value", kOfficeNs), "3.75");
  EXPECT_EQ(Attr(grid[1][2].Node, "formula", kTableNs), "of:=[.A2]+[.B2]");
  EXPECT_EQ(Attr(grid[5][0].Node, "value", kOfficeNs), "3.75");
  EXPECT_EQ(Attr(grid[5][1].Node, "value", kOfficeNs), "1.875");
  EXPECT_EQ(Attr(grid[5][2].Node, "value", kOfficeNs), "7.5");
  EXPECT_EQ(Attr(grid[1][4].Node, "value", kOfficeNs), "-0.125");
  // Merged areas: the title over three columns, the block over two columns and two rows.
  EXPECT_EQ(Attr(grid[0][0].Node, "number-columns-spanned", kTableNs), "3");
  EXPECT_TRUE(grid[0][1].Covered && grid[0][2].Covered);
  EXPECT_EQ(Attr(grid[3][1].Node, "number-columns-spanned", kTableNs), "2");
  EXPECT_EQ(Attr(grid[3][1].Node, "number-rows-spanned", kTableNs), "2");
  EXPECT_TRUE(grid[3][2].Covered && grid[4][1].Covered && grid[4][2].Covered);

  const auto second = OdsGrid(tables[1]);
  ASSERT_GE(second.size(), 2u);
  ASSERT_GE(second[1].size(), 2u);
  EXPECT_EQ(NodeText(FindNodes(Doc, "text:p", kOdfNs, second[0][0].Node).at(0)), "second sheet");
  EXPECT_EQ(Attr(second[1][1].Node, "value", kOfficeNs), "42");
}

// A property of a cell style, looked up through its parent styles.
std::string StyleProperty(xmlDoc* Doc, const std::string& StyleName, const std::string& Properties,
                          const std::string& Attribute) {
  std::string name = StyleName;
  for (int depth = 0; depth < 8 && !name.empty(); ++depth) {
    const auto styles = FindNodes(Doc, "//style:style[@style:name='" + name + "'][@style:family='table-cell']", kOdfNs);
    if (styles.empty()) return {};
    const std::string path = Properties.empty() ? "@" + Attribute : "style:" + Properties + "/@" + Attribute;
    const auto values = FindNodes(Doc, path, kOdfNs, styles[0]);
    if (!values.empty()) return NodeText(values[0]);
    name = Attr(styles[0], "parent-style-name", "urn:oasis:names:tc:opendocument:xmlns:style:1.0");
  }
  return {};
}

TEST_F(ExcelXmlInterop, LibreOfficeOpensItAsAUserWould) {
  if (!HasProgram("soffice")) GTEST_SKIP() << "soffice (LibreOffice Calc) is not installed";
  std::string error;
  TXmlDoc doc = ConvertWithLibreOffice(FDir, FSource, "", error);
  ASSERT_TRUE(doc) << error;
  ExpectLibreOfficeCore(doc.get());
}

TEST_F(ExcelXmlInterop, LibreOfficeExcel2003FilterReadsEveryFeature) {
  if (!HasProgram("soffice")) GTEST_SKIP() << "soffice (LibreOffice Calc) is not installed";
  std::string error;
  TXmlDoc doc = ConvertWithLibreOffice(FDir, FSource, "MS Excel 2003 XML", error);
  ASSERT_TRUE(doc) << error;
  ExpectLibreOfficeCore(doc.get());
  xmlDoc* d = doc.get();
  const auto grid = OdsGrid(FindNodes(d, "//office:spreadsheet/table:table", kOdfNs).at(0));

  // The formula with quotes survives as a formula and gives its text.
  EXPECT_EQ(Attr(grid[1][3].Node, "formula", kTableNs), "of:=IF([.C2]>3;\"big\";\"small\")");
  EXPECT_EQ(Attr(grid[1][3].Node, "string-value", kOfficeNs), "big");
  // A link with its target; rich text keeps its runs; a boolean stays a boolean.
  const auto links = FindNodes(d, "text:p/text:a/@xlink:href", kOdfNs, grid[2][2].Node);
  ASSERT_EQ(links.size(), 1u);
  EXPECT_EQ(NodeText(links[0]), "https://example.com/?a=1&b=2");
  EXPECT_EQ(FindNodes(d, "text:p/text:span", kOdfNs, grid[2][0].Node).size(), 2u);
  EXPECT_EQ(Attr(grid[2][4].Node, "value-type", kOfficeNs), "boolean");
  EXPECT_EQ(Attr(grid[2][4].Node, "boolean-value", kOfficeNs), "true");

  // Styles: the default is bold; s20 adds italic, underline, red and 14 pt; s22 drops the bold.
  const auto styleOf = [](xmlNode* Cell) { return Attr(Cell, "style-name", kTableNs); };
  EXPECT_EQ(StyleProperty(d, "Normal", "text-properties", "fo:font-weight"), "bold");
  const std::string title = styleOf(grid[0][0].Node);
  EXPECT_EQ(StyleProperty(d, title, "text-properties", "fo:font-weight"), "bold");
  EXPECT_EQ(StyleProperty(d, title, "text-properties", "fo:font-style"), "italic");
  EXPECT_EQ(StyleProperty(d, title, "text-properties", "fo:color"), "#ff0000");
  EXPECT_EQ(StyleProperty(d, title, "text-properties", "fo:font-size"), "14pt");
  EXPECT_EQ(StyleProperty(d, title, "text-properties", "style:text-underline-style"), "solid");
  // (This filter takes ss:Bold="1" only, so the style that drops the default's bold still shows
  // bold here; gnumeric shows it plain.)
  const std::string struck = styleOf(grid[0][4].Node);
  EXPECT_EQ(StyleProperty(d, struck, "text-properties", "fo:font-weight"), "bold");
  EXPECT_EQ(StyleProperty(d, struck, "text-properties", "style:text-line-through-style"), "solid");
  const std::string boxed = styleOf(grid[3][1].Node);
  EXPECT_EQ(StyleProperty(d, boxed, "table-cell-properties", "fo:background-color"), "#ffff00");
  EXPECT_EQ(StyleProperty(d, boxed, "table-cell-properties", "fo:border"), "2.49pt solid #0000ff");
  EXPECT_EQ(StyleProperty(d, boxed, "table-cell-properties", "fo:wrap-option"), "wrap");
  EXPECT_EQ(StyleProperty(d, boxed, "table-cell-properties", "style:rotation-angle"), "90");
  EXPECT_EQ(StyleProperty(d, boxed, "paragraph-properties", "fo:text-align"), "center");
  // The number format "0.00" reaches the cell's data style.
  EXPECT_NE(StyleProperty(d, styleOf(grid[1][1].Node), "", "style:data-style-name"), "");
}

// ------------------------------------------------------------------------------ gnumeric

const TXmlNamespaces kGnumericNs = {{"gnm", "http://www.gnumeric.org/v10.dtd"}};

TEST_F(ExcelXmlInterop, GnumericReadsValuesFormulasMergesAndNames) {
  if (!HasProgram("ssconvert")) GTEST_SKIP() << "ssconvert (gnumeric) is not installed";
  // Values with the formulas recalculated, one CSV file per sheet.
  const TRunResult csv = testsupport::GnumericToCsv(FSource, FDir / "sheet-%n.csv", true, true);
  ASSERT_EQ(csv.ExitCode, 0) << Said("ssconvert", csv);
  const auto data = ParseCsv(ReadBytes(FDir / "sheet-0.csv"));
  for (const TExpectedCell& e : kDataSheetTexts) {
    SCOPED_TRACE("Data row " + std::to_string(e.Row) + " col " + std::to_string(e.Col));
    ASSERT_LT(static_cast<size_t>(e.Row), data.size());
    ASSERT_LT(static_cast<size_t>(e.Col), data[e.Row].size());
    // gnumeric shows the plain number format of 2.25's style; the texts are what the cells hold.
    EXPECT_EQ(data[e.Row][e.Col], e.Text);
  }
  const auto second = ParseCsv(ReadBytes(FDir / "sheet-1.csv"));
  ASSERT_EQ(second.size(), 2u);
  EXPECT_EQ(second[0][0], "second sheet");
  EXPECT_EQ(second[1][1], "42");

  // Names, formulas, merges and fonts from gnumeric's own (uncompressed) file format.
  const fs::path native = FDir / "workbook.gnumeric.xml";
  const TRunResult xml = testsupport::GnumericToXml(FSource, native);
  ASSERT_EQ(xml.ExitCode, 0) << Said("ssconvert", xml);
  std::string errors;
  TXmlDoc doc = ParseXmlFile(native, errors);
  ASSERT_TRUE(doc) << errors;
  xmlDoc* d = doc.get();
  std::vector<std::string> names;
  for (xmlNode* name : FindNodes(d, "/gnm:Workbook/gnm:Sheets/gnm:Sheet/gnm:Name", kGnumericNs))
    names.push_back(NodeText(name));
  EXPECT_EQ(names, (std::vector<std::string>{"Data", "data(1)"}));

  const std::string sheet = "/gnm:Workbook/gnm:Sheets/gnm:Sheet[gnm:Name='Data']";
  const auto cellText = [&](int Row, int Col) {
    const auto cells = FindNodes(d, sheet + "/gnm:Cells/gnm:Cell[@Row='" + std::to_string(Row) + "'][@Col='" +
                                   std::to_string(Col) + "']",
                            kGnumericNs);
    return cells.empty() ? std::string("<none>") : NodeText(cells[0]);
  };
  EXPECT_EQ(cellText(1, 2), "=A2+B2");
  EXPECT_EQ(cellText(1, 3), "=if(C2>3,\"big\",\"small\")");
  EXPECT_EQ(cellText(5, 0), "=sum($A$2:$B$2)");
  EXPECT_EQ(cellText(5, 2), "=C2*2");

  std::vector<std::string> merges;
  for (xmlNode* merge : FindNodes(d, sheet + "/gnm:MergedRegions/gnm:Merge", kGnumericNs))
    merges.push_back(NodeText(merge));
  std::sort(merges.begin(), merges.end());
  EXPECT_EQ(merges, (std::vector<std::string>{"A1:C1", "B4:C5"}));

  // The font of a cell: the style region that covers it.
  const auto fontOf = [&](int Row, int Col) -> xmlNode* {
    const std::string r = std::to_string(Row);
    const std::string c = std::to_string(Col);
    const auto fonts = FindNodes(d, sheet + "/gnm:Styles/gnm:StyleRegion[@startCol<=" + c + " and @endCol>=" + c +
                                   " and @startRow<=" + r + " and @endRow>=" + r + "]/gnm:Style/gnm:Font",
                            kGnumericNs);
    return fonts.empty() ? nullptr : fonts[0];
  };
  xmlNode* title = fontOf(0, 0);
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(Attr(title, "Bold", nullptr), "1");
  EXPECT_EQ(Attr(title, "Italic", nullptr), "1");
  EXPECT_EQ(Attr(title, "Unit", nullptr), "14");
  // The list style that drops the default's bold is plain; one that says nothing keeps it.
  xmlNode* plain = fontOf(0, 3);
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(Attr(plain, "Bold", nullptr), "0");
  xmlNode* struck = fontOf(0, 4);
  ASSERT_NE(struck, nullptr);
  EXPECT_EQ(Attr(struck, "Bold", nullptr), "1");
  EXPECT_EQ(Attr(struck, "StrikeThrough", nullptr), "1");
}

// ------------------------------------------------------------------ texts a document cannot hold

// A file whose texts held characters a document cannot hold (controls, bytes that are not UTF-8)
// opens, and the readers show U+FFFD where they were.
TEST_F(ExcelXmlInterop, ReadersOpenTextsThatHeldCharactersADocumentCannotHold) {
  const std::string r = writertest::kReplacement;
  const fs::path source = FDir / "unsafe.xml";
  ASSERT_EQ(SaveWorkbookAsExcelXml(*writertest::UnsafeTextWorkbook("=\"q\x05\""), source.string(), {}, {}, {}, "UTF-8", ""),
            kExcelXmlWritten);
  const std::pair<int, std::string> texts[] = {
      {0, "A" + r + "B"}, {1, "Fl" + r + "g"}, {2, "x" + r}, {3, "link" + r}, {5, "q" + r}, {7, "ok"}};
  if (HasProgram("soffice")) {
    std::string error;
    TXmlDoc doc = ConvertWithLibreOffice(FDir, source, "", error);
    ASSERT_TRUE(doc) << error;
    const auto tables = FindNodes(doc.get(), "//office:spreadsheet/table:table", kOdfNs);
    ASSERT_EQ(tables.size(), 1u);
    EXPECT_EQ(Attr(tables[0], "name", kTableNs), "Bad" + r + "Sheet");
    const auto grid = OdsGrid(tables[0]);
    for (const auto& [row, text] : texts) {
      SCOPED_TRACE("LibreOffice row " + std::to_string(row));
      ASSERT_LT(static_cast<size_t>(row), grid.size());
      ASSERT_FALSE(grid[row].empty());
      ASSERT_NE(grid[row][0].Node, nullptr);
      const auto paragraphs = FindNodes(doc.get(), "text:p", kOdfNs, grid[row][0].Node);
      ASSERT_FALSE(paragraphs.empty());
      EXPECT_EQ(NodeText(paragraphs[0]), text);
    }
  }
  if (HasProgram("ssconvert")) {
    const TRunResult csv = testsupport::GnumericToCsv(source, FDir / "unsafe.csv", true);
    ASSERT_EQ(csv.ExitCode, 0) << Said("ssconvert", csv);
    const auto rows = ParseCsv(ReadBytes(FDir / "unsafe.csv"));
    for (const auto& [row, text] : texts) {
      SCOPED_TRACE("gnumeric row " + std::to_string(row));
      ASSERT_LT(static_cast<size_t>(row), rows.size());
      ASSERT_FALSE(rows[row].empty());
      EXPECT_EQ(rows[row][0], text);
    }
  }
  if (!HasProgram("soffice") && !HasProgram("ssconvert")) GTEST_SKIP() << "neither LibreOffice nor gnumeric is installed";
}

}  // namespace
