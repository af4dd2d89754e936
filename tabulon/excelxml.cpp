#include "tabulon/excelxml.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <cmath>
#include <memory>
#include <string_view>
#include <vector>

#include "base/numtext.h"
#include "base/streams.h"
#include "tabulon/cellpieces.h"
#include "tabulon/excelstyles.h"
#include "tabulon/mergemap.h"
#include "tabulon/richtext.h"
#include "tabulon/workbook.h"

namespace {

constexpr std::string_view kSpreadsheetNamespace = "urn:schemas-microsoft-com:office:spreadsheet";
constexpr std::string_view kOfficeNamespace = "urn:schemas-microsoft-com:office:office";
constexpr std::string_view kExcelNamespace = "urn:schemas-microsoft-com:office:excel";
constexpr int32_t kPrefetchRows = 4;

// True for a text that RichTextToXML gives back unchanged: none of < > & " ' CR LF in it.
bool IsPlainText(std::string_view Text) { return TextMarks(Text) == 0; }

// Sizes whose hundredths are equal count as equal (ties round to even).
double Hundredths(double Value) { return std::nearbyint(Value * 100); }

// Appends a size in points with at most five decimals ("48", "12.75", "15.33333").
void AppendSizeText(std::string& Out, double Value) {
  const size_t start = Out.size();
  AppendDecimals(Out, Value, 5);
  std::replace(Out.begin() + static_cast<std::ptrdiff_t>(start), Out.end(), ',', '.');
}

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
    for (int32_t i = 0; i < styleCount; ++i) FStyleRefs.push_back(StyleRefText(i));
  }

  void WriteHead(const std::string& CodePageName, const std::string& BOM);
  void WriteWorksheet(const TKSheet& Sheet, const std::string& Name);

 private:
  static std::string StyleRefText(int64_t Index) {
    std::string text = "s";
    AppendInt(text, Index + kExcelStyleIdOffset);
    return text;
  }

  // The ID that a style index refers to, or null for no style: -1, any other negative index
  // (an ID below "s20" would name no style and readers reject such a file) and indices beyond
  // the style list.
  const std::string* StyleRef(int32_t Index) {
    if (Index < 0 || Index >= static_cast<int32_t>(FStyleRefs.size())) return nullptr;
    return &FStyleRefs[static_cast<size_t>(Index)];
  }
  std::string_view Number(int64_t Value) {
    FNumber.clear();
    AppendInt(FNumber, Value);
    return FNumber;
  }
  std::string_view SizeText(double Value) {
    FNumber.clear();
    AppendSizeText(FNumber, Value);
    return FNumber;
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
  std::string FNumber;
  std::string FRichText;
  TMergeMap FMerges;
  TCellPieces FPieces;

  // State of the row being written.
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
  TKAttributes& attrs = FWriter.Attributes();
  attrs.Clear();
  attrs.Add("progid", "Excel.Sheet");
  FWriter.WritePI("mso-application", true, true);

  attrs.Clear();
  attrs.Add("xmlns", kSpreadsheetNamespace);
  attrs.Add("xmlns:o", kOfficeNamespace);
  attrs.Add("xmlns:x", kExcelNamespace);
  attrs.Add("xmlns:ss", kSpreadsheetNamespace);
  attrs.Add("xmlns:html", kExcelHtmlNamespace);
  FWriter.StartElement("Workbook", true, true, true);

  WriteDocumentProperties();
  WriteExcelWorkbook();
}

void TExcelXmlDocument::WriteDocumentProperties() {
  const TTABULDocumentProperties& props = *FWorkbook.DocumentProperties();
  TKAttributes& attrs = FWriter.Attributes();
  attrs.Clear();
  attrs.Add("xmlns", kOfficeNamespace);
  FWriter.StartElement("DocumentProperties", true, true, true);
  attrs.Clear();
  FWriter.WriteElement("Author", props.Author(), true, false, true);
  FWriter.WriteElement("LastAuthor", props.LastAuthor(), true, false, true);
  FWriter.WriteElement("Created", DateTimeToXmlText(props.Created()) + "Z", true, false, true);
  FWriter.WriteElement("Company", props.Company(), true, false, true);
  FWriter.WriteElement("Version", props.Version(), true, false, true);
  FWriter.EndElement();
}

