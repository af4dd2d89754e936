// The Excel 2003 XML Spreadsheet document: head, worksheets with columns, rows, cells and merged
// areas, page setup, page breaks, sheet selection, encoding, and the file entry's results and
// atomic replacement. Every document written here must also parse as XML.
#include "tabulon/excelxml/excelxml.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>

#include "tests/common/files.h"
#include "tests/tabulon/excel_testutil.h"

namespace {

namespace fs = std::filesystem;
using exceltest::Block;
using exceltest::Document;
using exceltest::NewWorkbook;
using exceltest::TableOf;
using exceltest::Write;
using exceltest::WorksheetOptionsOf;
using testsupport::ReadBytes;
using testsupport::WriteBytes;

// Parses the text with the helper's XML parser and reports the parser's messages if it is not
// well-formed. EXPECT lets the calling test carry on, whereas tests that need the tree afterwards
// use ASSERT.
void ExpectWellFormed(const std::string& Text) {
  std::string errors;
  exceltest::TXmlDoc doc = exceltest::ParseXml(Text, errors);
  EXPECT_TRUE(doc) << errors;
}

// ------------------------------------------------------------------------------------- head

// The whole document of a workbook with one empty sheet and the model's defaults.
TEST(ExcelXmlDocument, DefaultWorkbookByteForByte) {
  // One sheet with no columns or rows, so the table is empty and the expected text is the bare
  // skeleton of a workbook.
  auto workbook = NewWorkbook(1);
  const exceltest::TWritten written = Write(*workbook);
  // 0 means the document was written. Other tests show 2 when no sheet is selected and 1 when the
  // file cannot be created.
  EXPECT_EQ(written.Result, 0);
  // The whole file, with CR LF line ends and one space of indent per nesting level. The margins,
  // paper size index 9 and resolutions of 600 are what an untouched sheet writes.
  EXPECT_EQ(written.Text,
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
            "<?mso-application progid=\"Excel.Sheet\"?>\r\n"
            "<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\""
            " xmlns:o=\"urn:schemas-microsoft-com:office:office\" xmlns:x=\"urn:schemas-microsoft-com:office:excel\""
            " xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\" xmlns:html=\"http://www.w3.org/TR/REC-html40\">\r\n"
            " <DocumentProperties xmlns=\"urn:schemas-microsoft-com:office:office\">\r\n"
            "  <Author>none</Author>\r\n"
            "  <LastAuthor>none</LastAuthor>\r\n"
            "  <Created>2012-03-04T05:06:07Z</Created>\r\n"
            "  <Company>none</Company>\r\n"
            "  <Version>11.9999</Version>\r\n"
            " </DocumentProperties>\r\n"
            " <ExcelWorkbook xmlns=\"urn:schemas-microsoft-com:office:excel\">\r\n"
            "  <WindowHeight>20000</WindowHeight>\r\n"
            "  <WindowWidth>20000</WindowWidth>\r\n"
            "  <WindowTopX>150</WindowTopX>\r\n"
            "  <WindowTopY>150</WindowTopY>\r\n"
            "  <ProtectStructure>False</ProtectStructure>\r\n"
            "  <ProtectWindows>False</ProtectWindows>\r\n"
            " </ExcelWorkbook>\r\n"
            " <Styles>\r\n"
            "  <Style ss:ID=\"Default\" ss:Name=\"Normal\">\r\n"
            "   <Font ss:FontName=\"Arial\" x:CharSet=\"1\"/>\r\n"
            "  </Style>\r\n"
            " </Styles>\r\n"
            " <Worksheet ss:Name=\"list\">\r\n"
            "  <Table ss:ExpandedColumnCount=\"0\" ss:ExpandedRowCount=\"0\" x:FullRows=\"1\" x:FullColumns=\"1\">\r\n"
            "  </Table>\r\n"
            "  <WorksheetOptions xmlns=\"urn:schemas-microsoft-com:office:excel\">\r\n"
            "   <PageSetup>\r\n"
            "    <PageMargins x:Bottom=\"0.984251968503937\" x:Left=\"0.78740157480315\""
            " x:Right=\"0.78740157480315\" x:Top=\"0.984251968503937\"/>\r\n"
            "   </PageSetup>\r\n"
            "   <Print>\r\n"
            "    <ValidPrinterInfo/>\r\n"
            "    <PaperSizeIndex>9</PaperSizeIndex>\r\n"
            "    <HorizontalResolution>600</HorizontalResolution>\r\n"
            "    <VerticalResolution>600</VerticalResolution>\r\n"
            "   </Print>\r\n"
            "  </WorksheetOptions>\r\n"
            " </Worksheet>\r\n"
            "</Workbook>\r\n");
  // The byte comparison cannot show that the declared namespaces and nesting parse, so the text is
  // also parsed.
  ExpectWellFormed(written.Text);
}

TEST(ExcelXmlDocument, PropertiesAndWindowComeFromTheModel) {
  auto workbook = NewWorkbook(1);
  TTABULDocumentProperties& props = *workbook->DocumentProperties();
  // Ampersands, quotes and angle brackets in properties are escaped in element text as well, the
  // quote included.
  props.SetAuthor("Tom & \"Jerry\"");
  // Empty strings still produce their elements as empty pairs rather than being dropped.
  props.SetLastAuthor("");
  props.SetCompany("<ACME>");
  props.SetVersion("");
  // 23:59:59.999 is written as 23:59:59: the milliseconds are cut, not rounded up into the next
  // day.
  props.SetCreated(EncodeDate(1999, 12, 31) + EncodeTime(23, 59, 59, 999));
  // Window sizes and positions are written exactly as set, including zero and a negative left
  // edge.
  props.SetWindowHeight(65535);
  props.SetWindowWidth(1);
  props.SetWindowTopX(-20);
  props.SetWindowTopY(0);
  // R1C1 mode adds the empty RefModeR1C1 element between WindowTopY and ProtectStructure.
  props.SetModeR1C1(true);
  const std::string document = Document(*workbook);
  // Block returns the lines from the first marker to the last one, joined with LF, while the
  // document itself uses CR LF.
  EXPECT_EQ(Block(document, " <DocumentProperties", " </ExcelWorkbook>"),
            " <DocumentProperties xmlns=\"urn:schemas-microsoft-com:office:office\">\n"
            "  <Author>Tom &amp; &quot;Jerry&quot;</Author>\n"
            "  <LastAuthor></LastAuthor>\n"
            "  <Created>1999-12-31T23:59:59Z</Created>\n"
            "  <Company>&lt;ACME&gt;</Company>\n"
            "  <Version></Version>\n"
            " </DocumentProperties>\n"
            " <ExcelWorkbook xmlns=\"urn:schemas-microsoft-com:office:excel\">\n"
            "  <WindowHeight>65535</WindowHeight>\n"
            "  <WindowWidth>1</WindowWidth>\n"
            "  <WindowTopX>-20</WindowTopX>\n"
            "  <WindowTopY>0</WindowTopY>\n"
            "  <RefModeR1C1/>\n"
            "  <ProtectStructure>False</ProtectStructure>\n"
            "  <ProtectWindows>False</ProtectWindows>\n"
            " </ExcelWorkbook>");
  ExpectWellFormed(document);
}

// ------------------------------------------------------------------------ encoding and BOM

TEST(ExcelXmlEncoding, DeclarationBomAndConverter) {
  // One case: the code page passed to the writer, the byte-order mark text, whether the
  // upper-casing converter runs, and the expected start of the file.
  struct TCase {
    const char* Name;
    std::string CodePage;
    std::string BOM;
    bool Convert;
    std::string Start;
  };
  // An empty code page drops the encoding attribute altogether, a code page name goes into the
  // declaration, and the BOM string is written before the declaration.
  const TCase cases[] = {
      {"NoEncoding", "", "", false, "<?xml version=\"1.0\"?>\r\n<?mso-application progid=\"Excel.Sheet\"?>\r\n"},
      {"Encoding", "windows-1251", "", false, "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n<?mso"},
      {"BomFirst", "UTF-8", "\xEF\xBB\xBF", false, "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"},
      // The converter sees every piece after the BOM, the declaration included.
      {"ConverterSkipsBom", "utf-8", "bom", true, "bom<?XML VERSION=\"1.0\" ENCODING=\"UTF-8\"?>\r\n<?MSO"},
  };
  // Upper-cases ASCII letters only, which makes it easy to see which bytes passed through the
  // converter.
  const TKTextConverter upper = [](const std::string& Text) {
    std::string out = Text;
    for (char& ch : out)
      if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    return out;
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    auto workbook = NewWorkbook(1, 2, 1);
    workbook->Sheets()->Sheet(0)->Cell(0, 0)->SetData("abc");
    // Empty braces leave the sheet numbers and names empty, which the selection tests show writes
    // every sheet under its own title.
    const exceltest::TWritten written =
        Write(*workbook, {}, {}, c.Convert ? upper : TKTextConverter(), c.CodePage, c.BOM);
    EXPECT_EQ(written.Result, 0);
    EXPECT_EQ(written.Text.substr(0, c.Start.size()), c.Start);
    if (c.Convert) {
      // The cell text and the markup around it are both converted.
      EXPECT_NE(written.Text.find("<SS:DATA SS:TYPE=\"STRING\">ABC</SS:DATA>"), std::string::npos);
      // Searching from position 3 skips the unconverted three-letter BOM. Finding no lower-case
      // letter after it shows that nothing else bypasses the converter.
      EXPECT_EQ(written.Text.find_first_of("abcdefghijklmnopqrstuvwxyz", 3), std::string::npos);
    }
    // The last 13 bytes are the closing Workbook tag and CR LF, so the end of the document passes
    // through the converter too.
    EXPECT_EQ(written.Text.substr(written.Text.size() - 13), c.Convert ? "</WORKBOOK>\r\n" : "</Workbook>\r\n");
  }
}

// A converter sees the document piece by piece as the writer's element calls cut it: a tag with
// the line break before it, a text, an end tag. A converter that changes nothing changes no byte.
TEST(ExcelXmlEncoding, ConverterSeesEachPiece) {
  // 3 columns and 2 rows. The merged area and the comment on (1, 1) make the pieces include a
  // self-closing cell and a comment.
  auto workbook = NewWorkbook(1, 3, 2);
  TKSheet& sheet = *workbook->Sheets()->Sheet(0);
  sheet.Cell(0, 0)->SetData("x & y");
  sheet.Cell(1, 1)->SetShowComment(true);
  sheet.Cell(1, 1)->SetComment("<B>c</B>");
  sheet.Cell(1, 1)->SetFormula("=\"q\"");
  // AddAreaXY takes one corner and then the opposite one, column before row; here that is columns
  // 1 to 2 of row 0.
  sheet.MergeCells()->AddAreaXY(1, 0, 2, 0);
  std::vector<std::string> pieces;
  const TKTextConverter record = [&pieces](const std::string& Text) {
    pieces.push_back(Text);
    return Text;
  };
  const exceltest::TWritten converted = Write(*workbook, {}, {}, record);
  // An identity converter must give the same bytes as the plain document, so cutting the output
  // into pieces neither loses nor adds anything.
  EXPECT_EQ(converted.Text, Document(*workbook));
  // Pieces before the first row (head, styles, table tag) are not compared; the check starts at
  // row 1.
  const auto row = std::find(pieces.begin(), pieces.end(), "\r\n   <Row ss:Index=\"1\">");
  ASSERT_NE(row, pieces.end());
  // A formula cell without a value still sends its empty text as a piece of its own. The comment's
  // rich text arrives as one piece, tags included.
  const std::vector<std::string> expected = {
      "\r\n   <Row ss:Index=\"1\">",
      "\r\n    <Cell>",
      "\r\n     <ss:Data ss:Type=\"String\">",
      "x &amp; y",
      "</ss:Data>",
      "\r\n    </Cell>",
      "\r\n    <Cell ss:MergeAcross=\"1\"/>",
      "\r\n   </Row>",
      "\r\n   <Row ss:Index=\"2\">",
      "\r\n    <Cell ss:Index=\"2\" ss:Formula=\"=&quot;q&quot;\">",
      "\r\n     <ss:Data ss:Type=\"String\">",
      "",
      "</ss:Data>",
      "\r\n     <Comment>",
      "\r\n      <ss:Data xmlns=\"http://www.w3.org/TR/REC-html40\">",
      "<B>c</B>",
      "</ss:Data>",
      "\r\n     </Comment>",
      "\r\n    </Cell>",
      "\r\n    <Cell>",
      "\r\n    </Cell>",
      "\r\n   </Row>",
  };
  // Makes sure enough pieces follow the row before the iterator arithmetic below.
  ASSERT_GE(pieces.end() - row, static_cast<std::ptrdiff_t>(expected.size()));
  EXPECT_EQ(std::vector<std::string>(row, row + static_cast<std::ptrdiff_t>(expected.size())), expected);
}

// Values of every short length, and rows far longer than any internal block, arrive intact.
TEST(ExcelXmlWorksheet, ValuesOfEveryLengthAndVeryLongRows) {
  const int columns = 3000;
  auto workbook = NewWorkbook(1, columns, 2);
  TKSheet& sheet = *workbook->Sheets()->Sheet(0);
  const std::string alphabet = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
  for (int c = 0; c < columns; ++c) {
    // Lengths cycle from 0 to 40, so each short length occurs many times. Length-0 cells hold
    // nothing and are skipped, which forces the next cell to carry an Index.
    sheet.Cell(c, 0)->SetData(alphabet.substr(0, static_cast<size_t>(c % 41)));
    // Every value in row 1 holds an ampersand that must be escaped, and the column number makes
    // every value distinct.
    sheet.Cell(c, 1)->SetData(std::string(static_cast<size_t>(c % 7), 'x') + "&" + std::to_string(c));
    // Every fifth column gets a quoted formula of 0 to 32 q's. The rest get an empty formula,
    // which writes no Formula attribute.
    sheet.Cell(c, 1)->SetFormula(c % 5 == 0 ? "=\"" + std::string(static_cast<size_t>(c % 33), 'q') + "\"" : "");
  }
  const std::string document = Document(*workbook);
  std::string errors;
  exceltest::TXmlDoc doc = exceltest::ParseXml(document, errors);
  ASSERT_TRUE(doc) << errors;
  const char* const kSs = "urn:schemas-microsoft-com:office:spreadsheet";
  // One sheet, so exactly one Table.
  const auto tables = testsupport::FindNodes(doc.get(), "/ss:Workbook/ss:Worksheet/ss:Table", {{"ss", kSs}});
  ASSERT_EQ(tables.size(), 1u);
  int r = 0;
  for (xmlNode* row = tables[0]->children; row; row = row->next) {
    if (row->type != XML_ELEMENT_NODE) continue;
    int c = 0;
    for (xmlNode* cell = row->children; cell; cell = cell->next) {
      if (cell->type != XML_ELEMENT_NODE) continue;
      // Index is 1-based, so it resets the running 0-based column to one less. Without it, the
      // column follows on from the previous cell.
      if (const std::string index = testsupport::Attr(cell, "Index", kSs); !index.empty()) c = std::stoi(index) - 1;
      std::string text;
      for (xmlNode* data = cell->children; data; data = data->next)
        if (data->type == XML_ELEMENT_NODE) text = testsupport::NodeText(data);
      ASSERT_LT(c, columns);
      // Compares the parsed, unescaped text with the model value, so escaping must round-trip for
      // every length.
      EXPECT_EQ(text, sheet.Cell(c, r)->Data()) << "cell " << c << ", " << r;
      if (const std::string& formula = sheet.Cell(c, r)->Formula(); !formula.empty()) {
        EXPECT_EQ(testsupport::Attr(cell, "Formula", kSs), formula) << "cell " << c << ", " << r;
      }
      ++c;
    }
    // Reaching exactly 3000 shows that the last column was written and that no cell was lost or
    // doubled.
    EXPECT_EQ(c, columns);
    ++r;
  }
  // Both rows are written; none is empty enough to be dropped.
  EXPECT_EQ(r, 2);
}

// ------------------------------------------------------------------------------- worksheet

TEST(ExcelXmlWorksheet, NameProtectionAndDirection) {
  auto workbook = NewWorkbook(1);
  TKSheet& sheet = *workbook->Sheets()->Sheet(0);
  // The ampersand and angle brackets in the title are escaped in the Name attribute.
  sheet.SetTitle("R&D <2>");
  EXPECT_NE(Document(*workbook).find("\r\n <Worksheet ss:Name=\"R&amp;D &lt;2&gt;\">\r\n"), std::string::npos);
  // Protection and right-to-left add Protected and RightToLeft after Name, in that order, each as
  // 1.
  sheet.SetProtect(true);
  sheet.SetRightToLeft(true);
  EXPECT_NE(Document(*workbook).find("\r\n <Worksheet ss:Name=\"R&amp;D &lt;2&gt;\" ss:Protected=\"1\""
                                     " ss:RightToLeft=\"1\">\r\n"),
            std::string::npos);
}

TEST(ExcelXmlWorksheet, TableDefaultSizesOnlyWhenTheyDiffer) {
  struct TCase {
    double ColWidth;
    double RowHeight;
    const char* Expected;
  };
  // The defaults are 48 wide and 12.75 high. Only sizes that differ from them after rounding to
  // hundredths are written, so 20.125 comes out as 20.12 and 15.333333 as 15.33.
  const TCase cases[] = {
      {48, 12.75, "x:FullRows"},
      {48.004, 12.754, "x:FullRows"},  // stored rounded to hundredths: 48 and 12.75
      {20.125, 12.75, "ss:DefaultColumnWidth=\"20.12\" x:FullRows"},
      {48, 15.333333, "ss:DefaultRowHeight=\"15.33\" x:FullRows"},
      {0, 100, "ss:DefaultColumnWidth=\"0\" ss:DefaultRowHeight=\"100\" x:FullRows"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Expected);
    auto workbook = NewWorkbook(1);
    TKSheet& sheet = *workbook->Sheets()->Sheet(0);
    sheet.SetDefaultColWidth(c.ColWidth);
    sheet.SetDefaultRowHeight(c.RowHeight);
    // Fixed counts, so only the size attributes change from case to case.
    sheet.SetColCount(2);
    sheet.SetRowCount(3);
    EXPECT_EQ(exceltest::LineStarting(Document(*workbook), "  <Table "),
              std::string("  <Table ss:ExpandedColumnCount=\"2\" ss:ExpandedRowCount=\"3\" ") + c.Expected +
                  "=\"1\" x:FullColumns=\"1\">");
  }
}

TEST(ExcelXmlWorksheet, ColumnsAreWrittenByDifferenceAndNamePositionsAfterGaps) {
  // 8 columns and no rows. Two list styles exist, s20 and s21.
  auto workbook = NewWorkbook(1, 8, 0);
  workbook->Styles()->SetCount(2);
  TKSheet& sheet = *workbook->Sheets()->Sheet(0);
  sheet.Columns(0)->SetSize(48.004);  // same hundredths as the default: nothing
  // 48.006 rounds to 48.01, which differs from the default, and the width is then written
  // unrounded as 48.006.
  sheet.Columns(1)->SetSize(48.006);
  sheet.Columns(2)->SetStyleIndex(2);  // beyond the style list: left out
  sheet.Columns(3)->SetAutoFit(false);
  sheet.Columns(4)->SetHidden(true);
  sheet.Columns(4)->SetStyleIndex(1);
  // -1 means no style, so this column has nothing to write and is left out.
  sheet.Columns(5)->SetStyleIndex(-1);
  // Written as 15.33333. With every property set, the attributes come in the order Index, Width,
  // StyleID, AutoFitWidth, Hidden, and style index 0 names s20.
  sheet.Columns(7)->SetSize(15.333333);
  sheet.Columns(7)->SetStyleIndex(0);
  sheet.Columns(7)->SetAutoFit(false);
  sheet.Columns(7)->SetHidden(true);
  // Column 1 needs Index 2 because column 0 was skipped. Column 4 follows column 3 directly and
  // names no index. Column 7 follows the skipped columns 5 and 6 and needs Index 8.
  EXPECT_EQ(TableOf(Document(*workbook)),
            "  <Table ss:ExpandedColumnCount=\"8\" ss:ExpandedRowCount=\"0\" x:FullRows=\"1\" x:FullColumns=\"1\">\n"
            "   <Column ss:Index=\"2\" ss:Width=\"48.006\"/>\n"
            "   <Column ss:Index=\"4\" ss:AutoFitWidth=\"0\"/>\n"
            "   <Column ss:StyleID=\"s21\" ss:Hidden=\"1\"/>\n"
            "   <Column ss:Index=\"8\" ss:Width=\"15.33333\" ss:StyleID=\"s20\" ss:AutoFitWidth=\"0\" ss:Hidden=\"1\"/>\n"
            "  </Table>");
}

// A sheet of 3 columns and 2 rows where only (1, 0) holds data.
TEST(ExcelXmlWorksheet, SkippedCellsAndTheLastColumn) {
  auto workbook = NewWorkbook(1, 3, 2);
  workbook->Sheets()->Sheet(0)->Cell(1, 0)->SetData("x");
  // The empty cell 0 is skipped, so the value cell names Index 2. The last column is always
  // written: without an index when it follows directly, with Index 3 in the empty second row,
  // which therefore still appears.
  EXPECT_EQ(TableOf(Document(*workbook)),
            "  <Table ss:ExpandedColumnCount=\"3\" ss:ExpandedRowCount=\"2\" x:FullRows=\"1\" x:FullColumns=\"1\">\n"
            "   <Row ss:Index=\"1\">\n"
            "    <Cell ss:Index=\"2\">\n"
            "     <ss:Data ss:Type=\"String\">x</ss:Data>\n"
            "    </Cell>\n"
            "    <Cell>\n"
            "    </Cell>\n"
            "   </Row>\n"
            "   <Row ss:Index=\"2\">\n"
            "    <Cell ss:Index=\"3\">\n"
            "    </Cell>\n"
            "   </Row>\n"
            "  </Table>");
}

TEST(ExcelXmlWorksheet, RowsAreWrittenByDifference) {
  auto workbook = NewWorkbook(1, 1, 6);
  workbook->Styles()->SetCount(1);
  TKSheet& sheet = *workbook->Sheets()->Sheet(0);
  // Without columns no cell is written: only rows with their own properties appear.
  sheet.SetColCount(0);
  // 12.754 rounds to the default 12.75, so row 0 writes nothing and is left out entirely.
  sheet.Rows(0)->SetSize(12.754);
  sheet.Rows(1)->SetSize(30.5);
  sheet.Rows(2)->SetStyleIndex(0);
  sheet.Rows(3)->SetAutoFit(false);
  sheet.Rows(4)->SetHidden(true);
  // Index 7 lies beyond the single list style, so the row has nothing to write and is dropped.
  sheet.Rows(5)->SetStyleIndex(7);
  // Every written row carries its 1-based Index, even when it directly follows the previous row.
  EXPECT_EQ(TableOf(Document(*workbook)),
            "  <Table ss:ExpandedColumnCount=\"0\" ss:ExpandedRowCount=\"6\" x:FullRows=\"1\" x:FullColumns=\"1\">\n"
            "   <Row ss:Index=\"2\" ss:Height=\"30.5\">\n"
            "   </Row>\n"
            "   <Row ss:Index=\"3\" ss:StyleID=\"s20\">\n"
            "   </Row>\n"
            "   <Row ss:Index=\"4\" ss:AutoFitHeight=\"0\">\n"
            "   </Row>\n"
            "   <Row ss:Index=\"5\" ss:Hidden=\"1\">\n"
            "   </Row>\n"
            "  </Table>");
}

TEST(ExcelXmlWorksheet, CellAttributesInOrder) {
  auto workbook = NewWorkbook(1, 4, 1);
  workbook->Styles()->SetCount(3);
  TKSheet& sheet = *workbook->Sheets()->Sheet(0);
  TKCell& linked = *sheet.Cell(1, 0);
  // A number-typed value is written with Type Number and its text unchanged.
  linked.SetData("12.5");
  linked.SetCellType(KCNumber);
  linked.SetFormula("=IF(RC[-1]=\"a\",\"<b>\",R1C1)");
  // The ampersand in the link is escaped in the HRef attribute.
  linked.SetHRef("http://example.com/?a=1&b=2");
  linked.SetHRefScreenTip("Tip \"here\"");
  linked.SetCellStyle(2);
  TKCell& styledOnly = *sheet.Cell(2, 0);
  // This cell has a style and a screen tip but no link. The tip is dropped, and with no value the
  // cell is written as one self-closing element.
  styledOnly.SetCellStyle(0);
  styledOnly.SetHRefScreenTip("no link, no tip");
  // On the linked cell the attributes come in the order Index, Formula, HRef, HRefScreenTip,
  // StyleID, with style index 2 naming s22. The empty last column follows directly and names no
  // index.
  EXPECT_EQ(TableOf(Document(*workbook)),
            "  <Table ss:ExpandedColumnCount=\"4\" ss:ExpandedRowCount=\"1\" x:FullRows=\"1\" x:FullColumns=\"1\">\n"
            "   <Row ss:Index=\"1\">\n"
            "    <Cell ss:Index=\"2\" ss:Formula=\"=IF(RC[-1]=&quot;a&quot;,&quot;&lt;b&gt;&quot;,R1C1)\""
            " ss:HRef=\"http://example.com/?a=1&amp;b=2\" x:HRefScreenTip=\"Tip &quot;here&quot;\" ss:StyleID=\"s22\">\n"
            "     <ss:Data ss:Type=\"Number\">12.5</ss:Data>\n"
            "    </Cell>\n"
            "    <Cell ss:StyleID=\"s20\"/>\n"
            "    <Cell>\n"
            "    </Cell>\n"
            "   </Row>\n"
            "  </Table>");
}

TEST(ExcelXmlWorksheet, CellStyleReferences) {
  struct TCase {
    int32_t Index;
    const char* Expected;  // the Cell line; the cell holds "v" in the only column
  };
  // With two list styles only indices 0 and 1 exist. -1, 2 and 1000 fall outside and write no
  // StyleID.
  const TCase cases[] = {
      {-1, "    <Cell>"}, {0, "    <Cell ss:StyleID=\"s20\">"}, {1, "    <Cell ss:StyleID=\"s21\">"},
      {2, "    <Cell>"},  {1000, "    <Cell>"},
      // A negative index other than -1 must not name a style that does not exist ("s15").
      {-5, "    <Cell>"},  {-20, "    <Cell>"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Index);
    auto workbook = NewWorkbook(1, 1, 1);
    workbook->Styles()->SetCount(2);
    workbook->Sheets()->Sheet(0)->Cell(0, 0)->SetCellStyle(c.Index);
    EXPECT_EQ(exceltest::LineStarting(Document(*workbook), "    <Cell"), c.Expected);
  }
}

TEST(ExcelXmlWorksheet, FormulaWithoutValueStillHasData) {
  auto workbook = NewWorkbook(1, 2, 1);
  TKCell& cell = *workbook->Sheets()->Sheet(0)->Cell(0, 0);
  // The cell has a formula but no value. Its Data element is still written, empty and carrying the
  // cell's type.
  cell.SetFormula("=SUM(R[1]C:R[5]C)");
  cell.SetCellType(KCNumber);
  EXPECT_EQ(Block(Document(*workbook), "   <Row", "   </Row>"),
            "   <Row ss:Index=\"1\">\n"
            "    <Cell ss:Formula=\"=SUM(R[1]C:R[5]C)\">\n"
            "     <ss:Data ss:Type=\"Number\"></ss:Data>\n"
            "    </Cell>\n"
            "    <Cell>\n"
            "    </Cell>\n"
            "   </Row>");
}

TEST(ExcelXmlWorksheet, CellTypesAndRichData) {
  struct TCase {
    const char* Name;
    TKCellType Type;
    std::string Data;
    std::string Expected;
  };
  // Number, DateTime, Boolean and Error values are written as given under their type name. The
  // ampersand in Tom & Jerry is escaped, while the references in the Reference case stay as
  // written. CR LF and LF each become one &#10;.
  const TCase cases[] = {
      {"Number", KCNumber, "-1.5E-7", "<ss:Data ss:Type=\"Number\">-1.5E-7</ss:Data>"},
      {"DateTime", KCDateTime, "2012-03-04T05:06:07", "<ss:Data ss:Type=\"DateTime\">2012-03-04T05:06:07</ss:Data>"},
      {"Boolean", KCBoolean, "1", "<ss:Data ss:Type=\"Boolean\">1</ss:Data>"},
      {"Error", KCError, "#N/A", "<ss:Data ss:Type=\"Error\">#N/A</ss:Data>"},
      {"AmpersandSpace", KCString, "Tom & Jerry", "<ss:Data ss:Type=\"String\">Tom &amp; Jerry</ss:Data>"},
      {"Reference", KCString, "&#65;&lt;", "<ss:Data ss:Type=\"String\">&#65;&lt;</ss:Data>"},
      {"LineBreaks", KCString, "a\r\nb\nc", "<ss:Data ss:Type=\"String\">a&#10;b&#10;c</ss:Data>"},
      {"BadTag", KCString, "a<b>c", "<ss:Data ss:Type=\"String\">a&lt;b&gt;c</ss:Data>"},
      {"Markup", KCString, "x<B>y</B>z",
       "<ss:Data ss:Type=\"String\" xmlns=\"http://www.w3.org/TR/REC-html40\">x<B>y</B>z</ss:Data>"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    auto workbook = NewWorkbook(1, 1, 1);
    TKCell& cell = *workbook->Sheets()->Sheet(0)->Cell(0, 0);
    cell.SetData(c.Data);
    cell.SetCellType(c.Type);
    const std::string document = Document(*workbook);
    // LineStarting picks the Data line of the only cell.
    EXPECT_EQ(exceltest::LineStarting(document, "     <ss:Data"), "     " + c.Expected);
    // Parsing checks that kept references and kept markup still give a well-formed document.
    ExpectWellFormed(document);
  }
}

TEST(ExcelXmlWorksheet, Comments) {
  struct TCase {
    const char* Name;
    std::function<void(TKCell&)> Set;
    std::string Expected;  // the lines of the cell in column 0 (of 2)
  };
  const TCase cases[] = {
      {"HiddenCommentNotWritten",
       [](TKCell& C) {
         // Without SetShowComment, the comment, author and always-show flag write nothing. The
         // cell is then empty and skipped.
         C.SetComment("secret");
         C.SetCommentAuthor("me");
         C.SetAlwaysShowComment(true);
       },
       ""},
      {"EmptyComment", [](TKCell& C) { C.SetShowComment(true); },
       "    <Cell>\n"
       "     <Comment>\n"
       "      <ss:Data></ss:Data>\n"
       "     </Comment>\n"
       "    </Cell>"},
      {"AuthorShownAlwaysWithValue",
       [](TKCell& C) {
         C.SetData("v");
         C.SetShowComment(true);
         C.SetCommentAuthor("A & B");
         // Author and ShowAlways go on the Comment element, which follows the cell's own Data. In
         // the text, the line break becomes &#10; and > is escaped.
         C.SetAlwaysShowComment(true);
         C.SetComment("Line 1\nLine 2 > 1");
       },
       "    <Cell>\n"
       "     <ss:Data ss:Type=\"String\">v</ss:Data>\n"
       "     <Comment ss:Author=\"A &amp; B\" ss:ShowAlways=\"1\">\n"
       "      <ss:Data>Line 1&#10;Line 2 &gt; 1</ss:Data>\n"
       "     </Comment>\n"
       "    </Cell>"},
      {"RichComment",
       [](TKCell& C) {
         // Balanced tags keep the comment as markup, and its Data element gets the HTML namespace.
         C.SetShowComment(true);
         C.SetComment("<B>Note:</B> see <I>here</I>");
       },
       "    <Cell>\n"
       "     <Comment>\n"
       "      <ss:Data xmlns=\"http://www.w3.org/TR/REC-html40\"><B>Note:</B> see <I>here</I></ss:Data>\n"
       "     </Comment>\n"
       "    </Cell>"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    auto workbook = NewWorkbook(1, 2, 1);
    // Column 0 of two. Column 1 is the last column and is always written.
    c.Set(*workbook->Sheets()->Sheet(0)->Cell(0, 0));
    const std::string document = Document(*workbook);
    const std::string row = Block(document, "   <Row", "   </Row>");
    // When the case writes no cell for column 0, the last cell must name Index 2. Otherwise it
    // follows directly and names none.
    const std::string lastCell = "    <Cell" + std::string(c.Expected.empty() ? " ss:Index=\"2\"" : "") +
                                 ">\n    </Cell>";
    EXPECT_EQ(row, "   <Row ss:Index=\"1\">\n" + (c.Expected.empty() ? "" : c.Expected + "\n") + lastCell +
                       "\n   </Row>");
    ExpectWellFormed(document);
  }
}

// A merged area from (0, 0) to (2, 1) in a sheet of 5 columns, with and without a value in column 3.
TEST(ExcelXmlWorksheet, MergedAreaCoversItsCells) {
  for (const bool column3 : {false, true}) {
    SCOPED_TRACE(column3);
    auto workbook = NewWorkbook(1, 5, 2);
    TKSheet& sheet = *workbook->Sheets()->Sheet(0);
    // 0 is the success result here. The area covers columns 0 to 2 of rows 0 and 1.
    ASSERT_EQ(sheet.MergeCells()->AddAreaXY(0, 0, 2, 1), 0);
    // Values inside the area, apart from its corner, are not written.
    sheet.Cell(1, 0)->SetData("hidden");
    sheet.Cell(0, 1)->SetData("hidden");
    if (column3) {
      sheet.Cell(3, 0)->SetData("a");
      sheet.Cell(3, 1)->SetData("b");
    }
    // With column 3 empty, it is skipped and the last column names Index 5. With a value, column 3
    // names Index 4 because it follows the area, and the last column then follows it directly.
    const std::string rest0 = column3 ? "    <Cell ss:Index=\"4\">\n"
                                        "     <ss:Data ss:Type=\"String\">a</ss:Data>\n"
                                        "    </Cell>\n"
                                        "    <Cell>\n"
                                        "    </Cell>\n"
                                      : "    <Cell ss:Index=\"5\">\n"
                                        "    </Cell>\n";
    const std::string rest1 = column3 ? "    <Cell ss:Index=\"4\">\n"
                                        "     <ss:Data ss:Type=\"String\">b</ss:Data>\n"
                                        "    </Cell>\n"
                                        "    <Cell>\n"
                                        "    </Cell>\n"
                                      : "    <Cell ss:Index=\"5\">\n"
                                        "    </Cell>\n";
    // Only the corner appears, as a self-closing cell with MergeAcross 2 and MergeDown 1. The
    // second row carries no trace of the area.
    EXPECT_EQ(TableOf(Document(*workbook)),
              "  <Table ss:ExpandedColumnCount=\"5\" ss:ExpandedRowCount=\"2\" x:FullRows=\"1\" x:FullColumns=\"1\">\n"
              "   <Row ss:Index=\"1\">\n"
              "    <Cell ss:MergeAcross=\"2\" ss:MergeDown=\"1\"/>\n" +
                  rest0 +
                  "   </Row>\n"
                  "   <Row ss:Index=\"2\">\n" +
                  rest1 +
                  "   </Row>\n"
                  "  </Table>");
  }
}

TEST(ExcelXmlWorksheet, MergedAreasAcrossTheLastColumnAndInTheMiddle) {
  auto workbook = NewWorkbook(1, 4, 3);
  TKSheet& sheet = *workbook->Sheets()->Sheet(0);
  // Row 0: a two-row area over the last two columns, after a gap; row 2: a one-row area in the
  // middle holding a value, with an index after it.
  ASSERT_EQ(sheet.MergeCells()->AddAreaXY(2, 0, 3, 1), 0);
  ASSERT_EQ(sheet.MergeCells()->AddAreaXY(1, 2, 2, 2), 0);
  sheet.Cell(1, 2)->SetData("m");
  sheet.Cell(0, 1)->SetData("z");
  // In the third row the area holds m, so its cell gets Data instead of closing itself. The last
  // column, after a two-column area, names Index 4 even though it is the next column.
  EXPECT_EQ(TableOf(Document(*workbook)),
            "  <Table ss:ExpandedColumnCount=\"4\" ss:ExpandedRowCount=\"3\" x:FullRows=\"1\" x:FullColumns=\"1\">\n"
            "   <Row ss:Index=\"1\">\n"
            "    <Cell ss:Index=\"3\" ss:MergeAcross=\"1\" ss:MergeDown=\"1\"/>\n"
            "   </Row>\n"
            "   <Row ss:Index=\"2\">\n"
            "    <Cell>\n"
            "     <ss:Data ss:Type=\"String\">z</ss:Data>\n"
            "    </Cell>\n"
            "   </Row>\n"
            "   <Row ss:Index=\"3\">\n"
            "    <Cell ss:Index=\"2\" ss:MergeAcross=\"1\">\n"
            "     <ss:Data ss:Type=\"String\">m</ss:Data>\n"
            "    </Cell>\n"
            "    <Cell ss:Index=\"4\">\n"
            "    </Cell>\n"
            "   </Row>\n"
            "  </Table>");
}

// Areas left beyond a shrunk grid still hide the cells they cover inside it.
TEST(ExcelXmlWorksheet, MergedAreasReachingBeyondTheGrid) {
  auto workbook = NewWorkbook(1, 3, 3);
  TKSheet& sheet = *workbook->Sheets()->Sheet(0);
  ASSERT_EQ(sheet.MergeCells()->AddAreaXY(0, 1, 4, 1), 0);  // grows the sheet to 5 columns
  ASSERT_EQ(sheet.MergeCells()->AddAreaXY(1, 2, 1, 6), 0);  // grows it to 7 rows
  // Shrinking the grid keeps both areas, which now reach past the 3 columns and 3 rows.
  sheet.SetColCount(3);
  sheet.SetRowCount(3);
  // The spans stay 4 even though they run past the expanded counts. In the row with Index 2 the
  // area covers every remaining column, so no last cell follows. After the one-column area in the
  // third row, the last column follows without an index.
  EXPECT_EQ(TableOf(Document(*workbook)),
            "  <Table ss:ExpandedColumnCount=\"3\" ss:ExpandedRowCount=\"3\" x:FullRows=\"1\" x:FullColumns=\"1\">\n"
            "   <Row ss:Index=\"1\">\n"
            "    <Cell ss:Index=\"3\">\n"
            "    </Cell>\n"
            "   </Row>\n"
            "   <Row ss:Index=\"2\">\n"
            "    <Cell ss:MergeAcross=\"4\"/>\n"
            "   </Row>\n"
            "   <Row ss:Index=\"3\">\n"
            "    <Cell ss:Index=\"2\" ss:MergeDown=\"4\"/>\n"
            "    <Cell>\n"
            "    </Cell>\n"
            "   </Row>\n"
            "  </Table>");
}

// ------------------------------------------------------------------------- worksheet options

TEST(ExcelXmlWorksheet, OptionsAreWrittenByDifference) {
  struct TCase {
    const char* Name;
    std::function<void(TKSheet&, TKSheetOptions&)> Set;
    std::string Expected;  // the lines between PageMargins and the end of WorksheetOptions
  };
  // The margins written for a sheet whose options are untouched.
  const std::string margins =
      "    <PageMargins x:Bottom=\"0.984251968503937\" x:Left=\"0.78740157480315\" x:Right=\"0.78740157480315\""
      " x:Top=\"0.984251968503937\"/>\n";
  // The Print element with the default paper size index 9.
  const std::string print =
      "   <Print>\n"
      "    <ValidPrinterInfo/>\n"
      "    <PaperSizeIndex>9</PaperSizeIndex>\n"
      "    <HorizontalResolution>600</HorizontalResolution>\n"
      "    <VerticalResolution>600</VerticalResolution>\n"
      "   </Print>\n";
  // A footer margin without footer data writes no Footer, and paper size 0 drops the whole Print
  // element.
  const TCase cases[] = {
      {"Defaults", [](TKSheet&, TKSheetOptions&) {}, margins + "   </PageSetup>\n" + print},
      {"Layout",
       [](TKSheet&, TKSheetOptions& O) {
         // Orientation, CenterHorizontal, CenterVertical and StartPageNumber share one Layout
         // element, in that order, written before PageMargins. Start page 0 differs from the
         // default and is written.
         O.SetStartPageNumber(0);
         O.SetCenterVertical(true);
         O.SetCenterHorizontal(true);
         O.SetPortraitOrientation(false);
       },
       "    <Layout x:Orientation=\"Landscape\" x:CenterHorizontal=\"1\" x:CenterVertical=\"1\""
       " x:StartPageNumber=\"0\"/>\n" +
           margins + "   </PageSetup>\n" + print},
      {"MarginsAndHeaderFooter",
       [](TKSheet&, TKSheetOptions& O) {
         // Each margin is written as the set value divided by 25.4: 10 gives 0.393700787401575,
         // 254 gives 10, 65535 gives 2580.118110236220673 and 0 stays 0. The header margin 10
         // comes out to hundredths, as 0.39.
         O.SetMarginBottom(10);
         O.SetMarginLeft(0);
         O.SetMarginRight(254);
         O.SetMarginTop(65535);
         // Ampersands and quotes in header data are escaped in the Data attribute. Header writes
         // Margin before Data, and Footer has no Margin because none was set.
         O.SetHeaderData("&L\"Page\" &P");
         O.SetHeaderMargin(10);
         O.SetFooterData("&CFooter");
       },
       "    <PageMargins x:Bottom=\"0.393700787401575\" x:Left=\"0\" x:Right=\"10\" x:Top=\"2580.118110236220673\"/>\n"
       "    <Header x:Margin=\"0.39\" x:Data=\"&amp;L&quot;Page&quot; &amp;P\"/>\n"
       "    <Footer x:Data=\"&amp;CFooter\"/>\n"
       "   </PageSetup>\n" +
           print},
      {"FooterMarginWithoutData", [](TKSheet&, TKSheetOptions& O) { O.SetFooterMargin(5); },
       margins + "   </PageSetup>\n" + print},
      {"NoPaperSize", [](TKSheet&, TKSheetOptions& O) { O.SetPaperSize(0); }, margins + "   </PageSetup>\n"},
      {"SelectedActiveCellTabColour",
       [](TKSheet& S, TKSheetOptions& O) {
         // Selection adds an empty Selected element after Print. The active cell goes into a Pane
         // numbered 3, with ActiveRow before ActiveCol, and TabColorIndex comes last.
         S.SetSelected(true);
         O.SetActiveRow(7);
         O.SetActiveCol(2);
         O.SetPaperSize(8);
         S.SetTabColor(255);
       },
       margins +
           "   </PageSetup>\n"
           "   <Print>\n"
           "    <ValidPrinterInfo/>\n"
           "    <PaperSizeIndex>8</PaperSizeIndex>\n"
           "    <HorizontalResolution>600</HorizontalResolution>\n"
           "    <VerticalResolution>600</VerticalResolution>\n"
           "   </Print>\n"
           "   <Selected/>\n"
           "   <Panes>\n"
           "    <Pane>\n"
           "     <Number>3</Number>\n"
           "     <ActiveRow>7</ActiveRow>\n"
           "     <ActiveCol>2</ActiveCol>\n"
           "    </Pane>\n"
           "   </Panes>\n"
           "   <TabColorIndex>255</TabColorIndex>\n"},
      {"OnlyActiveColumnSystemTabColour",
       [](TKSheet& S, TKSheetOptions& O) {
         // With only the column set, ActiveRow is left out of the Pane. clBtnFace is written as
         // the plain integer the constant holds.
         O.SetActiveCol(1);
         S.SetTabColor(clBtnFace);
       },
       margins + "   </PageSetup>\n" + print +
           "   <Panes>\n"
           "    <Pane>\n"
           "     <Number>3</Number>\n"
           "     <ActiveCol>1</ActiveCol>\n"
           "    </Pane>\n"
           "   </Panes>\n"
           "   <TabColorIndex>-2147483633</TabColorIndex>\n"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    auto workbook = NewWorkbook(1);
    TKSheet& sheet = *workbook->Sheets()->Sheet(0);
    c.Set(sheet, *sheet.SheetOptions());
    const std::string document = Document(*workbook);
    // WorksheetOptionsOf returns the element's lines, opening to closing tag, joined with LF.
    EXPECT_EQ(WorksheetOptionsOf(document),
              "  <WorksheetOptions xmlns=\"urn:schemas-microsoft-com:office:excel\">\n"
              "   <PageSetup>\n" +
                  c.Expected + "  </WorksheetOptions>");
    ExpectWellFormed(document);
  }
}

TEST(ExcelXmlWorksheet, PageBreaksSkipTheFirstColumnAndRow) {
  struct TCase {
    const char* Name;
    std::vector<int> Cols;
    std::vector<int> Rows;
    std::string Expected;
  };
  // Breaks at column 0 and row 0 write nothing, not even the PageBreaks element. Column breaks
  // come before row breaks, and each break names the index it was set on.
  const TCase cases[] = {
      {"None", {}, {}, ""},
      {"FirstOnly", {0}, {0}, ""},
      {"Rows", {}, {0, 3, 5},
       "  <PageBreaks xmlns=\"urn:schemas-microsoft-com:office:excel\">\n"
       "   <RowBreaks>\n"
       "    <RowBreak>\n     <Row>3</Row>\n    </RowBreak>\n"
       "    <RowBreak>\n     <Row>5</Row>\n    </RowBreak>\n"
       "   </RowBreaks>\n"
       "  </PageBreaks>"},
      {"ColumnsThenRows", {2}, {1},
       "  <PageBreaks xmlns=\"urn:schemas-microsoft-com:office:excel\">\n"
       "   <ColBreaks>\n"
       "    <ColBreak>\n     <Column>2</Column>\n    </ColBreak>\n"
       "   </ColBreaks>\n"
       "   <RowBreaks>\n"
       "    <RowBreak>\n     <Row>1</Row>\n    </RowBreak>\n"
       "   </RowBreaks>\n"
       "  </PageBreaks>"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // 3 columns and 6 rows, so every index the cases use exists.
    auto workbook = NewWorkbook(1, 3, 6);
    TKSheet& sheet = *workbook->Sheets()->Sheet(0);
    for (int col : c.Cols) sheet.Columns(col)->SetPageBreak(true);
    for (int row : c.Rows) sheet.Rows(row)->SetPageBreak(true);
    const std::string document = Document(*workbook);
    // When present, PageBreaks sits between WorksheetOptions and the end of the Worksheet.
    const std::string tail = Block(document, "  </WorksheetOptions>", " </Worksheet>");
    EXPECT_EQ(tail, "  </WorksheetOptions>\n" + (c.Expected.empty() ? "" : c.Expected + "\n") + " </Worksheet>");
    ExpectWellFormed(document);
  }
}

// ------------------------------------------------------------------------------ selection

TEST(ExcelXmlSelection, SheetsNamesAndNothingSelected) {
  struct TCase {
    const char* Name;
    TKESaveIntArray Numbers;
    TKESaveStrArray Names;
    int Result;
    std::vector<std::string> Worksheets;
  };
  // Numbers are sheet indices written in the given order, duplicates included, and indices outside
  // the sheets (7, -1) are skipped. Titles that clash ignoring case get a (1) suffix, and a blank
  // title falls back to list. With no valid number left, the result is 2 and nothing is written.
  const TCase cases[] = {
      {"AllSheetsClashingTitles", {}, {}, 0, {"Data", "data(1)", "list"}},
      {"ChosenAndRepeated", {2, 0, 7, -1, 2}, {}, 0, {"list", "Data", "list(1)"}},
      {"GivenNames", {1}, {"Given & <named>"}, 0, {"Given &amp; &lt;named&gt;"}},
      {"OnlyInvalidNumbers", {3, -1}, {}, 2, {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    auto workbook = NewWorkbook(3, 1, 1);
    workbook->Sheets()->Sheet(0)->SetTitle("Data");
    workbook->Sheets()->Sheet(1)->SetTitle("data");
    workbook->Sheets()->Sheet(2)->SetTitle("  ");
    // A second column for sheet 1, so its table differs from the others.
    workbook->Sheets()->Sheet(1)->SetColCount(2);
    const exceltest::TWritten written = Write(*workbook, c.Numbers, c.Names);
    EXPECT_EQ(written.Result, c.Result);
    std::vector<std::string> names;
    for (const std::string& line : exceltest::Lines(written.Text)) {
      const std::string start = " <Worksheet ss:Name=\"";
      // Strips the prefix and the trailing quote and > from each Worksheet line, leaving the
      // escaped name.
      if (line.rfind(start, 0) == 0) names.push_back(line.substr(start.size(), line.size() - start.size() - 2));
    }
    EXPECT_EQ(names, c.Worksheets);
    if (c.Result == 2) {
      EXPECT_EQ(written.Text, "");
    }
    if (c.Result == 0) {
      ExpectWellFormed(written.Text);
    }
  }
}

// The same sheet written twice keeps its own contents in both worksheets.
TEST(ExcelXmlSelection, EachWorksheetHasItsOwnTable) {
  auto workbook = NewWorkbook(2, 1, 1);
  workbook->Sheets()->Sheet(0)->Cell(0, 0)->SetData("first");
  workbook->Sheets()->Sheet(1)->SetColCount(2);
  workbook->Sheets()->Sheet(1)->Cell(1, 0)->SetData("second");
  // Sheet 1 is written first and sheet 0 second, so the XPath positions [1] and [2] are reversed
  // against the model indices.
  const std::string document = Write(*workbook, {1, 0}).Text;
  std::string errors;
  exceltest::TXmlDoc doc = exceltest::ParseXml(document, errors);
  ASSERT_TRUE(doc) << errors;
  EXPECT_EQ(exceltest::CountNodes(doc.get(), "count(/ss:Workbook/ss:Worksheet)"), 2);
  EXPECT_EQ(exceltest::CountNodes(doc.get(), "/ss:Workbook/ss:Worksheet[1]/ss:Table/ss:Row/ss:Cell[1]"
                                             "[@ss:Index='2']/ss:Data[.='second']"),
            1);
  EXPECT_EQ(exceltest::CountNodes(doc.get(), "/ss:Workbook/ss:Worksheet[2]/ss:Table/ss:Row/ss:Cell/ss:Data"
                                             "[.='first']"),
            1);
}

// --------------------------------------------------------------------------- well-formedness

// A workbook that uses every feature at once parses, and its elements lie in the format's
// namespaces where a reader looks for them.
TEST(ExcelXmlDocument, EverythingTogetherParsesInTheRightNamespaces) {
  auto workbook = NewWorkbook(2, 4, 4);
  workbook->Styles()->SetCount(2);
  workbook->Styles()->Items(1)->Font()->SetStyle(fsBold);
  TKSheet& sheet = *workbook->Sheets()->Sheet(0);
  sheet.SetTitle("Sheet <1> & \"quoted\"");
  sheet.MergeCells()->AddAreaXY(0, 0, 1, 1);
  sheet.Cell(0, 0)->SetData("<I>merged</I>");
  sheet.Cell(2, 0)->SetFormula("=\"a\"&R1C1");
  sheet.Cell(3, 2)->SetHRef("https://example.com/?q=a&b");
  sheet.Cell(3, 2)->SetData("link");
  sheet.Cell(2, 3)->SetShowComment(true);
  sheet.Cell(2, 3)->SetComment("<B>bold</B> & plain");
  sheet.Columns(1)->SetPageBreak(true);
  sheet.Rows(2)->SetPageBreak(true);
  sheet.SheetOptions()->SetHeaderData("\"&<>");
  const std::string document = Document(*workbook);
  std::string errors;
  exceltest::TXmlDoc doc = exceltest::ParseXml(document, errors);
  ASSERT_TRUE(doc) << errors;
  // Each path names the namespace prefix under which the element must be found, for instance
  // DocumentProperties under o and page setup under x.
  EXPECT_EQ(exceltest::CountNodes(doc.get(), "/ss:Workbook/o:DocumentProperties/o:Author"), 1);
  EXPECT_EQ(exceltest::CountNodes(doc.get(), "/ss:Workbook/x:ExcelWorkbook/x:WindowHeight"), 1);
  // The default style plus two list styles.
  EXPECT_EQ(exceltest::CountNodes(doc.get(), "/ss:Workbook/ss:Styles/ss:Style"), 3);
  EXPECT_EQ(exceltest::CountNodes(doc.get(), "//ss:Worksheet[@ss:Name='Sheet <1> & \"quoted\"']"), 1);
  EXPECT_EQ(exceltest::CountNodes(doc.get(), "//ss:Cell[@ss:MergeAcross='1'][@ss:MergeDown='1']/ss:Data/html:I"),
            1);
  EXPECT_EQ(exceltest::CountNodes(doc.get(), "//ss:Cell[@ss:Formula='=\"a\"&R1C1']"), 1);
  EXPECT_EQ(exceltest::CountNodes(doc.get(), "//ss:Cell[@ss:HRef='https://example.com/?q=a&b']"), 1);
  EXPECT_EQ(exceltest::CountNodes(doc.get(), "//ss:Comment/ss:Data/html:B[.='bold']"), 1);
  EXPECT_EQ(exceltest::CountNodes(doc.get(), "//x:WorksheetOptions/x:PageSetup/x:Header[@x:Data='\"&<>']"), 1);
  EXPECT_EQ(exceltest::CountNodes(doc.get(), "//x:PageBreaks/x:ColBreaks/x:ColBreak/x:Column[.='1']"), 1);
  EXPECT_EQ(exceltest::CountNodes(doc.get(), "//x:PageBreaks/x:RowBreaks/x:RowBreak/x:Row[.='2']"), 1);
}

// One character a document cannot hold, in any text the writer writes, used to make the whole
// document unreadable. Each becomes U+FFFD; everything around it stays as it was.
TEST(ExcelXmlDocument, CharactersADocumentCannotHoldBecomeReplacementCharacters) {
  const std::string r = writertest::kReplacement;
  auto workbook = writertest::UnsafeTextWorkbook("=\"q\x05\"");
  const std::string document = Document(*workbook);
  // The raw output must pass the character check before the parser even sees it.
  EXPECT_TRUE(IsXmlSafeText(document));
  std::string errors;
  exceltest::TXmlDoc doc = exceltest::ParseXml(document, errors);
  ASSERT_TRUE(doc) << errors;
  const std::string paths[] = {
      "/ss:Workbook/o:DocumentProperties[o:Author='Me" + r + "'][o:LastAuthor='You" + r + "'][o:Company='Co" + r +
          "'][o:Version='1" + r + "']",
      "//ss:Style[@ss:ID='s20']/ss:Font[@ss:FontName='Font" + r + "']",
      "//ss:Style[@ss:ID='s20']/ss:NumberFormat[@ss:Format='0.0" + r + "']",
      "//ss:Worksheet[@ss:Name='Bad" + r + "Sheet']",
      "//ss:Row[@ss:Index='1']/ss:Cell/ss:Data[.='A" + r + "B']",
      "//ss:Row[@ss:Index='2']/ss:Cell/ss:Data[.='Fl" + r + "g']",
      "//ss:Row[@ss:Index='3']/ss:Cell/ss:Data/html:B[.='x" + r + "']",
      "//ss:Cell[@ss:HRef='http://e.org/" + r + "'][@x:HRefScreenTip='tip" + r + "']/ss:Data[.='link" + r + "']",
      "//ss:Cell/ss:Comment[@ss:Author='Ann" + r + "']/ss:Data[.='note" + r + "']",
      "//ss:Cell[@ss:Formula='=\"q" + r + "\"']",
      "//ss:Row[@ss:Index='7']/ss:Cell/ss:Data[@ss:Type='Number'][.='1" + r + "']",
      "//x:PageSetup/x:Header[@x:Data='Head" + r + "']",
      "//x:PageSetup/x:Footer[@x:Data='Foot" + r + "']",
  };
  // Each path must match exactly once, so any text whose replacement character went missing, or
  // whose neighbouring characters changed, fails here.
  for (const std::string& path : paths) EXPECT_EQ(exceltest::CountNodes(doc.get(), path.c_str()), 1) << path;
}

// ---------------------------------------------------------------------------- stream errors

// A stream that fails once Limit bytes have been written.
class TFailingStream : public TStream {
 public:
  explicit TFailingStream(int64_t Limit) : FLimit(Limit) {}
  int64_t Read(void*, int64_t) override { return 0; }
  // Throws before counting when this write would pass the limit, so the count never exceeds the
  // limit and a refused write adds nothing.
  void Write(const void*, int64_t Count) override {
    if (FWritten + Count > FLimit) throw EWriteError("disk full");
    FWritten += Count;
  }
  // Reports the bytes written so far as the position, whatever the seek arguments.
  int64_t Seek(int64_t, TSeekOrigin) override { return FWritten; }

 private:
  int64_t FLimit;
  int64_t FWritten = 0;
};

TEST(ExcelXmlErrors, StreamAndConverterErrorsPropagate) {
  // 2000 rows of values make the document far larger than the 10000-byte limit, so writing must
  // reach the failing write.
  auto workbook = NewWorkbook(1, 10, 2000);
  for (int r = 0; r < 2000; ++r) workbook->Sheets()->Sheet(0)->Cell(0, r)->SetData("value");
  TFailingStream stream(10000);
  // The stream's EWriteError reaches the caller as the same exception, not as a result code.
  EXPECT_THROW(WriteExcelXml(*workbook, stream, {}, {}, {}, "UTF-8", ""), EWriteError);

  TMemoryStream memory;
  int calls = 0;
  // Passes text through unchanged until the 500th call, then throws.
  const TKTextConverter failing = [&calls](const std::string& Text) {
    if (++calls == 500) throw std::runtime_error("cannot convert");
    return Text;
  };
  // An exception from the converter also propagates unchanged.
  EXPECT_THROW(WriteExcelXml(*workbook, memory, {}, {}, failing, "UTF-8", ""), std::runtime_error);
}

// ------------------------------------------------------------------------------- file entry

class ExcelXmlFile : public testing::Test {
 protected:
  void SetUp() override {
    // A folder for each test, named after the test, under the build's binary directory. It is
    // cleared first so left-overs from an earlier run cannot show, and removed again in TearDown.
    FDir = fs::path(VENTOREL_BINARY_DIR) / "test-output" /
           ("excelxml-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(FDir);
    fs::create_directories(FDir);
  }
  void TearDown() override { fs::remove_all(FDir); }

  // The names of the files in the folder, so that a left-over temporary file shows.
  std::vector<std::string> Files() const { return testsupport::ListFolder(FDir); }
  // Saves through the file entry with UTF-8 and no BOM, leaving the sheet names empty.
  int Save(TTABULON& Workbook, const fs::path& Path, const TKESaveIntArray& Numbers = {},
           const TKTextConverter& Converter = {}) {
    return SaveWorkbookAsExcelXml(Workbook, Path.string(), Numbers, {}, Converter, "UTF-8", "");
  }

  fs::path FDir;
};

TEST_F(ExcelXmlFile, WritesTheSameBytesAsTheStreamEntry) {
  auto workbook = NewWorkbook(1, 3, 3);
  workbook->Sheets()->Sheet(0)->Cell(1, 1)->SetData("x");
  const fs::path target = FDir / "out.xml";
  // An existing file with other contents, which must be replaced in full.
  WriteBytes(target, "old contents");
  EXPECT_EQ(Save(*workbook, target), 0);
  // The file holds the same bytes as the stream entry produces, and the folder holds only the
  // target, so no temporary file remains.
  EXPECT_EQ(ReadBytes(target), Document(*workbook));
  EXPECT_EQ(Files(), std::vector<std::string>{"out.xml"});
}

TEST_F(ExcelXmlFile, NothingSelectedLeavesAnEmptyFile) {
  auto workbook = NewWorkbook(1);
  for (const bool existed : {false, true}) {
    SCOPED_TRACE(existed);
    const fs::path target = FDir / (existed ? "old.xml" : "new.xml");
    if (existed) WriteBytes(target, "old contents");
    // Selecting only sheet 5, which the one-sheet workbook lacks, gives 2 and leaves an empty
    // file, whether or not the target existed before.
    EXPECT_EQ(Save(*workbook, target, {5}), 2);
    ASSERT_TRUE(fs::exists(target));
    EXPECT_EQ(fs::file_size(target), 0u);
  }
  auto empty = NewWorkbook(0);
  // A workbook with no sheets also gives 2 and an empty file.
  EXPECT_EQ(Save(*empty, FDir / "none.xml"), 2);
  EXPECT_EQ(fs::file_size(FDir / "none.xml"), 0u);
  EXPECT_EQ(Files(), (std::vector<std::string>{"new.xml", "none.xml", "old.xml"}));
}

TEST_F(ExcelXmlFile, UncreatableFileGivesOneAndChangesNothing) {
  auto workbook = NewWorkbook(1);
  // A missing parent folder gives 1 and is not created.
  EXPECT_EQ(Save(*workbook, FDir / "missing" / "out.xml"), 1);
  EXPECT_FALSE(fs::exists(FDir / "missing"));
  fs::create_directories(FDir / "folder.xml");
  // A target path that is an existing folder gives 1, and the folder stays as it was.
  EXPECT_EQ(Save(*workbook, FDir / "folder.xml"), 1);
  EXPECT_TRUE(fs::is_directory(FDir / "folder.xml"));
  // Nothing else was created, temporary files included.
  EXPECT_EQ(Files(), std::vector<std::string>{"folder.xml"});
}

// A save that fails half-way leaves the file it would have replaced exactly as it was, and no
// temporary file behind.
TEST_F(ExcelXmlFile, FailedSaveKeepsTheOldFile) {
  // 3000 rows give the converter more than 20000 pieces, so the failure comes part-way through the
  // document.
  auto workbook = NewWorkbook(1, 5, 3000);
  for (int r = 0; r < 3000; ++r) workbook->Sheets()->Sheet(0)->Cell(0, r)->SetData("row " + std::to_string(r));
  const fs::path target = FDir / "report.xml";
  WriteBytes(target, "the previous report");
  int calls = 0;
  const TKTextConverter failing = [&calls](const std::string& Text) {
    if (++calls == 20000) throw std::runtime_error("cannot convert");
    return Text;
  };
  EXPECT_THROW(Save(*workbook, target, {}, failing), std::runtime_error);
  // Shows that the exception came from the 20000th converter call and not from an earlier step.
  EXPECT_GT(calls, 20000 - 1);
  // The old file keeps its exact contents, and no temporary file is left.
  EXPECT_EQ(ReadBytes(target), "the previous report");
  EXPECT_EQ(Files(), std::vector<std::string>{"report.xml"});

  // Without an old file, nothing is left at all.
  calls = 0;
  // Without an old file, the failed save creates no file at all.
  EXPECT_THROW(Save(*workbook, FDir / "fresh.xml", {}, failing), std::runtime_error);
  EXPECT_EQ(Files(), std::vector<std::string>{"report.xml"});
}

}  // namespace
