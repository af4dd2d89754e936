#include "tabulon/excelxml/excelxml.h"

#include <cmath>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "base/blockstream.h"
#include "base/charclass.h"
#include "base/numtext.h"
#include "base/streams.h"
#include "tabulon/excelxml/excelstyles.h"
#include "tabulon/model/mergemap.h"
#include "tabulon/model/workbook.h"
#include "tabulon/richtext/richtext.h"
#include "tabulon/save/cellpieces.h"
#include "tabulon/save/sheetselection.h"

namespace {

constexpr std::string_view kSpreadsheetNamespace = "urn:schemas-microsoft-com:office:spreadsheet";
constexpr std::string_view kOfficeNamespace = "urn:schemas-microsoft-com:office:office";
constexpr std::string_view kExcelNamespace = "urn:schemas-microsoft-com:office:excel";

// What readers of the format assume where a document says nothing: the column width and the row
// height in points, and the header and footer margin in millimetres (half an inch).
constexpr double kFormatColumnWidth = 48;
constexpr double kFormatRowHeight = 12.75;
constexpr uint16_t kFormatHeaderMargin = 13;
// The resolution stated with a paper size, in dots per inch.
constexpr std::string_view kPrintResolution = "600";
// The pane whose active cell the options name: the lower right one, the only one of a sheet that
// is not split.
constexpr std::string_view kActivePane = "3";

constexpr int32_t kPrefetchRows = 4;
constexpr size_t kFileBlockSize = size_t{1} << 20;

// True for a text that RichTextToXML gives back unchanged: none of < > & " ' CR LF in it, no
// control character, nothing but ASCII.
bool IsPlainText(std::string_view Text) { return !(CharClassesOf(Text) & kCharNeedsXmlCare); }

// Sizes whose hundredths are equal count as equal (ties round to even).
double Hundredths(double Value) { return std::nearbyint(Value * 100); }

// A size in points with at most five decimals ("48", "12.75", "15.33333").
std::string SizeText(double Value) { return CommaToPoint(FormatDecimals(Value, 5)); }

// Millimetres as inches, with at most Decimals decimals.
std::string InchText(double Millimetres, int Decimals) {
  return CommaToPoint(FormatDecimals(Millimetres / 25.4, Decimals));
}

// One document being written: the writer, the attribute lists of the cells and the texts that
// are built again and again, kept so that a cell costs no allocation once they have grown.
class TExcelXmlDocument {
 public:
  TExcelXmlDocument(const TTABULON& Workbook, TKsspXMLWriter& Writer)
      : FWorkbook(Workbook), FWriter(Writer), FPieces(Writer) {
    const int32_t styleCount = Workbook.Styles()->Count();
    FStyleRefs.reserve(static_cast<size_t>(styleCount));
    for (int32_t i = 0; i < styleCount; ++i) FStyleRefs.push_back(ExcelStyleId(i));
  }

  void WriteHead(const std::string& CodePageName, const std::string& BOM);
  void WriteWorksheet(const TKSheet& Sheet, const std::string& Name);

 private:
  // The ID that a style index refers to, or an empty text for no style: -1, any other negative
  // index (an ID below "s20" would name no style and readers reject such a file) and indices
  // beyond the style list.
  std::string_view StyleRef(int32_t Index) const {
    if (Index < 0 || Index >= static_cast<int32_t>(FStyleRefs.size())) return {};
    return FStyleRefs[static_cast<size_t>(Index)];
  }

  void WriteDocumentProperties();
  void WriteExcelWorkbook();
  void WriteColumns(const TKSheet& Sheet);
  void WriteRows(const TKSheet& Sheet);
  void WriteCell(const TKSheet& Sheet, int32_t Col, int32_t Row);
  void OpenRowForCell();
  void WriteWorksheetOptions(const TKSheet& Sheet);
  void WritePageSetup(const TKSheetOptions& Options);
  void WritePageBreaks(const TKSheet& Sheet);

  const TTABULON& FWorkbook;
  TKsspXMLWriter& FWriter;
  std::vector<std::string> FStyleRefs;  // "s20", "s21", ... by style index
  std::string FRichText;
  TMergeMap FMerges;
  TCellPieces FPieces;