void TExcelXmlDocument::WriteExcelWorkbook() {
  const TTABULDocumentProperties& props = *FWorkbook.DocumentProperties();
  TKAttributes& attrs = FWriter.Attributes();
  attrs.Clear();
  attrs.Add("xmlns", kExcelNamespace);
  FWriter.StartElement("ExcelWorkbook", true, true, true);
  attrs.Clear();
  FWriter.WriteElement("WindowHeight", Number(props.WindowHeight()), true, false, true);
  FWriter.WriteElement("WindowWidth", Number(props.WindowWidth()), true, false, true);
  FWriter.WriteElement("WindowTopX", Number(props.WindowTopX()), true, false, true);
  FWriter.WriteElement("WindowTopY", Number(props.WindowTopY()), true, false, true);
  if (props.ModeR1C1()) FWriter.WriteEmptyElement("RefModeR1C1", true, true);
  FWriter.WriteElement("ProtectStructure", "False", true, false, true);
  FWriter.WriteElement("ProtectWindows", "False", true, false, true);
  FWriter.EndElement();
}

void TExcelXmlDocument::WriteWorksheet(const TKSheet& Sheet, const std::string& Name) {
  TKAttributes& attrs = FWriter.Attributes();
  attrs.Clear();
  attrs.Add("ss:Name", Name);
  if (Sheet.Protect()) attrs.Add("ss:Protected", "1");
  if (Sheet.RightToLeft()) attrs.Add("ss:RightToLeft", "1");
  FWriter.StartElement("Worksheet", true, true, true);

  attrs.Clear();
  attrs.Add("ss:ExpandedColumnCount", Number(Sheet.ColCount()));
  attrs.Add("ss:ExpandedRowCount", Number(Sheet.RowCount()));
  if (Hundredths(Sheet.DefaultColWidth()) != 4800) attrs.Add("ss:DefaultColumnWidth", SizeText(Sheet.DefaultColWidth()));
  if (Hundredths(Sheet.DefaultRowHeight()) != 1275)
    attrs.Add("ss:DefaultRowHeight", SizeText(Sheet.DefaultRowHeight()));
  attrs.Add("x:FullRows", "1");
  attrs.Add("x:FullColumns", "1");
  FWriter.StartElement("Table", true, true, true);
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
  TKAttributes& attrs = FWriter.Attributes();
  const double defaultWidth = Hundredths(Sheet.DefaultColWidth());
  bool needIndex = false;
  for (int32_t c = 0; c < Sheet.ColCount(); ++c) {
    const TKColOptions& column = *Sheet.Columns(c);
    attrs.Clear();
    if (Hundredths(column.Size()) != defaultWidth) attrs.Add("ss:Width", SizeText(column.Size()));
    if (const std::string* style = StyleRef(column.StyleIndex())) attrs.Add("ss:StyleID", *style);
    if (!column.AutoFit()) attrs.Add("ss:AutoFitWidth", "0");
    if (column.Hidden()) attrs.Add("ss:Hidden", "1");
    if (attrs.Count() == 0) {
      needIndex = true;
      continue;
    }
    if (needIndex) attrs.Insert(0, "ss:Index", Number(int64_t{c} + 1));
    FWriter.WriteEmptyElement("Column", true, true);
    needIndex = false;
  }
  attrs.Clear();
}

