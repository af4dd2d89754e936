// Both spreadsheet writers build their cells as ready pieces of text, some kinds of cell in one
// piece, instead of going through the XML writer's element calls. For every kind of cell the
// bytes must be exactly those the element calls give, and, with a converter, so must the pieces
// the converter sees.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/streams.h"
#include "tabulon/excelxml/excelxml.h"
#include "tabulon/ods/odscontent.h"
#include "tabulon/tabulon.h"
#include "tests/tabulon/writer_testutil.h"

namespace {

using TCellSetup = std::function<void(TKSheet&)>;
using TElementCalls = std::function<void(TKsspXMLWriter&)>;

// One kind of cell: how the first row is set up, and the element calls each writer's cells of
// that row amount to (the writer's cell algorithm, call by call).
struct TCellKind {
  // Used in the SCOPED_TRACE of each case, with ", pieces marked by a converter" added on the
  // marked pass.
  const char* Name;
  // Runs on the only sheet of the KindWorkbook after its two styles are set, so style index 1 is
  // already unprotected when a case asks for it.
  TCellSetup Setup;
  // Replayed by ElementCallBytes at depth 4 and compared with the cells of the Excel document's
  // first Row.
  TElementCalls Excel;
  // Replayed at depth 5 and compared with the cells of content.xml's first table:table-row.
  TElementCalls Ods;
};

// Excel's data element carries text that is XML already.
void ExcelData(TKsspXMLWriter& W, std::string_view Text, TKAttrList Attrs) { W.WriteElement("ss:Data", Text, Attrs, true, false, false); }

// Column 0, row 0; Cell takes the column first, as the merged case shows, where Cell(1, 0) is the
// covered cell written in the same row as the corner.
TKCell& A1(TKSheet& Sheet) { return *Sheet.Cell(0, 0); }

// In every case the ODS cell carries table:protected="true" unless its style is index 1, the only
// one made unprotected. Excel data text is given already escaped, because ExcelData writes it as
// XML, while the ODS side hands TextElement the raw text.
const TCellKind kKinds[] = {
    {"number already in office:value form, styled",
     [](TKSheet& S) {
       A1(S).SetData("12.5");
       A1(S).SetCellType(KCNumber);
       A1(S).SetCellStyle(0);
     },
     [](TKsspXMLWriter& W) {
       // Style index 0 appears as ss:StyleID "s20" in Excel and table:style-name "ce0" in ODS;
       // index 1 gives "s21" and "ce1".
       W.OpenElement("Cell", {{"ss:StyleID", "s20"}});
       ExcelData(W, "12.5", {{"ss:Type", "Number"}});
       W.EndElement();
     },
     [](TKsspXMLWriter& W) {
       // Attribute order matters because whole bytes are compared: style name, protection, then
       // value and value type.
       W.OpenElement("table:table-cell", {{"table:style-name", "ce0"},
                                          {"table:protected", "true"},
                                          {"office:value", "12.5"},
                                          {"office:value-type", "float"}});
       W.TextElement("text:p", "12.5");
       W.EndElement();
     }},
    {"negative whole number, no style",
     [](TKSheet& S) {
       // No SetCellStyle here, so neither writer names a style on the cell.
       A1(S).SetData("-3");
       A1(S).SetCellType(KCNumber);
     },
     [](TKsspXMLWriter& W) {
       W.OpenElement("Cell");
       ExcelData(W, "-3", {{"ss:Type", "Number"}});
       W.EndElement();
     },
     [](TKsspXMLWriter& W) {
       W.OpenElement("table:table-cell",
                     {{"table:protected", "true"}, {"office:value", "-3"}, {"office:value-type", "float"}});
       W.TextElement("text:p", "-3");
       W.EndElement();
     }},
    {"number text that is not in office:value form",
     [](TKSheet& S) {
       // The comma form shows the split: Excel keeps "1,50" as written, while the ODS office:value
       // becomes "1.5" and only the display paragraph keeps "1,50".
       A1(S).SetData("1,50");
       A1(S).SetCellType(KCNumber);
     },
     [](TKsspXMLWriter& W) {
       W.OpenElement("Cell");
       ExcelData(W, "1,50", {{"ss:Type", "Number"}});
       W.EndElement();
     },
     [](TKsspXMLWriter& W) {
       W.OpenElement("table:table-cell",
                     {{"table:protected", "true"}, {"office:value", "1.5"}, {"office:value-type", "float"}});
       W.TextElement("text:p", "1,50");
       W.EndElement();
     }},
    {"plain text in an unprotected style",
     [](TKSheet& S) {
       // Style 1 is unprotected in KindWorkbook, so this is the one ODS cell without
       // table:protected.
       A1(S).SetData("flight");
       A1(S).SetCellStyle(1);
     },
     [](TKsspXMLWriter& W) {
       W.OpenElement("Cell", {{"ss:StyleID", "s21"}});
       ExcelData(W, "flight", {{"ss:Type", "String"}});
       W.EndElement();
     },
     [](TKsspXMLWriter& W) {
       W.OpenElement("table:table-cell", {{"table:style-name", "ce1"}, {"office:value-type", "string"}});
       W.TextElement("text:p", "flight");
       W.EndElement();
     }},
    {"empty cell",
     [](TKSheet&) {},
     [](TKsspXMLWriter& W) {
       // Excel still opens and ends a Cell with no Data, while ODS collapses the cell to one empty
       // element that keeps its protection.
       W.OpenElement("Cell");
       W.EndElement();
     },
     [](TKsspXMLWriter& W) { W.EmptyElement("table:table-cell", {{"table:protected", "true"}}); }},
    {"text needing escapes",
     [](TKSheet& S) { A1(S).SetData("a<b & \"c\" 'd'>"); },
     [](TKsspXMLWriter& W) {
       // The Excel text is escaped by hand, all five characters, because ExcelData passes text
       // that counts as XML already.
       W.OpenElement("Cell");
       ExcelData(W, "a&lt;b &amp; &quot;c&quot; &apos;d&apos;&gt;", {{"ss:Type", "String"}});
       W.EndElement();
     },
     [](TKsspXMLWriter& W) {
       W.OpenElement("table:table-cell", {{"table:protected", "true"}, {"office:value-type", "string"}});
       W.TextElement("text:p", "a<b & \"c\" 'd'>");
       W.EndElement();
     }},
    {"line ends",
     [](TKSheet& S) { A1(S).SetData("one\r\ntwo\n\nthree"); },
     [](TKsspXMLWriter& W) {
       // CR LF and LF each become one &#10;, so "one\r\ntwo\n\nthree" gives three breaks. The ODS
       // side instead writes one text:p per line, four in all, the third empty.
       W.OpenElement("Cell");
       ExcelData(W, "one&#10;two&#10;&#10;three", {{"ss:Type", "String"}});
       W.EndElement();
     },
     [](TKsspXMLWriter& W) {
       W.OpenElement("table:table-cell", {{"table:protected", "true"}, {"office:value-type", "string"}});
       for (const char* paragraph : {"one", "two", "", "three"}) W.TextElement("text:p", paragraph);
       W.EndElement();
     }},
    {"text with a character a document cannot hold",
     [](TKSheet& S) { A1(S).SetData("a\x0B" "b\xFF"); },
     [](TKsspXMLWriter& W) {
       // The control byte 0x0B and the lone byte 0xFF each become U+FFFD in the Excel text. The
       // ODS side passes the raw bytes, so the writer must match what TextElement makes of them.
       W.OpenElement("Cell");
       ExcelData(W, "a\xEF\xBF\xBD" "b\xEF\xBF\xBD", {{"ss:Type", "String"}});
       W.EndElement();
     },
     [](TKsspXMLWriter& W) {
       W.OpenElement("table:table-cell", {{"table:protected", "true"}, {"office:value-type", "string"}});
       W.TextElement("text:p", "a\x0B" "b\xFF");
       W.EndElement();
     }},
    {"rich text",
     [](TKSheet& S) { A1(S).SetData("x<B>y</B>"); },
     [](TKsspXMLWriter& W) {
       // Text holding <B> tags goes to Excel unescaped, with the HTML namespace declared on its
       // Data element. ODS treats the same text as plain.
       W.OpenElement("Cell");
       ExcelData(W, "x<B>y</B>", {{"ss:Type", "String"}, {"xmlns", kExcelHtmlNamespace}});
       W.EndElement();
     },
     [](TKsspXMLWriter& W) {
       W.OpenElement("table:table-cell", {{"table:protected", "true"}, {"office:value-type", "string"}});
       W.TextElement("text:p", "x<B>y</B>");
       W.EndElement();
     }},
    {"formula with its result",
     [](TKSheet& S) {
       // The data "6" is the stored result. Excel puts the formula on the Cell and the result in
       // Data; ODS adds table:formula after the value attributes.
       A1(S).SetData("6");
       A1(S).SetCellType(KCNumber);
       A1(S).SetFormula("of:=2*\"3\"");
     },
     [](TKsspXMLWriter& W) {
       W.OpenElement("Cell", {{"ss:Formula", "of:=2*\"3\""}});
       ExcelData(W, "6", {{"ss:Type", "Number"}});
       W.EndElement();
     },
     [](TKsspXMLWriter& W) {
       W.OpenElement("table:table-cell", {{"table:protected", "true"},
                                          {"office:value", "6"},
                                          {"office:value-type", "float"},
                                          {"table:formula", "of:=2*\"3\""}});
       W.TextElement("text:p", "6");
       W.EndElement();
     }},
    {"formula without a result",
     [](TKSheet& S) {
       // With no data, Excel still writes an empty Number Data. ODS writes an empty cell with no
       // value attributes, only protection and the formula.
       A1(S).SetCellType(KCNumber);
       A1(S).SetFormula("of:=1<2");
     },
     [](TKsspXMLWriter& W) {
       W.OpenElement("Cell", {{"ss:Formula", "of:=1<2"}});
       ExcelData(W, "", {{"ss:Type", "Number"}});
       W.EndElement();
     },
     [](TKsspXMLWriter& W) {
       W.EmptyElement("table:table-cell", {{"table:protected", "true"}, {"table:formula", "of:=1<2"}});
     }},
    {"text with a link and a tip",
     [](TKSheet& S) {
       // Excel carries the link and its tip as Cell attributes. The ODS calls have no tip and wrap
       // the text in text:a inside text:p.
       A1(S).SetData("site");
       A1(S).SetHRef("http://example.org/?a=1&b=2");
       A1(S).SetHRefScreenTip("the \"site\"");
     },
     [](TKsspXMLWriter& W) {
       W.OpenElement("Cell", {{"ss:HRef", "http://example.org/?a=1&b=2"}, {"x:HRefScreenTip", "the \"site\""}});
       ExcelData(W, "site", {{"ss:Type", "String"}});
       W.EndElement();
     },
     [](TKsspXMLWriter& W) {
       W.OpenElement("table:table-cell", {{"table:protected", "true"}, {"office:value-type", "string"}});
       W.StartElement("text:p", TKAttrList(), true, false, true);
       W.WriteElement("text:a", "site", {{"xlink:href", "http://example.org/?a=1&b=2"}}, false, false, true);
       W.EndElement();
       W.EndElement();
     }},
    {"number with a link",
     [](TKSheet& S) {
       // A number keeps its office:value attributes and gets the same text:a wrapping as text
       // does.
       A1(S).SetData("42");
       A1(S).SetCellType(KCNumber);
       A1(S).SetHRef("http://example.org/n");
     },
     [](TKsspXMLWriter& W) {
       W.OpenElement("Cell", {{"ss:HRef", "http://example.org/n"}});
       ExcelData(W, "42", {{"ss:Type", "Number"}});
       W.EndElement();
     },
     [](TKsspXMLWriter& W) {
       W.OpenElement("table:table-cell",
                     {{"table:protected", "true"}, {"office:value", "42"}, {"office:value-type", "float"}});
       W.StartElement("text:p", TKAttrList(), true, false, true);
       W.WriteElement("text:a", "42", {{"xlink:href", "http://example.org/n"}}, false, false, true);
       W.EndElement();
       W.EndElement();
     }},
    {"comment with an author, always shown",
     [](TKSheet& S) {
       // Excel writes the Comment after Data, inside the Cell, with ShowAlways "1" and its line
       // break as &#10;. ODS puts the annotation before the cell's paragraph, with dc:creator
       // first and one text:p per comment line.
       A1(S).SetData("7");
       A1(S).SetCellType(KCNumber);
       A1(S).SetShowComment(true);
       A1(S).SetAlwaysShowComment(true);
       A1(S).SetCommentAuthor("Ann & Bob");
       A1(S).SetComment("a <B>note</B>\nin two lines");
     },
     [](TKsspXMLWriter& W) {
       W.OpenElement("Cell");
       ExcelData(W, "7", {{"ss:Type", "Number"}});
       W.OpenElement("Comment", {{"ss:Author", "Ann & Bob"}, {"ss:ShowAlways", "1"}});
       ExcelData(W, "a <B>note</B>&#10;in two lines", {{"xmlns", kExcelHtmlNamespace}});
       W.EndElement();
       W.EndElement();
     },
     [](TKsspXMLWriter& W) {
       W.OpenElement("table:table-cell",
                     {{"table:protected", "true"}, {"office:value", "7"}, {"office:value-type", "float"}});
       W.OpenElement("office:annotation", {{"office:display", "true"}});
       W.TextElement("dc:creator", "Ann & Bob");
       W.TextElement("text:p", "a <B>note</B>");
       W.TextElement("text:p", "in two lines");
       W.EndElement();
       W.TextElement("text:p", "7");
       W.EndElement();
     }},
    {"corner of a merged area, and the cell it covers",
     [](TKSheet& S) {
       // For a 2 by 2 merge at A1, Excel writes only the corner, with MergeAcross and MergeDown 1
       // (size minus one). ODS spans 2 and 2 and follows the corner with a covered cell for B1. B1
       // was made a number with no data, which gives office:value "0". Row 2 is outside the
       // compared row.
       S.SetColCount(2);
       S.SetRowCount(2);
       // ASSERT_EQ works in this lambda because it returns void; a failure stops only the Setup.
       ASSERT_EQ(S.MergeCells()->AddAreaXY(0, 0, 1, 1), TKMergeCells::kAdded);
       A1(S).SetData("wide");
       S.Cell(1, 0)->SetCellType(KCNumber);
     },
     [](TKsspXMLWriter& W) {
       W.OpenElement("Cell", {{"ss:MergeAcross", "1"}, {"ss:MergeDown", "1"}});
       ExcelData(W, "wide", {{"ss:Type", "String"}});
       W.EndElement();
     },
     [](TKsspXMLWriter& W) {
       W.OpenElement("table:table-cell", {{"table:number-columns-spanned", "2"},
                                          {"table:number-rows-spanned", "2"},
                                          {"table:protected", "true"},
                                          {"office:value-type", "string"}});
       W.TextElement("text:p", "wide");
       W.EndElement();
       W.EmptyElement("table:covered-table-cell",
                      {{"table:protected", "true"}, {"office:value", "0"}, {"office:value-type", "float"}});
     }},
    {"truth value",
     [](TKSheet& S) {
       // Data "1" stays "1" in Excel and in the ODS paragraph, while the ODS office:boolean-value
       // becomes "true".
       A1(S).SetData("1");
       A1(S).SetCellType(KCBoolean);
     },
     [](TKsspXMLWriter& W) {
       W.OpenElement("Cell");
       ExcelData(W, "1", {{"ss:Type", "Boolean"}});
       W.EndElement();
     },
     [](TKsspXMLWriter& W) {
       W.OpenElement("table:table-cell",
                     {{"table:protected", "true"}, {"office:boolean-value", "true"}, {"office:value-type", "boolean"}});
       W.TextElement("text:p", "1");
       W.EndElement();
     }},
};

// A workbook with one sheet of one cell (or what Setup makes of it) and two styles, the second
// unprotected.
std::unique_ptr<TTABULON> KindWorkbook(const TCellKind& Kind) {
  // The style count is then raised to two, making index 1 the unprotected style that the plain
  // text case relies on.
  auto workbook = writertest::NewWorkbook(1, 1, 1);
  workbook->Styles()->SetCount(2);
  workbook->Styles()->Items(1)->SetProtect(false);
  Kind.Setup(*workbook->Sheets()->Sheet(0));
  return workbook;
}

// Wraps each piece, so that piece boundaries show in the bytes.
const TKTextConverter kMarkPieces = [](const std::string& Text) {
  // The brackets show in the output where each piece handed to the converter begins and ends, so a
  // writer that joins or splits pieces differently fails the comparison.
  std::string marked = "[";
  marked += Text;
  marked += ']';
  return marked;
};

// What the element calls write at nesting depth Depth (the depth of the cells), with the
// writers' set-up: one space of indentation per level, CR LF breaks, the converter.
std::string ElementCallBytes(const TElementCalls& Calls, int Depth, const TKTextConverter& Converter) {
  // The writer's setup has to match the real writers' exactly: indentation width 1, the converter,
  // and the stream.
  TMemoryStream stream;
  TKsspXMLWriter writer;
  writer.SetIndentWidth(1);
  writer.SetConverter(Converter);
  writer.OpenStream(&stream);
  // Opens Depth dummy "x" elements so that the calls are indented as cells at that depth would be.
  // These elements are never closed, because only the bytes written after them are returned.
  for (int i = 0; i < Depth; ++i) writer.StartElement("x", false, false, true);
  // Flushes before taking the size, so that prefix bytes still buffered are not counted in the
  // result.
  writer.Flush();
  const size_t start = stream.DataString().size();
  Calls(writer);
  // Flushes again so that the last piece of the calls reaches the stream before it is cut.
  writer.Flush();
  return stream.DataString().substr(start);
}

// The bytes between the first row's start tag and the row's end tag, that is, the row's cells.
std::string FirstRowCells(const std::string& Document, std::string_view RowStart, std::string_view RowEnd,
                          int RowDepth, bool Marked) {
  // Only the first match is used, so each case's cells must sit in row 1.
  const size_t row = Document.find(RowStart);
  if (row == std::string::npos) return "<no row>";
  // With marks, the row's start tag piece ends in "]" right after its ">", so one more byte is
  // skipped.
  const size_t from = Document.find('>', row) + (Marked ? 2 : 1);
  // With marks, the piece with the break before the end tag opens with "["; the end tag is
  // searched for as break, RowDepth spaces and tag. For example, depth 3 gives "\r\n   </Row>".
  std::string endPiece = Marked ? "[\r\n" : "\r\n";
  endPiece.append(static_cast<size_t>(RowDepth), ' ');
  endPiece += RowEnd;
  const size_t to = Document.find(endPiece, from);
  if (to == std::string::npos) return "<no row end>";
  return Document.substr(from, to - from);
}

// Writes every sheet of the workbook to memory; a result other than kExcelXmlWritten fails the
// test, but the cells are still compared.
std::string ExcelCells(TTABULON& Workbook, const TKTextConverter& Converter) {
  TMemoryStream stream;
  EXPECT_EQ(WriteExcelXml(Workbook, stream, {}, {}, Converter, "UTF-8", ""), kExcelXmlWritten);
  // Workbook > Worksheet > Table > Row: the row at depth 3, its cells at 4.
  return FirstRowCells(stream.DataString(), "<Row ss:Index=\"1\"", "</Row>", 3, static_cast<bool>(Converter));
}

// Writes sheet 0 only, named "S".
std::string OdsCells(const TTABULON& Workbook, const TKTextConverter& Converter) {
  TMemoryStream stream;
  EXPECT_EQ(WriteOdsContent(Workbook, &stream, {0}, {"S"}, Converter, "UTF-8", ""), kOdsWritten);
  // document-content > body > spreadsheet > table > table-row: the row at depth 4, its cells at 5.
  return FirstRowCells(stream.DataString(), "<table:table-row ", "</table:table-row>", 4, static_cast<bool>(Converter));
}

// Each cell kind runs twice, without and with the marking converter, on a new workbook each time.
TEST(CellPaths, ExcelCellsAreTheBytesOfTheElementCalls) {
  for (const TCellKind& kind : kKinds) {
    for (const TKTextConverter& converter : {TKTextConverter(), kMarkPieces}) {
      SCOPED_TRACE(std::string(kind.Name) + (converter ? ", pieces marked by a converter" : ""));
      auto workbook = KindWorkbook(kind);
      EXPECT_EQ(ExcelCells(*workbook, converter), ElementCallBytes(kind.Excel, 4, converter));
    }
  }
}

// Same as the Excel test but for content.xml, whose cells sit one level deeper.
TEST(CellPaths, OdsCellsAreTheBytesOfTheElementCalls) {
  for (const TCellKind& kind : kKinds) {
    for (const TKTextConverter& converter : {TKTextConverter(), kMarkPieces}) {
      SCOPED_TRACE(std::string(kind.Name) + (converter ? ", pieces marked by a converter" : ""));
      auto workbook = KindWorkbook(kind);
      EXPECT_EQ(OdsCells(*workbook, converter), ElementCallBytes(kind.Ods, 5, converter));
    }
  }
}

}  // namespace
