// content.xml: the document frame byte for byte, the automatic column, row and cell styles with
// their numbering and sharing, the tables with merged areas, values, formulas, comments, links
// and paragraphs.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "tabulon/ods/odscontent.h"
#include "tabulon/tabulon.h"
#include "tests/tabulon/ods_testutil.h"

using namespace odstest;

namespace {

// Root start tag of the expected document. The byte-for-byte test joins it to the other pieces
// with CRLF breaks, so any change to a namespace, to the attribute order or to office:version must
// be made here as well.
const char* const kContentRoot =
    "<office:document-content"
    " xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\""
    " xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\""
    " xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\""
    " xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\""
    " xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\""
    " xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\""
    " xmlns:xlink=\"http://www.w3.org/1999/xlink\""
    " xmlns:dc=\"http://purl.org/dc/elements/1.1/\""
    " xmlns:meta=\"urn:oasis:names:tc:opendocument:xmlns:meta:1.0\""
    " xmlns:number=\"urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0\""
    " xmlns:presentation=\"urn:oasis:names:tc:opendocument:xmlns:presentation:1.0\""
    " xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\""
    " xmlns:chart=\"urn:oasis:names:tc:opendocument:xmlns:chart:1.0\""
    " xmlns:dr3d=\"urn:oasis:names:tc:opendocument:xmlns:dr3d:1.0\""
    " xmlns:math=\"http://www.w3.org/1998/Math/MathML\""
    " xmlns:form=\"urn:oasis:names:tc:opendocument:xmlns:form:1.0\""
    " xmlns:script=\"urn:oasis:names:tc:opendocument:xmlns:script:1.0\""
    " xmlns:ooo=\"http://openoffice.org/2004/office\""
    " xmlns:ooow=\"http://openoffice.org/2004/writer\""
    " xmlns:oooc=\"http://openoffice.org/2004/calc\""
    " xmlns:dom=\"http://www.w3.org/2001/xml-events\""
    " xmlns:xforms=\"http://www.w3.org/2002/xforms\""
    " xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\""
    " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\""
    " xmlns:rpt=\"http://openoffice.org/2005/report\""
    " xmlns:of=\"urn:oasis:names:tc:opendocument:xmlns:of:1.2\""
    " xmlns:xhtml=\"http://www.w3.org/1999/xhtml\""
    " xmlns:grddl=\"http://www.w3.org/2003/g/data-view#\""
    " xmlns:tableooo=\"http://openoffice.org/2009/table\""
    " xmlns:field=\"urn:openoffice:names:experimental:ooo-ms-interop:xmlns:field:1.0\""
    " xmlns:formx=\"urn:openoffice:names:experimental:ooxml-odf-interop:xmlns:form:1.0\""
    " xmlns:css3t=\"http://www.w3.org/TR/css3-text/\""
    " office:version=\"1.2\">";

// Font face block expected between office:scripts and the automatic styles. Each inner line ends
// in CRLF, but the string itself has no final break because the test appends "\r\n" after it.
const char* const kFontFaceDecls =
    " <office:font-face-decls>\r\n"
    "  <style:font-face style:name=\"Arial\" svg:font-family=\"Arial\" style:font-family-generic=\"swiss\""
    " style:font-pitch=\"variable\"/>\r\n"
    "  <style:font-face style:name=\"Mangal\" svg:font-family=\"Mangal\" style:font-family-generic=\"system\""
    " style:font-pitch=\"variable\"/>\r\n"
    "  <style:font-face style:name=\"Tahoma\" svg:font-family=\"Tahoma\" style:font-family-generic=\"system\""
    " style:font-pitch=\"variable\"/>\r\n"
    " </office:font-face-decls>";

// The automatic style block of a document.
std::string AutomaticStyles(const std::string& Content) {
  // The column-style comparison below shows the form this gives: it starts with the block's own
  // start tag, each line has no indentation and lines are split by LF, so expectations can be
  // plain strings.
  return Trimmed(Between(Content, "<office:automatic-styles>", "</office:automatic-styles>"));
}

// The three property elements of automatic cell style "ce<Index>".
std::string CellStyleProperties(const std::string& Content, int Index) {
  // The closing quote after the index keeps a search for "ce1" from matching "ce10" or "ce12".
  const std::string block =
      Between(Content, "<style:style style:name=\"ce" + std::to_string(Index) + "\"", "</style:style>");
  const std::vector<std::string> lines = Lines(block);
  std::string inner;
  // The first and last lines of the block are skipped, so only the property lines between them are
  // kept. Writing the test as i + 1 < size avoids the unsigned underflow of size() - 1 on an empty
  // list, and fewer than three lines give an empty result.
  for (size_t i = 1; i + 1 < lines.size(); ++i) {
    if (!inner.empty()) inner += '\n';
    // An all-space line makes find_first_not_of return npos, and substr(npos) throws
    // std::out_of_range. Every kept line must therefore hold some text.
    inner += lines[i].substr(lines[i].find_first_not_of(' '));
  }
  return inner;
}

// The table:table-column elements of the document, trimmed.
std::vector<std::string> ColumnElements(const std::string& Content) {
  std::vector<std::string> columns;
  for (const std::string& line : Lines(Content)) {
    // The space after the element name keeps end tags and longer element names out, and substr(at)
    // drops the indentation. Only the first element on a line is taken. The style definitions use
    // style:table-column-properties and so never match.
    const size_t at = line.find("<table:table-column ");
    if (at != std::string::npos) columns.push_back(line.substr(at));
  }
  return columns;
}

// The table:table-row start tags of the document, trimmed.
std::vector<std::string> RowStartTags(const std::string& Content) {
  std::vector<std::string> rows;
  for (const std::string& line : Lines(Content)) {
    // As with columns, the trailing space skips end tags. A row start tag with no attributes,
    // written as "<table:table-row>", would not be collected.
    const size_t at = line.find("<table:table-row ");
    if (at != std::string::npos) rows.push_back(line.substr(at));
  }
  return rows;
}

TEST(OdsContentDocument, SmallestWorkbookIsWrittenByteForByte) {
  // One sheet with one column and one row. With no cell styles defined, the document gets exactly
  // one column style and one row style and no ce style.
  auto workbook = NewWorkbook(1, 1, 1);
  workbook->Sheets()->Sheet(0)->Cell(0, 0)->SetData("x");
  // Every line ends in CRLF. 1.693cm and 0.45cm are the default column width and row height that
  // the style tests below also meet. The cell has no style name but is still protected, because
  // the default style is protected; the protection test below clears it.
  const std::string expected = std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n") + kContentRoot + "\r\n" +
                               " <office:scripts/>\r\n" + kFontFaceDecls + "\r\n" +
                               Crlf({
                                   " <office:automatic-styles>",
                                   "  <style:style style:name=\"co0\" style:family=\"table-column\">",
                                   "   <style:table-column-properties fo:break-before=\"auto\" "
                                   "style:column-width=\"1.693cm\"/>",
                                   "  </style:style>",
                                   "  <style:style style:name=\"ro0\" style:family=\"table-row\">",
                                   "   <style:table-row-properties fo:break-before=\"auto\" style:row-height=\"0.45cm\" "
                                   "style:use-optimal-row-height=\"true\"/>",
                                   "  </style:style>",
                                   " </office:automatic-styles>",
                                   " <office:body>",
                                   "  <office:spreadsheet>",
                                   "   <table:table table:name=\"S\">",
                                   "    <table:table-column table:style-name=\"co0\" "
                                   "table:default-cell-style-name=\"Default\"/>",
                                   "    <table:table-row table:style-name=\"ro0\">",
                                   "     <table:table-cell table:protected=\"true\" office:value-type=\"string\">",
                                   "      <text:p>x</text:p>",
                                   "     </table:table-cell>",
                                   "    </table:table-row>",
                                   "   </table:table>",
                                   "  </office:spreadsheet>",
                                   " </office:body>",
                                   "</office:document-content>",
                                   "",
                               });
  // Content is compared whole, so whitespace, indentation and attribute order all count.
  EXPECT_EQ(Content(*workbook), expected);
}

TEST(OdsContentDocument, DeclarationBomAndConverter) {
  auto workbook = NewWorkbook(1, 1, 1);
  workbook->Sheets()->Sheet(0)->Cell(0, 0)->SetData("a");
  // The converter sees every piece but the byte-order mark.
  const TKTextConverter upper = [](const std::string& Text) {
    std::string out = Text;
    for (char& ch : out)
      if (ch == 'a') ch = 'A';
    return out;
  };
  // After the workbook come the sheets to write, their table names, the converter, the encoding
  // text and a prefix written before the declaration. An empty encoding gives a declaration with
  // no encoding attribute.
  const std::string content = Content(*workbook, {0}, {"S"}, upper, "", "bom-a|");
  // rfind with start position 0 only finds a match at position 0, so a result of 0 means the
  // content begins with the prefix and then the declaration. The prefix keeps its lowercase 'a',
  // which shows it bypasses the converter.
  EXPECT_EQ(content.rfind("bom-a|<?xml version=\"1.0\"?>\r\n<office:document-content", 0), 0u) << content.substr(0, 80);
  // The automatic-styles tag went through the converter, so converted markup reaches the stream
  // unchanged.
  EXPECT_NE(content.find("<office:AutomAtic-styles>"), std::string::npos);
  // Cell text is converted too; 'a' becomes 'A' inside the paragraph.
  EXPECT_NE(content.find("<text:p>A</text:p>"), std::string::npos);
}

// A converter is handed the same pieces the element calls make: the start tag with its break and
// indentation, each paragraph as start tag, text and end tag, the end tag with its break.
TEST(OdsContentDocument, ConverterSeesACellInTheElementCallsPieces) {
  auto workbook = NewWorkbook(1, 1, 1);
  TKCell& cell = *workbook->Sheets()->Sheet(0)->Cell(0, 0);
  // The LF splits the data into two paragraphs, and '<' must reach the converter already escaped.
  cell.SetData("x<1\ny");
  cell.SetShowComment(true);
  cell.SetComment("c");
  // Wrapping each piece in brackets makes the boundaries of every converter call visible in the
  // output.
  const TKTextConverter marking = [](const std::string& Text) { return "[" + Text + "]"; };
  const std::string content = Content(*workbook, {0}, {"S"}, marking, "", "");
  // Each bracketed piece is one converter call. The CRLF and indentation belong to the start or
  // end tag that follows them, never to the text. The annotation comes before the data paragraphs,
  // and "x<1" arrives as "x&lt;1", so escaping happens before conversion.
  const std::string cellPieces =
      "[\r\n     <table:table-cell table:protected=\"true\" office:value-type=\"string\">]"
      "[\r\n      <office:annotation>]"
      "[\r\n       <text:p>][c][</text:p>]"
      "[\r\n      </office:annotation>]"
      "[\r\n      <text:p>][x&lt;1][</text:p>]"
      "[\r\n      <text:p>][y][</text:p>]"
      "[\r\n     </table:table-cell>]";
  // On failure, the message shows 600 characters from the first row start tag.
  EXPECT_NE(content.find(cellPieces), std::string::npos) << content.substr(content.find("<table:table-row"), 600);
}

TEST(OdsContentDocument, NullStreamWritesNothingAndReturns2) {
  auto workbook = NewWorkbook(1, 1, 1);
  // {} passes an empty converter. The return value 2 is the result for a missing stream.
  EXPECT_EQ(WriteOdsContent(*workbook, nullptr, {0}, {"S"}, {}, "UTF-8", ""), 2);
}

TEST(OdsContentDocument, ConverterErrorPassesToTheCaller) {
  auto workbook = NewWorkbook(1, 2, 2);
  // The throwing text sits in the last cell of a 2x2 sheet, so the exception comes after earlier
  // pieces have already been converted.
  workbook->Sheets()->Sheet(0)->Cell(1, 1)->SetData("boom");
  const TKTextConverter failing = [](const std::string& Text) -> std::string {
    // Only the piece holding "boom" throws; every other piece passes through unchanged.
    if (Text.find("boom") != std::string::npos) throw std::runtime_error("cannot convert");
    return Text;
  };
  TMemoryStream stream;
  // A real stream is given so that the null-stream return path is not what stops the write. The
  // runtime_error must reach the caller as it is, not as a return code.
  EXPECT_THROW(WriteOdsContent(*workbook, &stream, {0}, {"S"}, failing, "UTF-8", ""), std::runtime_error);
}

TEST(OdsContentDocument, SheetWithoutCellsGivesABareTable) {
  // No columns and no rows. The protected flag shows up on the table tag, and the single style
  // added below still yields ce0.
  auto workbook = NewWorkbook(1, 0, 0);
  workbook->Sheets()->Sheet(0)->SetProtect(true);
  workbook->Styles()->SetCount(1);
  const std::string content = Content(*workbook, {0}, {"Empty"});
  // The table end tag follows the start tag directly, after CRLF and three-space indentation, with
  // no column or row elements between them.
  EXPECT_NE(content.find("   <table:table table:name=\"Empty\" table:protected=\"true\">\r\n   </table:table>"),
            std::string::npos);
  // Only the cell style remains among the automatic styles.
  const std::string styles = AutomaticStyles(content);
  // With no columns and no rows, no column or row style is defined, so neither family name appears
  // among the automatic styles.
  EXPECT_EQ(styles.find("table-column"), std::string::npos);
  EXPECT_EQ(styles.find("table-row"), std::string::npos);
  EXPECT_NE(styles.find("style:name=\"ce0\""), std::string::npos);
}

TEST(OdsContentDocument, TableNamesAreEscapedAndRepeatedSheetsAreWrittenTwice) {
  auto workbook = NewWorkbook(1, 1, 1);
  // Sheet 0 is listed twice under two names. Each listed sheet is written as its own table, even
  // when the index repeats.
  const std::string content = Content(*workbook, {0, 0}, {"a<&>\"b", "second"});
  // All four special characters and the quote must be escaped inside the attribute value.
  EXPECT_NE(content.find("<table:table table:name=\"a&lt;&amp;&gt;&quot;b\">"), std::string::npos);
  EXPECT_NE(content.find("<table:table table:name=\"second\">"), std::string::npos);
  // The second column gets the running number 1 but shares style co0.
  EXPECT_EQ(ColumnElements(content),
            (std::vector<std::string>{
                "<table:table-column table:style-name=\"co0\" table:default-cell-style-name=\"Default\"/>",
                "<table:table-column table:style-name=\"co0\" table:default-cell-style-name=\"Default\"/>"}));
}

// ------------------------------------------------------------------ column and row styles

TEST(OdsColumnStyles, SharedByPixelWidthAndBreakAcrossSheetsWithRunningNumbers) {
  // Two sheets with no columns yet and one row each; the column counts are set just below. Columns
  // are numbered across sheets: the first sheet has 0 to 2 and the second 3 to 6. A style takes
  // the number of the first column that needs it.
  auto workbook = NewWorkbook(2, 0, 1);
  TKSheet& first = *workbook->Sheets()->Sheet(0);
  TKSheet& second = *workbook->Sheets()->Sheet(1);
  first.SetColCount(3);
  second.SetColCount(4);
  first.Columns(1)->SetSize(48.1);       // 64 pixels like the default 48 points: shares co0
  first.Columns(2)->SetPageBreak(true);  // running number 2
  second.Columns(1)->SetSizeMM(20);      // running number 4
  second.Columns(2)->SetSizeMM(20);      // shares co4
  second.Columns(3)->SetPageBreak(true); // shares co2
  first.Columns(0)->SetHidden(true);
  // The style index goes on the column element, not into the column style, so columns with
  // different indexes can still share co0.
  first.Columns(0)->SetStyleIndex(3);    // no such style: the name is written all the same
  second.Columns(0)->SetStyleIndex(0);
  workbook->Styles()->SetCount(1);

  // Tracing the numbers: column 1 matches column 0 and shares co0. Column 2 has a break and
  // creates co2. Column 3 is co0 again. Column 4, at 20mm, creates co4, and column 5 shares it.
  // Column 6, with a default width and a break, shares co2. Numbers 1, 3, 5 and 6 never name a
  // style.
  const std::string content = Content(*workbook, {0, 1}, {"A", "B"});
  // Only the column part is compared, up to the first row style. A width of 20mm is written as
  // "2cm", and a break turns fo:break-before from "auto" into "column".
  EXPECT_EQ(AutomaticStyles(content).substr(0, AutomaticStyles(content).find("<style:style style:name=\"ro")),
            "<office:automatic-styles>\n"
            "<style:style style:name=\"co0\" style:family=\"table-column\">\n"
            "<style:table-column-properties fo:break-before=\"auto\" style:column-width=\"1.693cm\"/>\n"
            "</style:style>\n"
            "<style:style style:name=\"co2\" style:family=\"table-column\">\n"
            "<style:table-column-properties fo:break-before=\"column\" style:column-width=\"1.693cm\"/>\n"
            "</style:style>\n"
            "<style:style style:name=\"co4\" style:family=\"table-column\">\n"
            "<style:table-column-properties fo:break-before=\"auto\" style:column-width=\"2cm\"/>\n"
            "</style:style>\n");
  // Hidden columns get table:visibility="collapse" on the element. A column with no style index
  // gets "Default". Index 3 is written as ce3 even though only one style exists.
  EXPECT_EQ(ColumnElements(content),
            (std::vector<std::string>{
                "<table:table-column table:style-name=\"co0\" table:visibility=\"collapse\" "
                "table:default-cell-style-name=\"ce3\"/>",
                "<table:table-column table:style-name=\"co0\" table:default-cell-style-name=\"Default\"/>",
                "<table:table-column table:style-name=\"co2\" table:default-cell-style-name=\"Default\"/>",
                "<table:table-column table:style-name=\"co0\" table:default-cell-style-name=\"ce0\"/>",
                "<table:table-column table:style-name=\"co4\" table:default-cell-style-name=\"Default\"/>",
                "<table:table-column table:style-name=\"co4\" table:default-cell-style-name=\"Default\"/>",
                "<table:table-column table:style-name=\"co2\" table:default-cell-style-name=\"Default\"/>"}));
}

TEST(OdsRowStyles, SharedOnlyWhenEveryWrittenPropertyIsEqual) {
  // Two sheets with one column each. Rows are numbered across sheets: rows 0 to 8 of A, then 9 and
  // 10 of B.
  auto workbook = NewWorkbook(2, 1, 0);
  TKStyles& styles = *workbook->Styles();
  styles.SetCount(4);
  styles.Items(0)->SetBGColor(clRed);
  styles.Items(1)->SetBGColor(clBlue);
  styles.Items(2)->SetBGColor(clRed);
  // Style 3 keeps the default's colour: no background attribute.
  TKSheet& sheet = *workbook->Sheets()->Sheet(0);
  sheet.SetRowCount(9);
  // 20 points is 20 × 25.4 / 72 ≈ 7.056mm, written to three decimals of a centimetre as 0.706cm. A
  // row with its own size loses use-optimal-row-height.
  sheet.Rows(1)->SetSize(20);           // ro1: own height, not optimal
  sheet.Rows(2)->SetPageBreak(true);    // ro2
  sheet.Rows(3)->SetStyleIndex(0);      // ro3: red
  sheet.Rows(4)->SetStyleIndex(1);      // ro4: blue, though the height is the same
  sheet.Rows(5)->SetStyleIndex(2);      // red again: shares ro3
  sheet.Rows(6)->SetStyleIndex(3);      // no colour: shares ro0
  // 12.76 points is about 4.501mm, so the text rounds to 0.45cm like the default. The style still
  // differs from ro0 because the optimal-height flag is missing, which makes it ro7.
  sheet.Rows(7)->SetSize(12.76);        // same pixels as the default, other height text: ro7
  sheet.Rows(7)->SetHidden(true);
  sheet.Rows(8)->SetStyleIndex(9);      // out of range: no colour, shares ro0
  TKSheet& other = *workbook->Sheets()->Sheet(1);
  other.SetRowCount(2);
  other.Rows(1)->SetSize(20);           // shares ro1 across sheets

  // Row 5 uses a different style index than row 3 but writes the same properties, so they share
  // ro3. Sharing depends on the written attributes, not on the index.
  const std::string content = Content(*workbook, {0, 1}, {"A", "B"});
  const std::string styleBlock = AutomaticStyles(content);
  // The substring runs from the first row style to the first cell style. It relies on the four
  // cell styles coming after the row styles in the block.
  const std::string rowStyles =
      styleBlock.substr(styleBlock.find("<style:style style:name=\"ro"),
                        styleBlock.find("<style:style style:name=\"ce") - styleBlock.find("<style:style style:name=\"ro"));
  // A page break is written as "page" for rows, where columns use "column". The background colour
  // is appended after the height attributes only when the row's style has a colour of its own.
  EXPECT_EQ(rowStyles,
            "<style:style style:name=\"ro0\" style:family=\"table-row\">\n"
            "<style:table-row-properties fo:break-before=\"auto\" style:row-height=\"0.45cm\" "
            "style:use-optimal-row-height=\"true\"/>\n"
            "</style:style>\n"
            "<style:style style:name=\"ro1\" style:family=\"table-row\">\n"
            "<style:table-row-properties fo:break-before=\"auto\" style:row-height=\"0.706cm\"/>\n"
            "</style:style>\n"
            "<style:style style:name=\"ro2\" style:family=\"table-row\">\n"
            "<style:table-row-properties fo:break-before=\"page\" style:row-height=\"0.45cm\" "
            "style:use-optimal-row-height=\"true\"/>\n"
            "</style:style>\n"
            "<style:style style:name=\"ro3\" style:family=\"table-row\">\n"
            "<style:table-row-properties fo:break-before=\"auto\" style:row-height=\"0.45cm\" "
            "style:use-optimal-row-height=\"true\" fo:background-color=\"#FF0000\"/>\n"
            "</style:style>\n"
            "<style:style style:name=\"ro4\" style:family=\"table-row\">\n"
            "<style:table-row-properties fo:break-before=\"auto\" style:row-height=\"0.45cm\" "
            "style:use-optimal-row-height=\"true\" fo:background-color=\"#0000FF\"/>\n"
            "</style:style>\n"
            "<style:style style:name=\"ro7\" style:family=\"table-row\">\n"
            "<style:table-row-properties fo:break-before=\"auto\" style:row-height=\"0.45cm\"/>\n"
            "</style:style>\n");
  // The style index always shows up as default-cell-style-name, even out of range (ce9).
  // Visibility stays on the element, so hidden row 7 is the only one with collapse.
  EXPECT_EQ(RowStartTags(content),
            (std::vector<std::string>{
                "<table:table-row table:style-name=\"ro0\">",
                "<table:table-row table:style-name=\"ro1\">",
                "<table:table-row table:style-name=\"ro2\">",
                "<table:table-row table:style-name=\"ro3\" table:default-cell-style-name=\"ce0\">",
                "<table:table-row table:style-name=\"ro4\" table:default-cell-style-name=\"ce1\">",
                "<table:table-row table:style-name=\"ro3\" table:default-cell-style-name=\"ce2\">",
                "<table:table-row table:style-name=\"ro0\" table:default-cell-style-name=\"ce3\">",
                "<table:table-row table:style-name=\"ro7\" table:visibility=\"collapse\">",
                "<table:table-row table:style-name=\"ro0\" table:default-cell-style-name=\"ce9\">",
                "<table:table-row table:style-name=\"ro0\">",
                "<table:table-row table:style-name=\"ro1\">"}));
}

// --------------------------------------------------------------------- cell style properties

struct TStyleCase {
  // Used only in failure messages. The instantiation names the test cases by their index instead.
  const char* Name;
  std::function<void(TKStyle&)> SetupDefault;  // runs first; style 0 then starts as its copy
  std::function<void(TKStyle&)> Setup;         // changes style 0
  const char* Expected;                        // the three property elements of ce0
};

// For cases that leave the default style, or style 0, as it starts.
void NoChange(TKStyle&) {}

// Makes every side of a style absent, so that a case shows only the attributes it is about.
void NoBorders(TKStyle& S) {
  // The weight is left unchanged, at 0 unless a case sets it. The weight-0 case shows that
  // continuous sides of weight 0 write no border attribute.
  for (int i = 0; i < TKBorder::kSideCount; ++i) S.Border()->Sides(i)->SetLineStyle(KEContinuous);
}

// Each case shows one rule for turning style 0 into table-cell, paragraph and text properties.
// Attributes appear only when style 0 differs from the default style, except for the border
// attributes.
const TStyleCase kStyleCases[] = {
    {"untouched style: KENone sides are written, alignment defaults",
     NoChange, NoChange,
     "<style:table-cell-properties fo:border=\"0pt  #000000\" style:diagonal-bl-tr=\"0pt  #000000\" "
     "style:diagonal-tl-br=\"0pt  #000000\" style:vertical-align=\"automatic\"/>\n"
     "<style:paragraph-properties fo:text-align=\"start\"/>\n"
     "<style:text-properties/>"},
    {"four equal continuous sides make one fo:border",
     NoChange,
     [](TKStyle& S) {
       // Sides 0 to 3 are the four edges. The diagonals stay at KENone and are still written as
       // "0pt  #000000".
       TKBorder& b = *S.Border();
       for (int i = 0; i < 4; ++i) {
         b.Sides(i)->SetLineStyle(KEContinuous);
         b.Sides(i)->SetWeight(1);
       }
     },
     "<style:table-cell-properties fo:border=\"0.26pt solid #000000\" style:diagonal-bl-tr=\"0pt  #000000\" "
     "style:diagonal-tl-br=\"0pt  #000000\" style:vertical-align=\"automatic\"/>\n"
     "<style:paragraph-properties fo:text-align=\"start\"/>\n"
     "<style:text-properties/>"},
    {"one different side writes every side on its own",
     NoChange,
     [](TKStyle& S) {
       // The left side now differs from the others, so fo:border is split into left, top, right
       // and bottom in that order. The right diagonal maps to style:diagonal-tl-br, and weights 2
       // and 3 become 2.49pt and 4pt.
       TKBorder& b = *S.Border();
       b.Left()->SetLineStyle(KEDash);
       b.Left()->SetWeight(2);
       b.Left()->SetColor(clRed);
       b.DiagonalRight()->SetLineStyle(KEDouble);
       b.DiagonalRight()->SetWeight(3);
     },
     "<style:table-cell-properties fo:border-left=\"2.49pt dashed #FF0000\" fo:border-top=\"0pt  #000000\" "
     "fo:border-right=\"0pt  #000000\" fo:border-bottom=\"0pt  #000000\" style:diagonal-bl-tr=\"0pt  #000000\" "
     "style:diagonal-tl-br=\"4pt double #000000\" style:vertical-align=\"automatic\"/>\n"
     "<style:paragraph-properties fo:text-align=\"start\"/>\n"
     "<style:text-properties/>"},
    {"continuous sides of weight 0 are absent",
     NoChange,
     [](TKStyle& S) {
       // All six sides are made continuous, but only the top gets weight 1. The rest stay at
       // weight 0 and vanish, diagonals included.
       TKBorder& b = *S.Border();
       for (int i = 0; i < 6; ++i) b.Sides(i)->SetLineStyle(KEContinuous);
       b.Top()->SetWeight(1);
     },
     "<style:table-cell-properties fo:border-top=\"0.26pt solid #000000\" style:vertical-align=\"automatic\"/>\n"
     "<style:paragraph-properties fo:text-align=\"start\"/>\n"
     "<style:text-properties/>"},
    {"alignment, rotation, fill and shrinking in attribute order",
     NoChange,
     [](TKStyle& s) {
       // The expected attribute order is vertical-align, rotation-angle, background-color, then
       // shrink-to-fit. The rotation keeps its sign.
       NoBorders(s);
       s.Alignment()->SetVertical(KVCenter);
       s.Alignment()->SetRotate(-45);
       s.Alignment()->SetShrinkToFit(true);
       s.Alignment()->SetHorizontal(KHRight);
       // TColor holds red in its low byte, so 0x00FF8040 reads as red 40, green 80, blue FF and is
       // written "#4080FF".
       s.SetBGColor(0x00FF8040);
     },
     "<style:table-cell-properties style:vertical-align=\"middle\" style:rotation-angle=\"-45\" "
     "fo:background-color=\"#4080FF\" style:shrink-to-fit=\"true\"/>\n"
     "<style:paragraph-properties fo:text-align=\"end\"/>\n"
     "<style:text-properties/>"},
    {"a fill equal to the default style's is left out",
     [](TKStyle& D) { D.SetBGColor(clYellow); },
     [](TKStyle& S) {
       // The default's yellow was set before style 0 was created, so style 0 starts yellow.
       // Setting yellow again leaves it equal to the default, and no background is written.
       NoBorders(S);
       S.SetBGColor(clYellow);
     },
     "<style:table-cell-properties style:vertical-align=\"automatic\"/>\n"
     "<style:paragraph-properties fo:text-align=\"start\"/>\n"
     "<style:text-properties/>"},
    {"font name, size and the four flags",
     NoChange,
     [](TKStyle& s) {
       // Name, size, weight and style each get a plain, an asian and a complex attribute.
       // Line-through comes before underline, and underline before font-style.
       NoBorders(s);
       s.Font()->SetName("Courier New");
       s.Font()->SetSize(12);
       s.Font()->SetStyle(fsBold | fsItalic | fsUnderline | fsStrikeOut);
     },
     "<style:table-cell-properties style:vertical-align=\"automatic\"/>\n"
     "<style:paragraph-properties fo:text-align=\"start\"/>\n"
     "<style:text-properties style:font-name=\"Courier New\" style:font-name-asian=\"Courier New\" "
     "style:font-name-complex=\"Courier New\" fo:font-size=\"12pt\" style:font-size-asian=\"12pt\" "
     "style:font-size-complex=\"12pt\" fo:font-weight=\"bold\" style:font-weight-asian=\"bold\" "
     "style:font-weight-complex=\"bold\" style:text-line-through-type=\"single\" "
     "style:text-underline-type=\"single\" fo:font-style=\"italic\" style:font-style-asian=\"italic\" "
     "style:font-style-complex=\"italic\"/>"},
    {"the default font name stands for Arial",
     [](TKStyle& D) { D.Font()->SetName("Tahoma"); },
     [](TKStyle& S) {
       // The default style's font is Tahoma, yet the name "default" is written as Arial.
       NoBorders(S);
       S.Font()->SetName("default");
     },
     "<style:table-cell-properties style:vertical-align=\"automatic\"/>\n"
     "<style:paragraph-properties fo:text-align=\"start\"/>\n"
     "<style:text-properties style:font-name=\"Arial\" style:font-name-asian=\"Arial\" "
     "style:font-name-complex=\"Arial\"/>"},
    {"bold and italic of the default style are switched off where a style lacks them",
     [](TKStyle& D) { D.Font()->SetStyle(fsBold | fsItalic); },
     [](TKStyle& S) {
       // Bold and italic missing from style 0 but present in the default become explicit "normal"
       // attributes. Underline, which the default lacks, is written as single.
       NoBorders(S);
       S.Font()->SetStyle(fsUnderline);
     },
     "<style:table-cell-properties style:vertical-align=\"automatic\"/>\n"
     "<style:paragraph-properties fo:text-align=\"start\"/>\n"
     "<style:text-properties fo:font-weight=\"normal\" style:font-weight-asian=\"normal\" "
     "style:font-weight-complex=\"normal\" style:text-underline-type=\"single\" fo:font-style=\"normal\" "
     "style:font-style-asian=\"normal\" style:font-style-complex=\"normal\"/>"},
};

class OdsCellStyleProperties : public testing::TestWithParam<TStyleCase> {};

TEST_P(OdsCellStyleProperties, AreWrittenAsExpected) {
  const TStyleCase& c = GetParam();
  auto workbook = NewWorkbook(1, 1, 1);
  // Order matters: the default is changed before SetCount creates style 0, so style 0 starts as a
  // copy of it.
  c.SetupDefault(*workbook->Styles()->DefaultStyle());
  workbook->Styles()->SetCount(1);
  c.Setup(*workbook->Styles()->Items(0));
  EXPECT_EQ(CellStyleProperties(Content(*workbook), 0), c.Expected) << c.Name;
}

INSTANTIATE_TEST_SUITE_P(Cases, OdsCellStyleProperties, testing::ValuesIn(kStyleCases),
                         [](const testing::TestParamInfo<TStyleCase>& Info) {
                           // Parameter names must be valid identifiers, and the case names hold
                           // spaces and commas, so the index is used instead.
                           return "case" + std::to_string(Info.index);
                         });

TEST(OdsCellStylePropertiesMapping, AlignmentTexts) {
  // Nine horizontal kinds but seven vertical ones. Styles 7 and 8 only get a horizontal value, and
  // the i < 7 guards keep the vertical array in bounds.
  const std::pair<TKHorizontalAlignment, const char*> horizontal[] = {
      {KHAutomatic, "start"},  {KHLeft, "start"},     {KHCenter, "center"},
      {KHRight, "end"},        {KHFill, "start"},     {KHJustify, "justify"},
      {KHCenterAcrossSelection, "center"}, {KHDistributed, "center"}, {KHJustifyDistributed, "justify"}};
  const std::pair<TKVerticalAlignment, const char*> vertical[] = {
      {KVAutomatic, "automatic"}, {KVTop, "top"},           {KVBottom, "bottom"},
      {KVCenter, "middle"},       {KVJustify, "automatic"}, {KVDistributed, "automatic"},
      {KVJustifyDistributed, "automatic"}};
  auto workbook = NewWorkbook(1, 1, 1);
  workbook->Styles()->SetCount(9);
  for (int i = 0; i < 9; ++i) {
    workbook->Styles()->Items(i)->Alignment()->SetHorizontal(horizontal[i].first);
    // Vertical justify and distributed kinds have no equivalent and are expected to fall back to
    // "automatic"; fill and left fall back to "start".
    if (i < 7) workbook->Styles()->Items(i)->Alignment()->SetVertical(vertical[i].first);
  }
  const std::string content = Content(*workbook);
  for (int i = 0; i < 9; ++i) {
    const std::string properties = CellStyleProperties(content, i);
    EXPECT_NE(properties.find(std::string("fo:text-align=\"") + horizontal[i].second + "\""), std::string::npos)
        << i << ": " << properties;
    if (i < 7) {
      EXPECT_NE(properties.find(std::string("style:vertical-align=\"") + vertical[i].second + "\""),
                std::string::npos)
          << i << ": " << properties;
    }
  }
}

TEST(OdsCellStylePropertiesDefault, FontAndFillAreAlwaysWrittenForTheDefaultStyle) {
  // For the default style, the font name and size are written even at their defaults (Arial,
  // 10pt). The fill is written only when it is not clWindow, as the two cases show.
  const struct {
    TColor Fill;
    const char* Expected;
  } cases[] = {
      {clWindow,
       "<style:table-cell-properties fo:border=\"0pt  #000000\" style:diagonal-bl-tr=\"0pt  #000000\" "
       "style:diagonal-tl-br=\"0pt  #000000\" style:vertical-align=\"automatic\"/>"},
      {clLime,
       "<style:table-cell-properties fo:border=\"0pt  #000000\" style:diagonal-bl-tr=\"0pt  #000000\" "
       "style:diagonal-tl-br=\"0pt  #000000\" style:vertical-align=\"automatic\" fo:background-color=\"#00FF00\"/>"},
  };
  for (const auto& c : cases) {
    auto workbook = NewWorkbook(1, 0, 0);
    // Each case starts from a fresh workbook, so the colour set in one case cannot carry over into
    // the next.
    workbook->Styles()->DefaultStyle()->SetBGColor(c.Fill);
    TMemoryStream stream;
    TKsspXMLWriter writer;
    // The writer gets an empty converter and must be open on the stream before the properties are
    // written and closed before the stream is read.
    SetUpOdsWriter(writer, {});
    ASSERT_TRUE(writer.OpenStream(&stream));
    // Index -1 with true selects the default style's properties rather than an automatic style's.
    WriteOdsCellStyleProperties(*workbook, writer, -1, true);
    writer.Close();
    // The expected text ends with "\n", so after trimming, the last element's line break remains.
    EXPECT_EQ(Trimmed(stream.DataString()),
              std::string(c.Expected) +
                  "\n<style:paragraph-properties fo:text-align=\"start\"/>\n"
                  "<style:text-properties style:font-name=\"Arial\" style:font-name-asian=\"Arial\" "
                  "style:font-name-complex=\"Arial\" fo:font-size=\"10pt\" style:font-size-asian=\"10pt\" "
                  "style:font-size-complex=\"10pt\"/>\n");
  }
}

TEST(OdsCellStyles, EveryStyleIsWrittenUsedOrNot) {
  auto workbook = NewWorkbook(1, 1, 1);
  // Three styles and one empty cell that uses none of them.
  workbook->Styles()->SetCount(3);
  const std::string styles = AutomaticStyles(Content(*workbook));
  for (const char* name : {"ce0", "ce1", "ce2"})
    EXPECT_NE(styles.find(std::string("<style:style style:name=\"") + name + "\" style:family=\"table-cell\">"),
              std::string::npos)
        << name;
  // Any occurrence of "ce3" counts, so no fourth style may be written.
  EXPECT_EQ(styles.find("ce3"), std::string::npos);
}

// ------------------------------------------------------------------------------- text forms

TEST(OdsTextForms, BorderText) {
  // The weight maps to points: 1 is 0.26pt, 2 is 2.49pt, 3 is 4pt. The colour is written as
  // #RRGGBB, so clWindow gives #FFFFFF.
  const struct {
    TKBorderType Line;
    uint8_t Weight;
    TColor Color;
    const char* Expected;
  } cases[] = {
      {KEContinuous, 1, clBlack, "0.26pt solid #000000"}, {KENone, 0, clBlack, "0pt  #000000"},
      {KEDot, 2, clRed, "2.49pt dotted #FF0000"},          {KEDash, 3, clBlue, "4pt dashed #0000FF"},
      // The format's line kinds (those of CSS) have no dash-dot: the nearest is "dashed", and a
      // side without a line kind is not drawn at all.
      {KEDashDot, 1, clBlack, "0.26pt dashed #000000"},    {KEDashDotDot, 1, clBlack, "0.26pt dashed #000000"},
      {KESlantDashDot, 2, clLime, "2.49pt dashed #00FF00"}, {KEDouble, 3, clWindow, "4pt double #FFFFFF"},
  };
  for (const auto& c : cases) {
    TKBorderStyle side;
    side.SetLineStyle(c.Line);
    side.SetWeight(c.Weight);
    side.SetColor(c.Color);
    // KENone with weight 0 gives an empty line kind between two spaces, "0pt  #000000", the same
    // text the untouched style case expects.
    EXPECT_EQ(OdsBorderText(side), c.Expected);
  }
}

TEST(OdsTextForms, LengthsNumbersAndTruthValues) {
  // Millimetres become centimetres to three decimals at most, with trailing zeros dropped. For
  // example, 123.4567mm becomes 12.3457cm and rounds to 12.346cm, and 20mm becomes "2cm".
  const std::pair<double, const char*> lengths[] = {
      {16.93, "1.693cm"}, {4.5, "0.45cm"}, {20, "2cm"}, {0, "0cm"}, {7.06, "0.706cm"}, {123.4567, "12.346cm"}};
  for (const auto& [mm, text] : lengths) EXPECT_EQ(OdsLengthText(mm), text) << mm;
  // Numbers keep at most 15 significant digits and never use an exponent. So 0.1 + 0.2 rounds to
  // "0.3", -2.3666666666666667 to "-2.36666666666667", 1e20 is written in full, and -0.0 loses its
  // sign.
  const std::pair<double, const char*> numbers[] = {
      {1.5, "1.5"},         {0.123456789, "0.123456789"}, {-2.3666666666666667, "-2.36666666666667"}, {-33.8688, "-33.8688"}, {-0.0, "0"},
      {1e20, "100000000000000000000"}, {55.123456, "55.123456"}, {12, "12"}, {1e-8, "0.00000001"}, {0.1 + 0.2, "0.3"}, {99999999999999.9, "99999999999999.9"}, {9.9999999999999999e13, "100000000000000"}};
  for (const auto& [value, text] : numbers) EXPECT_EQ(OdsNumberText(value), text) << value;
  EXPECT_STREQ(OdsBoolText(true), "true");
  EXPECT_STREQ(OdsBoolText(false), "false");
}

// A number cell's office:value is the value its text stands for, in OdsNumberText's form, whether
// the text is already in that form (copied) or not (read and formatted again).
TEST(OdsTextForms, NumberCellValueIsTheNumberTextOfItsValue) {
  // The texts cover signs, leading zeros, exponents, a comma, stray spaces, lone signs, two points
  // and long digit runs. Every cell is a number cell, so each one writes an office:value.
  const char* const texts[] = {"0",    "-0",    "5",     "-5",     "007",      "0.5",   "-0.5",   "12.50",
                               "12.",  ".5",    "+5",    "1e5",    "1E5",      "1,5",   "-",      " 5",
                               "5 ",   "47.397739",    "-33.8688", "0.0001",  "0.000000000000001",
                               "123456789012345",      "1234567890123456",    "99999999999999.9",
                               "9999999999999.99",     "99999999999999",
                               "0.1234567890123456",   "100000000000000000000", "-0.000001", "00.5", "1.2.3"};
  // One column and one row per text. Rows are written in order, so the k-th office:value belongs
  // to the k-th text.
  auto workbook = NewWorkbook(1, 1, static_cast<int>(std::size(texts)));
  TKSheet& sheet = *workbook->Sheets()->Sheet(0);
  for (size_t r = 0; r < std::size(texts); ++r) {
    sheet.Cell(0, static_cast<int32_t>(r))->SetCellType(KCNumber);
    sheet.Cell(0, static_cast<int32_t>(r))->SetData(texts[r]);
  }
  const std::string content = Content(*workbook);
  size_t at = 0;
  for (const char* text : texts) {
    // The quote after "=" keeps office:value-type from matching. Searching from the last hit keeps
    // the pairing in order.
    at = content.find("office:value=\"", at);
    ASSERT_NE(at, std::string::npos) << text;
    // 14 is the length of office:value=" so that at points to the first character of the value.
    at += 14;
    const std::string written = content.substr(at, content.find('"', at) - at);
    // CellTextToFloat with 0 as its second argument is the reference reading. The written value
    // must be exactly OdsNumberText of it.
    EXPECT_EQ(written, OdsNumberText(CellTextToFloat(text, 0))) << text;
  }
}

// -------------------------------------------------------------------------------------- cells

struct TCellCase {
  const char* Name;
  std::function<void(TKCell&)> Setup;
  const char* Expected;  // the cell's lines, indentation removed
};

// Each case sets up cell (0,0). The expected text holds the cell's lines only, so the style and
// protection attributes come from the two styles made in the test body.
const TCellCase kCellCases[] = {
    {"number with a comma keeps its text in the paragraph",
     [](TKCell& C) {
       // "1,5" is read as 1.5 for office:value, while the paragraph keeps the original text.
       C.SetCellType(KCNumber);
       C.SetData("1,5");
       C.SetCellStyle(0);
     },
     "<table:table-cell table:style-name=\"ce0\" table:protected=\"true\" office:value=\"1.5\" "
     "office:value-type=\"float\">\n<text:p>1,5</text:p>\n</table:table-cell>"},
    {"number without data is an empty element with value 0",
     [](TKCell& C) { C.SetCellType(KCNumber); },
     "<table:table-cell table:protected=\"true\" office:value=\"0\" office:value-type=\"float\"/>"},
    {"number with seven decimals at most",
     [](TKCell& C) {
       // Nine decimals are kept in both the value and the paragraph, despite the case name.
       C.SetCellType(KCNumber);
       C.SetData("-0.123456789");
     },
     "<table:table-cell table:protected=\"true\" office:value=\"-0.123456789\" office:value-type=\"float\">\n"
     "<text:p>-0.123456789</text:p>\n</table:table-cell>"},
    {"boolean Yes reads as false",
     [](TKCell& C) {
       // "Yes" is not read as true. The paragraph still shows the text as given.
       C.SetCellType(KCBoolean);
       C.SetData("Yes");
     },
     "<table:table-cell table:protected=\"true\" office:boolean-value=\"false\" office:value-type=\"boolean\">\n"
     "<text:p>Yes</text:p>\n</table:table-cell>"},
    {"boolean true",
     [](TKCell& C) {
       C.SetCellType(KCBoolean);
       C.SetData("true");
     },
     "<table:table-cell table:protected=\"true\" office:boolean-value=\"true\" office:value-type=\"boolean\">\n"
     "<text:p>true</text:p>\n</table:table-cell>"},
    {"text holding a number is a string",
     [](TKCell& C) { C.SetData("42"); },
     "<table:table-cell table:protected=\"true\" office:value-type=\"string\">\n<text:p>42</text:p>\n"
     "</table:table-cell>"},
    {"date-time and error texts are strings",
     [](TKCell& C) {
       // A date-time type does not give a date value here; the text is written as a string.
       C.SetCellType(KCDateTime);
       C.SetData("2012-03-04T05:06:07");
     },
     "<table:table-cell table:protected=\"true\" office:value-type=\"string\">\n"
     "<text:p>2012-03-04T05:06:07</text:p>\n</table:table-cell>"},
    {"error text",
     [](TKCell& C) {
       // Error text is also written as a plain string.
       C.SetCellType(KCError);
       C.SetData("#N/A");
     },
     "<table:table-cell table:protected=\"true\" office:value-type=\"string\">\n<text:p>#N/A</text:p>\n"
     "</table:table-cell>"},
    {"empty text cell has no value type",
     [](TKCell&) {},
     "<table:table-cell table:protected=\"true\"/>"},
    {"formula without a result has no cached value, so that readers compute it",
     [](TKCell& C) {
       // With a formula and no data, neither office:value nor value-type is written, and the
       // element is empty.
       C.SetCellType(KCNumber);
       C.SetFormula("of:=SUM([.A1]:[.A3])");
       C.SetCellStyle(0);
     },
     "<table:table-cell table:style-name=\"ce0\" table:protected=\"true\" "
     "table:formula=\"of:=SUM([.A1]:[.A3])\"/>"},
    {"boolean formula without a result",
     [](TKCell& C) {
       // The formula's "<" is escaped inside the attribute.
       C.SetCellType(KCBoolean);
       C.SetFormula("of:=1<2");
     },
     "<table:table-cell table:protected=\"true\" table:formula=\"of:=1&lt;2\"/>"},
    {"formula with a result: value, then the formula",
     [](TKCell& C) {
       // With data present, value and value-type come before table:formula, and the data is also
       // written as a paragraph.
       C.SetCellType(KCNumber);
       C.SetFormula("of:=2*3");
       C.SetData("6");
     },
     "<table:table-cell table:protected=\"true\" office:value=\"6\" office:value-type=\"float\" "
     "table:formula=\"of:=2*3\">\n<text:p>6</text:p>\n</table:table-cell>"},
    {"unprotected style",
     [](TKCell& C) {
       // Style 1 was made unprotected in the test body, so table:protected is missing. The case
       // with style index 7 shows that an index outside the list writes no style name and takes
       // its protection from the default.
       C.SetCellStyle(1);
       C.SetData("u");
     },
     "<table:table-cell table:style-name=\"ce1\" office:value-type=\"string\">\n<text:p>u</text:p>\n"
     "</table:table-cell>"},
    {"style index outside the list gives no name and the default's protection",
     [](TKCell& C) { C.SetCellStyle(7); },
     "<table:table-cell table:protected=\"true\"/>"},
    {"comment with author, always shown, before the paragraphs",
     [](TKCell& C) {
       // Always-show adds office:display="true". The author becomes dc:creator with '&' escaped,
       // and each comment line becomes its own paragraph inside the annotation, which comes before
       // the data.
       C.SetShowComment(true);
       C.SetAlwaysShowComment(true);
       C.SetCommentAuthor("Ann & Bob");
       C.SetComment("first\nsecond");
       C.SetData("v");
     },
     "<table:table-cell table:protected=\"true\" office:value-type=\"string\">\n"
     "<office:annotation office:display=\"true\">\n<dc:creator>Ann &amp; Bob</dc:creator>\n"
     "<text:p>first</text:p>\n<text:p>second</text:p>\n</office:annotation>\n<text:p>v</text:p>\n"
     "</table:table-cell>"},
    {"comment without author on an empty cell",
     [](TKCell& C) {
       // CRLF in a comment splits it like LF does, and an annotation alone keeps the element from
       // being empty.
       C.SetShowComment(true);
       C.SetComment("one\r\ntwo");
     },
     "<table:table-cell table:protected=\"true\">\n<office:annotation>\n<text:p>one</text:p>\n"
     "<text:p>two</text:p>\n</office:annotation>\n</table:table-cell>"},
    {"a comment not shown is not written",
     [](TKCell& C) {
       // Author and comment text alone write nothing without SetShowComment.
       C.SetComment("hidden");
       C.SetCommentAuthor("me");
     },
     "<table:table-cell table:protected=\"true\"/>"},
    {"hyperlink keeps the whole text in one paragraph",
     [](TKCell& C) {
       // Unlike plain text, a linked text is not split at the LF; it stays inside one text:a, with
       // escaping applied to the href and to the text.
       C.SetData("line1\nline2 <x>");
       C.SetHRef("http://example.org/?a=1&b=2");
     },
     "<table:table-cell table:protected=\"true\" office:value-type=\"string\">\n"
     "<text:p><text:a xlink:href=\"http://example.org/?a=1&amp;b=2\">line1\nline2 &lt;x&gt;</text:a></text:p>\n"
     "</table:table-cell>"},
    {"number with a link keeps the link beside its value",
     [](TKCell& C) {
       // The link only wraps the paragraph; office:value and value-type stay as for an unlinked
       // number.
       C.SetCellType(KCNumber);
       C.SetData("42");
       C.SetHRef("http://example.org/n");
     },
     "<table:table-cell table:protected=\"true\" office:value=\"42\" office:value-type=\"float\">\n"
     "<text:p><text:a xlink:href=\"http://example.org/n\">42</text:a></text:p>\n</table:table-cell>"},
    {"paragraphs: empty ones between LFs, none after the last, CR dropped",
     [](TKCell& C) { C.SetData("a\r\n\nb&c\n"); },
     "<table:table-cell table:protected=\"true\" office:value-type=\"string\">\n<text:p>a</text:p>\n"
     "<text:p></text:p>\n<text:p>b&amp;c</text:p>\n</table:table-cell>"},
};

class OdsCells : public testing::TestWithParam<TCellCase> {};

TEST_P(OdsCells, AreWrittenAsExpected) {
  const TCellCase& c = GetParam();
  // A single 1x1 sheet, so RowCells(…, 0) holds only the cell under test.
  auto workbook = NewWorkbook(1, 1, 1);
  workbook->Styles()->SetCount(2);
  workbook->Styles()->Items(1)->SetProtect(false);
  // Styles exist before Setup runs, so a case's SetCellStyle refers to style 0 (protected, copied
  // from the default) or style 1 (unprotected).
  c.Setup(*workbook->Sheets()->Sheet(0)->Cell(0, 0));
  EXPECT_EQ(RowCells(Content(*workbook), 0), c.Expected) << c.Name;
}

INSTANTIATE_TEST_SUITE_P(Cases, OdsCells, testing::ValuesIn(kCellCases),
                         [](const testing::TestParamInfo<TCellCase>& Info) {
                           return "case" + std::to_string(Info.index);
                         });

// Plain cells are written in one piece from tags made once per style; a converter makes every cell
// go the general way, piece by piece. An identity converter must give the very same bytes, for
// every kind of cell, at every indentation, merged or not.
TEST(OdsCells, PlainCellsAreWrittenAsTheGeneralPathWritesThem) {
  // Rows are count + 2, so the last two rows stay empty.
  const int32_t count = static_cast<int32_t>(std::size(kCellCases));
  auto workbook = NewWorkbook(1, 4, count + 2);
  workbook->Styles()->SetCount(2);
  workbook->Styles()->Items(1)->SetProtect(false);
  TKSheet& sheet = *workbook->Sheets()->Sheet(0);
  // Columns 0 to 2 repeat each case, so the case also appears as a corner cell and as a covered
  // cell.
  for (int32_t i = 0; i < count; ++i) {
    for (int32_t col = 0; col < 3; ++col) kCellCases[i].Setup(*sheet.Cell(col, i));
    sheet.Cell(3, i)->SetCellType(KCNumber);
    sheet.Cell(3, i)->SetData(std::to_string(i) + ".25");
    // i % 3 - 1 cycles through -1, 0 and 1: no style, the protected style and the unprotected
    // style.
    sheet.Cell(3, i)->SetCellStyle(i % 3 - 1);
  }
  // The area covers columns 1 and 2 of rows 0 and 1. Cell (1,0) becomes the corner with two spans,
  // and the other three become covered cells.
  ASSERT_EQ(sheet.MergeCells()->AddAreaXY(1, 0, 2, 1), TKMergeCells::kAdded);
  const TKTextConverter identity = [](const std::string& Text) { return Text; };
  // The identity converter sends every cell down the general path. Any byte difference from the
  // plain write fails the test.
  EXPECT_EQ(Content(*workbook), Content(*workbook, {0}, {"S"}, identity));
}

TEST(OdsCellsProtection, NoCellIsProtectedWhenTheDefaultStyleIsNot) {
  auto workbook = NewWorkbook(1, 2, 2);
  // With the default unprotected and no style or sheet protected, "table:protected" must not
  // appear anywhere in the document.
  workbook->Styles()->DefaultStyle()->SetProtect(false);
  EXPECT_EQ(Content(*workbook).find("table:protected"), std::string::npos);
}

// ------------------------------------------------------------------------------ merged areas

TEST(OdsMergedAreas, CornerSpansAndCoveredCellsKeepTheirOwnContent) {
  auto workbook = NewWorkbook(1, 3, 3);
  TKSheet& sheet = *workbook->Sheets()->Sheet(0);
  // The area covers columns 1 and 2 of rows 1 and 2, with its corner at (1,1).
  ASSERT_EQ(sheet.MergeCells()->AddAreaXY(1, 1, 2, 2), 0);
  workbook->Styles()->SetCount(1);
  sheet.Cell(1, 1)->SetData("corner");
  sheet.Cell(2, 2)->SetCellType(KCNumber);
  sheet.Cell(2, 2)->SetData("7");
  sheet.Cell(2, 2)->SetCellStyle(0);
  sheet.Cell(2, 1)->SetShowComment(true);
  sheet.Cell(2, 1)->SetComment("c");
  const std::string content = Content(*workbook);
  EXPECT_EQ(RowCells(content, 0),
            "<table:table-cell table:protected=\"true\"/>\n<table:table-cell table:protected=\"true\"/>\n"
            "<table:table-cell table:protected=\"true\"/>");
  // Only the corner carries the spans. Covered cell (2,1) still writes its own comment as an
  // annotation.
  EXPECT_EQ(RowCells(content, 1),
            "<table:table-cell table:protected=\"true\"/>\n"
            "<table:table-cell table:number-columns-spanned=\"2\" table:number-rows-spanned=\"2\" "
            "table:protected=\"true\" office:value-type=\"string\">\n<text:p>corner</text:p>\n</table:table-cell>\n"
            "<table:covered-table-cell table:protected=\"true\">\n<office:annotation>\n<text:p>c</text:p>\n"
            "</office:annotation>\n</table:covered-table-cell>");
  // Covered cell (2,2) keeps its own style, value and paragraph, written inside a
  // covered-table-cell element.
  EXPECT_EQ(RowCells(content, 2),
            "<table:table-cell table:protected=\"true\"/>\n<table:covered-table-cell table:protected=\"true\"/>\n"
            "<table:covered-table-cell table:style-name=\"ce0\" table:protected=\"true\" office:value=\"7\" "
            "office:value-type=\"float\">\n<text:p>7</text:p>\n</table:covered-table-cell>");
}

// Which element and spans each cell gets, read back from the document, must follow the merge
// list's own lookups, also with many areas, several in one row, and an area beyond the grid.
TEST(OdsMergedAreas, ManyAreasFollowTheListsFirstMatchRules) {
  // The expected output is built from FindAreaByCorner and FindAreaAt rather than written out, so
  // the writer has to agree with the merge list's lookups for every cell.
  auto workbook = NewWorkbook(1, 12, 14);
  TKSheet& sheet = *workbook->Sheets()->Sheet(0);
  TKMergeCells& merge = *sheet.MergeCells();
  // Each area covers columns 0 and 1 of one row, one area per row for rows 0 to 9.
  for (int i = 0; i < 10; ++i) ASSERT_EQ(merge.AddAreaXY(0, i, 1, i), 0);  // ten two-cell areas
  ASSERT_EQ(merge.AddAreaXY(5, 0, 6, 10), 0);                              // a tall one
  ASSERT_EQ(merge.AddAreaXY(3, 5, 4, 6), 0);                               // beside it
  ASSERT_EQ(merge.AddAreaXY(7, 5, 9, 5), 0);
  ASSERT_EQ(merge.AddAreaXY(10, 12, 11, 13), 0);
  // Rows shrink to 0 to 12 while the last area still covers rows 12 and 13. Its corner keeps the
  // two-row span computed from the area's bounds, and row 13 is never checked.
  sheet.SetRowCount(13);  // the last area now reaches beyond the grid
  const std::string content = Content(*workbook);
  for (int r = 0; r < sheet.RowCount(); ++r) {
    std::string expected;
    for (int c = 0; c < sheet.ColCount(); ++c) {
      const int corner = merge.FindAreaByCorner(c, r);
      const int inside = merge.FindAreaAt(c, r);
      if (!expected.empty()) expected += '\n';
      // A cell is covered only when it lies inside some area but is no area's corner. Every other
      // cell is a table-cell.
      expected += corner < 0 && inside >= 0 ? "<table:covered-table-cell" : "<table:table-cell";
      if (corner >= 0) {
        // The spans come from the area's bounds. For example, the tall area from columns 5 to 6
        // and rows 0 to 10 gives 2 columns and 11 rows.
        const TKCellRect a = merge.Areas(corner);
        expected += " table:number-columns-spanned=\"" + std::to_string(a.Right - a.Left + 1) +
                    "\" table:number-rows-spanned=\"" + std::to_string(a.Bottom - a.Top + 1) + "\"";
      }
      expected += " table:protected=\"true\"/>";
    }
    // Every cell is empty, so each element closes itself right after table:protected.
    EXPECT_EQ(RowCells(content, r), expected) << "row " << r;
  }
}

}  // namespace