// A row with default properties and no written cell produces nothing; every "Row" written
// carries its position. The writer's own list holds the row's attributes until the row is
// opened, which for a row with only ss:Index happens at its first written cell.
void TExcelXmlDocument::WriteRows(const TKSheet& Sheet) {
  TKAttributes& attrs = FWriter.Attributes();
  const double defaultHeight = Hundredths(Sheet.DefaultRowHeight());
  FMerges.Build(Sheet);
  for (int32_t r = 0; r < Sheet.RowCount(); ++r) {
    const TKRowOptions& row = *Sheet.Rows(r);
    attrs.Clear();
    attrs.Add("ss:Index", Number(int64_t{r} + 1));
    if (Hundredths(row.Size()) != defaultHeight) attrs.Add("ss:Height", SizeText(row.Size()));
    if (const std::string* style = StyleRef(row.StyleIndex())) attrs.Add("ss:StyleID", *style);
    if (!row.AutoFit()) attrs.Add("ss:AutoFitHeight", "0");
    if (row.Hidden()) attrs.Add("ss:Hidden", "1");
    FRowOpen = attrs.Count() > 1;
    if (FRowOpen) FWriter.StartElement("Row", true, true, true);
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
  attrs.Clear();
}

void TExcelXmlDocument::OpenRowForCell() {
  if (!FRowOpen) {
    FWriter.StartElement("Row", true, true, true);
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
  if (const std::string* style = StyleRef(cell.CellStyle())) FCellAttributes.Add("ss:StyleID", *style, true);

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
    // A value without markup characters or line breaks is its own XML text.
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
  TKAttributes& attrs = FWriter.Attributes();
  attrs.Clear();
  attrs.Add("xmlns", kExcelNamespace);
  FWriter.StartElement("WorksheetOptions", true, true, true);
  WritePageSetup(options);

  attrs.Clear();
  if (options.PaperSize() != 0) {
    FWriter.StartElement("Print", true, true, true);
    FWriter.WriteEmptyElement("ValidPrinterInfo", true, true);
    FWriter.WriteElement("PaperSizeIndex", Number(options.PaperSize()), true, false, true);
    FWriter.WriteElement("HorizontalResolution", "600", true, false, true);
    FWriter.WriteElement("VerticalResolution", "600", true, false, true);
    FWriter.EndElement();
  }
  if (Sheet.Selected()) FWriter.WriteEmptyElement("Selected", true, true);
  if (options.ActiveCol() != 0 || options.ActiveRow() != 0) {
    FWriter.StartElement("Panes", true, true, true);
    FWriter.StartElement("Pane", true, true, true);
    FWriter.WriteElement("Number", "3", true, false, true);
    if (options.ActiveRow() != 0) FWriter.WriteElement("ActiveRow", Number(options.ActiveRow()), true, false, true);
    if (options.ActiveCol() != 0) FWriter.WriteElement("ActiveCol", Number(options.ActiveCol()), true, false, true);
    FWriter.EndElement();
    FWriter.EndElement();
  }
  if (Sheet.TabColor() != clWindow)
    FWriter.WriteElement("TabColorIndex", Number(static_cast<int32_t>(Sheet.TabColor())), true, false, true);
  FWriter.EndElement();
}

void TExcelXmlDocument::WritePageSetup(const TKSheetOptions& Options) {
  TKAttributes& attrs = FWriter.Attributes();
  attrs.Clear();
  FWriter.StartElement("PageSetup", true, true, true);

  if (!Options.PortraitOrientation()) attrs.Add("x:Orientation", "Landscape");
  if (Options.CenterHorizontal()) attrs.Add("x:CenterHorizontal", "1");
  if (Options.CenterVertical()) attrs.Add("x:CenterVertical", "1");
  if (Options.StartPageNumber() != 1) attrs.Add("x:StartPageNumber", Number(Options.StartPageNumber()));
  if (attrs.Count() > 0) FWriter.WriteEmptyElement("Layout", true, true);

  attrs.Clear();
  attrs.Add("x:Bottom", InchText(Options.MarginBottom(), 15));
  attrs.Add("x:Left", InchText(Options.MarginLeft(), 15));
  attrs.Add("x:Right", InchText(Options.MarginRight(), 15));
  attrs.Add("x:Top", InchText(Options.MarginTop(), 15));
  FWriter.WriteEmptyElement("PageMargins", true, true);

  // Header and footer: the margin is written only where it departs from the usual 13 mm.
  const auto headerFooter = [&](std::string_view Element, uint16_t Margin, const std::string& Data) {
    if (Data.empty()) return;
    attrs.Clear();
    if (Margin != 13) attrs.Add("x:Margin", InchText(Margin, 2));
    attrs.Add("x:Data", Data);
    FWriter.WriteEmptyElement(Element, true, true);
  };
  headerFooter("Header", Options.HeaderMargin(), Options.HeaderData());
  headerFooter("Footer", Options.FooterMargin(), Options.FooterData());
  attrs.Clear();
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
        FWriter.Attributes().Clear();
        FWriter.Attributes().Add("xmlns", kExcelNamespace);
        FWriter.StartElement("PageBreaks", true, true, true);
        FWriter.Attributes().Clear();
        outerOpen = true;
      }
      if (!groupOpen) {
        FWriter.StartElement(Group, static_cast<const TKAttributes*>(nullptr), true, true, true);
        groupOpen = true;
      }
      FWriter.StartElement(Item, static_cast<const TKAttributes*>(nullptr), true, true, true);
      FWriter.WriteElement(Field, Number(i), static_cast<const TKAttributes*>(nullptr), true, false, true);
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

// Passes the writer's 4 KB blocks on to a file in blocks of BlockSize bytes, so that a large
// document costs a few hundred system calls rather than tens of thousands. Flush before the file
// is committed; bytes still held when the object dies are dropped (the save failed anyway).
class TBlockWriteStream : public TStream {
 public:
  TBlockWriteStream(TStream& Target, size_t BlockSize) : FTarget(Target) { FBuffer.reserve(BlockSize); }

  int64_t Read(void*, int64_t) override { return 0; }
  void Write(const void* Buffer, int64_t Count) override {
    if (Count <= 0) return;
    const auto count = static_cast<size_t>(Count);
    if (FBuffer.size() + count > FBuffer.capacity()) Flush();
    if (count >= FBuffer.capacity()) {
      FTarget.Write(Buffer, Count);
      return;
    }
    const char* bytes = static_cast<const char*>(Buffer);
    FBuffer.insert(FBuffer.end(), bytes, bytes + count);
  }
  int64_t Seek(int64_t Offset, TSeekOrigin Origin) override {
    Flush();
    return FTarget.Seek(Offset, Origin);
  }
  void Flush() {
    if (FBuffer.empty()) return;
    FTarget.Write(FBuffer.data(), static_cast<int64_t>(FBuffer.size()));
    FBuffer.clear();
  }

 private:
  TStream& FTarget;
  std::vector<char> FBuffer;
};

constexpr size_t kFileBlockSize = size_t{1} << 20;

}  // namespace

int WriteExcelXml(TTABULON& Workbook, TStream& Stream, const TKESaveIntArray& SheetNumbers,
                  const TKESaveStrArray& SheetNames, const TKTextConverter& Converter,
                  const std::string& CodePageName, const std::string& BOM) {
  TKESaveIntArray pageIndexes;
  TKESaveStrArray pageNames;
  int32_t pageCount = 0;
  const TKSheetSelectionGuard selectionGuard(pageIndexes, pageNames);
  if (!PrepareSheetSelection(Workbook, SheetNumbers, SheetNames, pageIndexes, pageNames, pageCount))
    return kExcelXmlNothingSelected;

  TKsspXMLWriter writer;
  writer.SetIndentWidth(1);
  writer.SetConverter(Converter);
  writer.OpenStream(&Stream);

  TExcelXmlDocument document(Workbook, writer);
  document.WriteHead(CodePageName, BOM);
  WriteExcelStyles(Workbook, writer);
  for (int32_t i = 0; i < pageCount; ++i)
    document.WriteWorksheet(*Workbook.Sheets()->Sheet(pageIndexes[static_cast<size_t>(i)]),
                            pageNames[static_cast<size_t>(i)]);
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
  TBlockWriteStream blocks(*stream, kFileBlockSize);
  const int result = WriteExcelXml(Workbook, blocks, SheetNumbers, SheetNames, Converter, CodePageName, BOM);
  blocks.Flush();
  stream->Commit();
  return result;
}