  // State of the row being written.
  std::string FRowIndex;  // its ss:Index
  TCellAttributes FCellAttributes;
  TCellAttributes FDataAttributes;
  TCellAttributes FCommentAttributes;
  TCellAttributes FCommentDataAttributes;
  bool FRowOpen = false;
  bool FNeedIndex = false;
  int32_t FWrittenCells = 0;
};

void TExcelXmlDocument::WriteHead(const std::string& CodePageName, const std::string& BOM) {
  WriteXmlDeclaration(FWriter, CodePageName, BOM);
  FWriter.WritePI("mso-application", {{"progid", "Excel.Sheet"}}, true, true);
  FWriter.OpenElement("Workbook", {{"xmlns", kSpreadsheetNamespace},
                                   {"xmlns:o", kOfficeNamespace},
                                   {"xmlns:x", kExcelNamespace},
                                   {"xmlns:ss", kSpreadsheetNamespace},
                                   {"xmlns:html", kExcelHtmlNamespace}});
  WriteDocumentProperties();
  WriteExcelWorkbook();
}

void TExcelXmlDocument::WriteDocumentProperties() {
  const TTABULDocumentProperties& props = *FWorkbook.DocumentProperties();
  FWriter.OpenElement("DocumentProperties", {{"xmlns", kOfficeNamespace}});
  FWriter.TextElement("Author", props.Author());
  FWriter.TextElement("LastAuthor", props.LastAuthor());
  FWriter.TextElement("Created", DateTimeToXmlText(props.Created()) + "Z");
  FWriter.TextElement("Company", props.Company());
  FWriter.TextElement("Version", props.Version());
  FWriter.EndElement();
}

void TExcelXmlDocument::WriteExcelWorkbook() {
  const TTABULDocumentProperties& props = *FWorkbook.DocumentProperties();
  FWriter.OpenElement("ExcelWorkbook", {{"xmlns", kExcelNamespace}});
  FWriter.TextElement("WindowHeight", IntText(props.WindowHeight()));
  FWriter.TextElement("WindowWidth", IntText(props.WindowWidth()));
  FWriter.TextElement("WindowTopX", IntText(props.WindowTopX()));
  FWriter.TextElement("WindowTopY", IntText(props.WindowTopY()));
  if (props.ModeR1C1()) FWriter.EmptyElement("RefModeR1C1");
  FWriter.TextElement("ProtectStructure", "False");
  FWriter.TextElement("ProtectWindows", "False");
  FWriter.EndElement();
}

void TExcelXmlDocument::WriteWorksheet(const TKSheet& Sheet, const std::string& Name) {
  FWriter.OpenElement("Worksheet", {{"ss:Name", Name},
                                    TKAttr::If(Sheet.Protect(), "ss:Protected", "1"),
                                    TKAttr::If(Sheet.RightToLeft(), "ss:RightToLeft", "1")});
  const double colWidth = Sheet.DefaultColWidth();
  const double rowHeight = Sheet.DefaultRowHeight();
  FWriter.OpenElement("Table", {{"ss:ExpandedColumnCount", IntText(Sheet.ColCount())},
                                {"ss:ExpandedRowCount", IntText(Sheet.RowCount())},
                                TKAttr::If(Hundredths(colWidth) != Hundredths(kFormatColumnWidth),
                                           "ss:DefaultColumnWidth", SizeText(colWidth)),
                                TKAttr::If(Hundredths(rowHeight) != Hundredths(kFormatRowHeight),
                                           "ss:DefaultRowHeight", SizeText(rowHeight)),
                                {"x:FullRows", "1"},
                                {"x:FullColumns", "1"}});
  WriteColumns(Sheet);
  WriteRows(Sheet);
  FWriter.EndElement();

  WriteWorksheetOptions(Sheet);
  WritePageBreaks(Sheet);
  FWriter.EndElement();
}

// A column that differs from the defaults in nothing is left out; the next column written then
// names its position.
void TExcelXmlDocument::WriteColumns(const TKSheet& Sheet) {
  const double defaultWidth = Hundredths(Sheet.DefaultColWidth());
  bool needIndex = false;
  for (int32_t c = 0; c < Sheet.ColCount(); ++c) {
    const TKColOptions& column = *Sheet.Columns(c);
    const bool width = Hundredths(column.Size()) != defaultWidth;
    const std::string_view style = StyleRef(column.StyleIndex());
    if (!width && style.empty() && column.AutoFit() && !column.Hidden()) {
      needIndex = true;
      continue;
    }
    FWriter.EmptyElement("Column", {TKAttr::If(needIndex, "ss:Index", IntText(int64_t{c} + 1)),
                                    TKAttr::If(width, "ss:Width", width ? SizeText(column.Size()) : std::string()),
                                    TKAttr::If(!style.empty(), "ss:StyleID", style),
                                    TKAttr::If(!column.AutoFit(), "ss:AutoFitWidth", "0"),
                                    TKAttr::If(column.Hidden(), "ss:Hidden", "1")});
    needIndex = false;
  }
}

// A row with default properties and no written cell produces nothing; every "Row" written
// carries its position. A row with nothing but its position is opened at its first written cell.
void TExcelXmlDocument::WriteRows(const TKSheet& Sheet) {
  const double defaultHeight = Hundredths(Sheet.DefaultRowHeight());
  FMerges.Build(Sheet);
  for (int32_t r = 0; r < Sheet.RowCount(); ++r) {
    const TKRowOptions& row = *Sheet.Rows(r);
    FRowIndex.clear();
    AppendInt(FRowIndex, int64_t{r} + 1);
    const bool height = Hundredths(row.Size()) != defaultHeight;
    const std::string_view style = StyleRef(row.StyleIndex());
    FRowOpen = height || !style.empty() || !row.AutoFit() || row.Hidden();
    if (FRowOpen) {
      FWriter.OpenElement("Row", {{"ss:Index", FRowIndex},
                                  TKAttr::If(height, "ss:Height", height ? SizeText(row.Size()) : std::string()),
                                  TKAttr::If(!style.empty(), "ss:StyleID", style),
                                  TKAttr::If(!row.AutoFit(), "ss:AutoFitHeight", "0"),
                                  TKAttr::If(row.Hidden(), "ss:Hidden", "1")});
    }
    FWrittenCells = 0;
    FNeedIndex = false;
    FMerges.StartRow(r);
    // Cells lie column by column in memory; fetching a later row's cells ahead hides the misses
    // of walking across the columns.
    if (r + kPrefetchRows < Sheet.RowCount())
      for (int32_t c = 0; c < Sheet.ColCount(); ++c) __builtin_prefetch(Sheet.Cell(c, r + kPrefetchRows));
    for (int32_t c = 0; c < Sheet.ColCount(); ++c) WriteCell(Sheet, c, r);
    if (FRowOpen) FWriter.EndElement();
  }
}

void TExcelXmlDocument::OpenRowForCell() {
  if (!FRowOpen) {
    FWriter.OpenElement("Row", {{"ss:Index", FRowIndex}});
    FRowOpen = true;
  }
  FPieces.StartRow();
  ++FWrittenCells;
  FNeedIndex = false;
}

// A cell with nothing to say is skipped (the next written cell names its column); the cell of
// the last column is always written, so that every row spans the whole table, unless a merged
// area covers it; the top-left cell of a merged area is always written.
void TExcelXmlDocument::WriteCell(const TKSheet& Sheet, int32_t Col, int32_t Row) {
  const TKCell& cell = *Sheet.Cell(Col, Row);
  FCellAttributes.Clear();
  const bool indexed = FNeedIndex;
  if (indexed) FCellAttributes.AddNumber("ss:Index", int64_t{Col} + 1);

  const TKCellRect* corner;
  bool inside;
  FMerges.Lookup(Col, corner, inside);
  if (inside && !corner) {
    FNeedIndex = true;
    return;
  }
  if (corner) {
    if (corner->Right - corner->Left > 0) FCellAttributes.AddNumber("ss:MergeAcross", corner->Right - corner->Left);
    if (corner->Bottom - corner->Top > 0) FCellAttributes.AddNumber("ss:MergeDown", corner->Bottom - corner->Top);
  }

  bool hasFormula = false;
  if (const std::string& formula = cell.Formula(); !formula.empty()) {
    FCellAttributes.Add("ss:Formula", formula, false);
    hasFormula = true;
  }
  if (const std::string& href = cell.HRef(); !href.empty()) {
    FCellAttributes.Add("ss:HRef", href, false);
    if (const std::string& tip = cell.HRefScreenTip(); !tip.empty()) FCellAttributes.Add("x:HRefScreenTip", tip, false);
  }
  if (const std::string_view style = StyleRef(cell.CellStyle()); !style.empty())
    FCellAttributes.Add("ss:StyleID", style, true);

  const std::string& data = cell.Data();
  const bool hasData = !data.empty() || hasFormula;
  int content = 0;
  FDataAttributes.Clear();
  if (hasData || Col == Sheet.ColCount() - 1) {
    FDataAttributes.Add("ss:Type", CellTypeToText(cell.CellType()), true);
    ++content;
  }
  FCommentAttributes.Clear();
  FCommentDataAttributes.Clear();
  if (cell.ShowComment()) {
    if (const std::string& author = cell.CommentAuthor(); !author.empty())
      FCommentAttributes.Add("ss:Author", author, false);
    if (cell.AlwaysShowComment()) FCommentAttributes.Add("ss:ShowAlways", "1", true);
    ++content;
  }

  if (content == 0) {
    if (FCellAttributes.Count() == (indexed ? 1 : 0)) {
      FNeedIndex = true;
      return;
    }
    OpenRowForCell();
    FPieces.Tag(0, "Cell", FCellAttributes, true, true);
    return;
  }

  // The data elements carry text that is XML already; their attributes are fixed texts.
  OpenRowForCell();
  FPieces.Tag(0, "Cell", FCellAttributes, true, false);
  bool hasMarkup = false;
  if (hasData) {
    // A value without markup characters, line breaks or bytes that need a look is its own XML
    // text.
    const bool plain = IsPlainText(data);
    if (!plain) {
      FRichText.clear();
      AppendRichTextToXML(data, FRichText, hasMarkup);
      if (hasMarkup) FDataAttributes.Add("xmlns", kExcelHtmlNamespace, true);
    }
    FPieces.Tag(1, "ss:Data", FDataAttributes, false, false);
    FPieces.Text(plain ? std::string_view(data) : std::string_view(FRichText));
    FPieces.EndTag(1, "ss:Data", false);
  }
  if (cell.ShowComment()) {
    FPieces.Tag(1, "Comment", FCommentAttributes, true, false);
    FRichText.clear();
    AppendRichTextToXML(cell.Comment(), FRichText, hasMarkup);
    if (hasMarkup) FCommentDataAttributes.Add("xmlns", kExcelHtmlNamespace, true);
    FPieces.Tag(2, "ss:Data", FCommentDataAttributes, false, false);
    FPieces.Text(FRichText);
    FPieces.EndTag(2, "ss:Data", false);
    FPieces.EndTag(1, "Comment", true);
  }
  FPieces.EndTag(0, "Cell", true);
}

void TExcelXmlDocument::WriteWorksheetOptions(const TKSheet& Sheet) {
  const TKSheetOptions& options = *Sheet.SheetOptions();
  FWriter.OpenElement("WorksheetOptions", {{"xmlns", kExcelNamespace}});
  WritePageSetup(options);
  if (options.PaperSize() != 0) {
    FWriter.OpenElement("Print");
    FWriter.EmptyElement("ValidPrinterInfo");
    FWriter.TextElement("PaperSizeIndex", IntText(options.PaperSize()));
    FWriter.TextElement("HorizontalResolution", kPrintResolution);
    FWriter.TextElement("VerticalResolution", kPrintResolution);
    FWriter.EndElement();
  }
  if (Sheet.Selected()) FWriter.EmptyElement("Selected");
  if (options.ActiveCol() != 0 || options.ActiveRow() != 0) {
    FWriter.OpenElement("Panes");
    FWriter.OpenElement("Pane");
    FWriter.TextElement("Number", kActivePane);
    if (options.ActiveRow() != 0) FWriter.TextElement("ActiveRow", IntText(options.ActiveRow()));
    if (options.ActiveCol() != 0) FWriter.TextElement("ActiveCol", IntText(options.ActiveCol()));
    FWriter.EndElement();
    FWriter.EndElement();
  }
  if (Sheet.TabColor() != clWindow) FWriter.TextElement("TabColorIndex", IntText(static_cast<int32_t>(Sheet.TabColor())));
  FWriter.EndElement();
}

void TExcelXmlDocument::WritePageSetup(const TKSheetOptions& Options) {
  FWriter.OpenElement("PageSetup");
  FWriter.EmptyElementIfAny("Layout", {TKAttr::If(!Options.PortraitOrientation(), "x:Orientation", "Landscape"),
                                       TKAttr::If(Options.CenterHorizontal(), "x:CenterHorizontal", "1"),
                                       TKAttr::If(Options.CenterVertical(), "x:CenterVertical", "1"),
                                       TKAttr::If(Options.StartPageNumber() != 1, "x:StartPageNumber",
                                                  IntText(Options.StartPageNumber()))});
  FWriter.EmptyElement("PageMargins", {{"x:Bottom", InchText(Options.MarginBottom(), 15)},
                                       {"x:Left", InchText(Options.MarginLeft(), 15)},
                                       {"x:Right", InchText(Options.MarginRight(), 15)},
                                       {"x:Top", InchText(Options.MarginTop(), 15)}});
  // Header and footer: the margin is written only where it departs from the format's own.
  const auto headerFooter = [&](std::string_view Element, uint16_t Margin, const std::string& Data) {
    if (Data.empty()) return;
    FWriter.EmptyElement(Element, {TKAttr::If(Margin != kFormatHeaderMargin, "x:Margin", InchText(Margin, 2)),
                                   {"x:Data", Data}});
  };
  headerFooter("Header", Options.HeaderMargin(), Options.HeaderData());
  headerFooter("Footer", Options.FooterMargin(), Options.FooterData());
  FWriter.EndElement();
}

// Breaks before the first column or row mean nothing and are not looked at.
void TExcelXmlDocument::WritePageBreaks(const TKSheet& Sheet) {
  bool outerOpen = false;
  const auto writeBreaks = [&](int32_t Count, auto HasBreak, std::string_view Group, std::string_view Item,
                               std::string_view Field) {
    bool groupOpen = false;
    for (int32_t i = 1; i < Count; ++i) {
      if (!HasBreak(i)) continue;
      if (!outerOpen) {
        FWriter.OpenElement("PageBreaks", {{"xmlns", kExcelNamespace}});
        outerOpen = true;
      }
      if (!groupOpen) {
        FWriter.OpenElement(Group);
        groupOpen = true;
      }
      FWriter.OpenElement(Item);
      FWriter.TextElement(Field, IntText(i));
      FWriter.EndElement();
    }
    if (groupOpen) FWriter.EndElement();
  };
  writeBreaks(
      Sheet.ColCount(), [&](int32_t c) { return Sheet.Columns(c)->PageBreak(); }, "ColBreaks", "ColBreak",
      "Column");
  writeBreaks(
      Sheet.RowCount(), [&](int32_t r) { return Sheet.Rows(r)->PageBreak(); }, "RowBreaks", "RowBreak", "Row");
  if (outerOpen) FWriter.EndElement();
}

}  // namespace

int WriteExcelXml(TTABULON& Workbook, TStream& Stream, const TKESaveIntArray& SheetNumbers,
                  const TKESaveStrArray& SheetNames, const TKTextConverter& Converter,
                  const std::string& CodePageName, const std::string& BOM) {
  const TSheetSelection selection(Workbook, SheetNumbers, SheetNames);
  if (!selection.Selected()) return kExcelXmlNothingSelected;

  TKsspXMLWriter writer;
  writer.SetIndentWidth(1);
  writer.SetConverter(Converter);
  writer.OpenStream(&Stream);

  TExcelXmlDocument document(Workbook, writer);
  document.WriteHead(CodePageName, BOM);
  WriteExcelStyles(Workbook, writer);
  for (int32_t i = 0; i < selection.PageCount(); ++i)
    document.WriteWorksheet(*Workbook.Sheets()->Sheet(selection.PageIndexes()[static_cast<size_t>(i)]),
                            selection.PageNames()[static_cast<size_t>(i)]);
  writer.Close();
  return kExcelXmlWritten;
}

int SaveWorkbookAsExcelXml(TTABULON& Workbook, const std::string& FileName, const TKESaveIntArray& SheetNumbers,
                           const TKESaveStrArray& SheetNames, const TKTextConverter& Converter,
                           const std::string& CodePageName, const std::string& BOM) {
  std::unique_ptr<TSafeFileStream> stream;
  try {
    stream = std::make_unique<TSafeFileStream>(FileName);
  } catch (const EStreamError&) {
    return kExcelXmlNotCreated;
  }
  // Without a selection the target becomes an empty file, as a created-then-abandoned file would.
  const auto block = std::make_unique_for_overwrite<char[]>(kFileBlockSize);
  TBlockWriteStream blocks(*stream, std::span(block.get(), kFileBlockSize));
  const int result = WriteExcelXml(Workbook, blocks, SheetNumbers, SheetNames, Converter, CodePageName, BOM);
  blocks.Flush();
  stream->Commit();
  return result;
}
