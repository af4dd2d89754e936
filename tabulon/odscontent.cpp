#include "tabulon/odscontent.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/numtext.h"
#include "tabulon/cellpieces.h"
#include "tabulon/mergemap.h"
#include "tabulon/sheets.h"
#include "tabulon/workbook.h"

const TOdsNamespace kOdsNamespaces[kOdsNamespaceCount] = {
    {"xmlns:office", "urn:oasis:names:tc:opendocument:xmlns:office:1.0"},
    {"xmlns:style", "urn:oasis:names:tc:opendocument:xmlns:style:1.0"},
    {"xmlns:text", "urn:oasis:names:tc:opendocument:xmlns:text:1.0"},
    {"xmlns:table", "urn:oasis:names:tc:opendocument:xmlns:table:1.0"},
    {"xmlns:draw", "urn:oasis:names:tc:opendocument:xmlns:drawing:1.0"},
    {"xmlns:fo", "urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"},
    {"xmlns:xlink", "http://www.w3.org/1999/xlink"},
    {"xmlns:dc", "http://purl.org/dc/elements/1.1/"},
    {"xmlns:meta", "urn:oasis:names:tc:opendocument:xmlns:meta:1.0"},
    {"xmlns:number", "urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0"},
    {"xmlns:presentation", "urn:oasis:names:tc:opendocument:xmlns:presentation:1.0"},
    {"xmlns:svg", "urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"},
    {"xmlns:chart", "urn:oasis:names:tc:opendocument:xmlns:chart:1.0"},
    {"xmlns:dr3d", "urn:oasis:names:tc:opendocument:xmlns:dr3d:1.0"},
    {"xmlns:math", "http://www.w3.org/1998/Math/MathML"},
    {"xmlns:form", "urn:oasis:names:tc:opendocument:xmlns:form:1.0"},
    {"xmlns:script", "urn:oasis:names:tc:opendocument:xmlns:script:1.0"},
    {"xmlns:ooo", "http://openoffice.org/2004/office"},
    {"xmlns:ooow", "http://openoffice.org/2004/writer"},
    {"xmlns:oooc", "http://openoffice.org/2004/calc"},
    {"xmlns:dom", "http://www.w3.org/2001/xml-events"},
    {"xmlns:xforms", "http://www.w3.org/2002/xforms"},
    {"xmlns:xsd", "http://www.w3.org/2001/XMLSchema"},
    {"xmlns:xsi", "http://www.w3.org/2001/XMLSchema-instance"},
    {"xmlns:rpt", "http://openoffice.org/2005/report"},
    {"xmlns:of", "urn:oasis:names:tc:opendocument:xmlns:of:1.2"},
    {"xmlns:xhtml", "http://www.w3.org/1999/xhtml"},
    {"xmlns:grddl", "http://www.w3.org/2003/g/data-view#"},
    {"xmlns:tableooo", "http://openoffice.org/2009/table"},
    {"xmlns:field", "urn:openoffice:names:experimental:ooo-ms-interop:xmlns:field:1.0"},
    {"xmlns:formx", "urn:openoffice:names:experimental:ooxml-odf-interop:xmlns:form:1.0"},
    {"xmlns:css3t", "http://www.w3.org/TR/css3-text/"},
    {"office:version", "1.2"},
};

void AddOdsNamespaces(TKsspXMLWriter& Writer, std::initializer_list<int> Numbers) {
  for (const int number : Numbers) {
    if (number < 1 || number > kOdsNamespaceCount) continue;
    const TOdsNamespace& entry = kOdsNamespaces[number - 1];
    Writer.Attributes().Add(entry.Name, entry.Value, false);
  }
}

void SetUpOdsWriter(TKsspXMLWriter& Writer, const TKTextConverter& Converter) {
  Writer.SetIndentWidth(1);
  Writer.SetIndentChar(' ');
  Writer.SetConverter(Converter);
}

namespace {

constexpr int32_t kPrefetchRows = 4;

// The element forms of the document outside the cells ("open" and "empty"); cells are written as
// pieces in the same forms.
void OpenElement(TKsspXMLWriter& W, std::string_view Name) { W.StartElement(Name, true, true, true); }
void EmptyElement(TKsspXMLWriter& W, std::string_view Name) { W.WriteEmptyElement(Name, true, true); }

// Prefix followed by the decimal number: "co0", "ro12", "ce3".
std::string NumberedName(std::string_view Prefix, int64_t Number) {
  std::string name(Prefix);
  AppendInt(name, Number);
  return name;
}

// The model's font name "default" stands for the font every consumer has.
std::string_view DocumentFontName(const std::string& ModelName) {
  return ModelName == TFont::kDefaultName ? std::string_view("Arial") : std::string_view(ModelName);
}

const char* VerticalAlignText(TKVerticalAlignment Value) {
  switch (Value) {
    case KVTop:
      return "top";
    case KVBottom:
      return "bottom";
    case KVCenter:
      return "middle";
    default:
      return "automatic";
  }
}

const char* TextAlignText(TKHorizontalAlignment Value) {
  switch (Value) {
    case KHCenter:
    case KHCenterAcrossSelection:
    case KHDistributed:
      return "center";
    case KHRight:
      return "end";
    case KHJustify:
    case KHJustifyDistributed:
      return "justify";
    default:
      return "start";
  }
}

// "#" and the six hex digits of a colour.
std::string HashColorText(TColor Color) {
  std::string text(1, '#');
  text += ColorToHex(Color);
  return text;
}

bool IsAbsentSide(const TKBorderStyle& Side) { return Side.LineStyle() == KEContinuous && Side.Weight() == 0; }

void AddBorderSide(TKAttributes& Attrs, const TKBorder& Border, int Index) {
  static constexpr const char* kSideAttributes[TKBorder::kSideCount] = {
      "fo:border-left", "fo:border-top", "fo:border-right", "fo:border-bottom", "style:diagonal-bl-tr",
      "style:diagonal-tl-br"};
  const TKBorderStyle& side = *Border.Sides(Index);
  if (!IsAbsentSide(side)) Attrs.Add(kSideAttributes[Index], OdsBorderText(side));
}

// Adds the three attributes Name, Name-asian and Name-complex of a font property. The first one
// lives in the fo: namespace for some properties and in style: for others.
void AddFontTriple(TKAttributes& Attrs, std::string_view First, std::string_view Base, std::string_view Value) {
  Attrs.Add(First, Value);
  Attrs.Add(std::string("style:") + std::string(Base) + "-asian", Value);
  Attrs.Add(std::string("style:") + std::string(Base) + "-complex", Value);
}

// The steps of one WriteOdsContent call, with its style number tables.
class TOdsContentWriter {
 public:
  TOdsContentWriter(const TTABULON& Workbook, TKsspXMLWriter& Writer, const TKESaveIntArray& PageIndexes,
                    const TKESaveStrArray& PageNames)
      : FWorkbook(Workbook), FWriter(Writer), FAttrs(Writer.Attributes()), FPageIndexes(PageIndexes),
        FPageNames(PageNames), FStyles(*Workbook.Styles()), FPieces(Writer) {
    for (int32_t s = 0; s < FStyles.Count(); ++s) {
      FCellStyleNames.push_back(NumberedName("ce", s));
      FStyleProtects.push_back(FStyles.Items(s)->Protect());
    }
    // Items(-1) and any index beyond the list give the workbook's default style.
    FDefaultProtects = FStyles.Items(-1)->Protect();
  }

  void WriteColumnStyles();
  void WriteRowStyles();
  void WriteCellStyles();
  void WriteTables();

 private:
  const TKSheet* SheetAt(size_t Position) const {
    return FWorkbook.Sheets()->Sheet(FPageIndexes[Position]);
  }
  void WriteOdsColumnStyle(const TKColOptions& Column, int32_t Number);
  void WriteOdsRowStyle(const std::string& HeightText, bool PageBreak, bool OptimalHeight,
                        const std::string& Background, int32_t Number);
  void WriteOdsTable(size_t Position, const TKSheet* Sheet, const std::string& TableName);
  void WriteOdsCell(const TKSheet& Sheet, int32_t Col, int32_t Row);
  // The paragraphs of a text without a link at cell level Level (1: the cell's own, 2: its
  // comment's), as pieces.
  void PieceParagraphs(int Level, std::string_view Text);
  enum class TPlainCellKind { Empty, Text, Number };
  struct TPlainCellTag {
    bool Ready = false;
    std::string Before;
    std::string After;
  };
  const TPlainCellTag& PlainCellTag(int32_t Style, TPlainCellKind Kind);
  bool WritePlainCell(const TKCell& Cell);
  std::string_view CellStyleName(int32_t Index);
  bool StyleProtects(int32_t Index) const {
    return Index >= 0 && Index < static_cast<int32_t>(FStyleProtects.size()) ? FStyleProtects[static_cast<size_t>(Index)]
                                                                              : FDefaultProtects;
  }

  const TTABULON& FWorkbook;
  TKsspXMLWriter& FWriter;
  TKAttributes& FAttrs;
  const TKESaveIntArray& FPageIndexes;
  const TKESaveStrArray& FPageNames;
  const TKStyles& FStyles;
  std::vector<std::string> FCellStyleNames;
  std::vector<bool> FStyleProtects;
  bool FDefaultProtects = false;
  TCellPieces FPieces;
  TMergeMap FMerges;
  std::vector<TPlainCellTag> FPlainCellTags;  // per style (from -1) and kind
  TCellAttributes FCellAttributes;
  TCellAttributes FAnnotationAttributes;  // of the annotation or the link, one at a time
  TCellAttributes FNoAttributes;
  std::string FValueText;
  std::string FScratchName;
  std::string FParagraph;
  // Per selection position, per column (row): the number of the automatic style it uses.
  std::vector<std::vector<int32_t>> FColumnStyleNumbers;
  std::vector<std::vector<int32_t>> FRowStyleNumbers;
};

std::string_view TOdsContentWriter::CellStyleName(int32_t Index) {
  if (Index >= 0 && Index < static_cast<int32_t>(FCellStyleNames.size()))
    return FCellStyleNames[static_cast<size_t>(Index)];
  FScratchName = NumberedName("ce", Index);
  return FScratchName;
}

void TOdsContentWriter::WriteColumnStyles() {
  // Columns share a style when their whole-pixel widths and page-break flags are equal, across
  // sheets too; the first column of a group writes it under its running number.
  std::unordered_map<uint64_t, int32_t> shared;
  int32_t n = 0;
  FColumnStyleNumbers.resize(FPageIndexes.size());
  for (size_t p = 0; p < FPageIndexes.size(); ++p) {
    const TKSheet* sheet = SheetAt(p);
    const int32_t colCount = sheet ? sheet->ColCount() : 0;
    std::vector<int32_t>& numbers = FColumnStyleNumbers[p];
    numbers.assign(static_cast<size_t>(colCount), -1);
    for (int32_t c = 0; c < colCount; ++c, ++n) {
      const TKColOptions& column = *sheet->Columns(c);
      const uint64_t key = (static_cast<uint64_t>(static_cast<uint32_t>(column.SizePix())) << 1) |
                           (column.PageBreak() ? 1u : 0u);
      const auto [it, added] = shared.try_emplace(key, n);
      if (added) WriteOdsColumnStyle(column, n);
      numbers[static_cast<size_t>(c)] = it->second;
    }
  }
}

void TOdsContentWriter::WriteOdsColumnStyle(const TKColOptions& Column, int32_t Number) {
  FAttrs.Clear();
  FAttrs.Add("style:name", NumberedName("co", Number));
  FAttrs.Add("style:family", "table-column");
  OpenElement(FWriter, "style:style");
  FAttrs.Clear();
  FAttrs.Add("fo:break-before", Column.PageBreak() ? "column" : "auto");
  FAttrs.Add("style:column-width", OdsLengthText(Column.SizeMM()));
  EmptyElement(FWriter, "style:table-column-properties");
  FWriter.EndElement();
}

void TOdsContentWriter::WriteRowStyles() {
  // Rows share a style only when every property the style writes is equal: height text, page
  // break, optimal-height flag and background colour.
  std::unordered_map<std::string, int32_t> shared;
  std::string key;
  int32_t m = 0;
  const TKStyle& defaultStyle = *FStyles.DefaultStyle();
  FRowStyleNumbers.resize(FPageIndexes.size());
  for (size_t p = 0; p < FPageIndexes.size(); ++p) {
    const TKSheet* sheet = SheetAt(p);
    const int32_t rowCount = sheet ? sheet->RowCount() : 0;
    std::vector<int32_t>& numbers = FRowStyleNumbers[p];
    numbers.assign(static_cast<size_t>(rowCount), -1);
    for (int32_t r = 0; r < rowCount; ++r, ++m) {
      const TKRowOptions& row = *sheet->Rows(r);
      const std::string height = OdsLengthText(row.SizeMM());
      const bool optimal = std::fabs(row.Size() - sheet->DefaultRowHeight()) < 0.001;
      std::string background;
      const int32_t styleIndex = row.StyleIndex();
      if (styleIndex >= 0 && styleIndex < FStyles.Count()) {
        const TColor color = FStyles.Items(styleIndex)->BGColor();
        if (color != defaultStyle.BGColor()) background = HashColorText(color);
      }
      key = height;
      key += row.PageBreak() ? "|1" : "|0";
      key += optimal ? '1' : '0';
      key += background;
      const auto [it, added] = shared.try_emplace(key, m);
      if (added) WriteOdsRowStyle(height, row.PageBreak(), optimal, background, m);
      numbers[static_cast<size_t>(r)] = it->second;
    }
  }
}

void TOdsContentWriter::WriteOdsRowStyle(const std::string& HeightText, bool PageBreak, bool OptimalHeight,
                                         const std::string& Background, int32_t Number) {
  FAttrs.Clear();
  FAttrs.Add("style:name", NumberedName("ro", Number));
  FAttrs.Add("style:family", "table-row");
  OpenElement(FWriter, "style:style");
  FAttrs.Clear();
  FAttrs.Add("fo:break-before", PageBreak ? "page" : "auto");
  FAttrs.Add("style:row-height", HeightText);
  if (OptimalHeight) FAttrs.Add("style:use-optimal-row-height", "true");
  if (!Background.empty()) FAttrs.Add("fo:background-color", Background);
  EmptyElement(FWriter, "style:table-row-properties");
  FWriter.EndElement();
}

void TOdsContentWriter::WriteCellStyles() {
  for (int32_t s = 0; s < FStyles.Count(); ++s) {
    FAttrs.Clear();
    FAttrs.Add("style:name", FCellStyleNames[static_cast<size_t>(s)]);
    FAttrs.Add("style:family", "table-cell");
    OpenElement(FWriter, "style:style");
    WriteOdsCellStyleProperties(FWorkbook, FWriter, s, false);
    FWriter.EndElement();
  }
}

void TOdsContentWriter::WriteTables() {
  for (size_t p = 0; p < FPageIndexes.size(); ++p) {
    static const std::string kNoName;
    WriteOdsTable(p, SheetAt(p), p < FPageNames.size() ? FPageNames[p] : kNoName);
  }
}

void TOdsContentWriter::WriteOdsTable(size_t Position, const TKSheet* Sheet, const std::string& TableName) {
  FAttrs.Clear();
  FAttrs.Add("table:name", TableName);
  if (Sheet && Sheet->Protect()) FAttrs.Add("table:protected", "true");
  OpenElement(FWriter, "table:table");
  if (Sheet) {
    const std::vector<int32_t>& columnNumbers = FColumnStyleNumbers[Position];
    for (int32_t c = 0; c < Sheet->ColCount(); ++c) {
      const TKColOptions& column = *Sheet->Columns(c);
      FAttrs.Clear();
      FAttrs.Add("table:style-name", NumberedName("co", columnNumbers[static_cast<size_t>(c)]));
      if (column.Hidden()) FAttrs.Add("table:visibility", "collapse");
      FAttrs.Add("table:default-cell-style-name",
                 column.StyleIndex() >= 0 ? CellStyleName(column.StyleIndex()) : std::string_view("Default"));
      EmptyElement(FWriter, "table:table-column");
    }

    FMerges.Build(*Sheet);
    const std::vector<int32_t>& rowNumbers = FRowStyleNumbers[Position];
    std::string rowStyleName;
    int32_t rowStyleNumber = -1;
    for (int32_t r = 0; r < Sheet->RowCount(); ++r) {
      const TKRowOptions& row = *Sheet->Rows(r);
      if (rowNumbers[static_cast<size_t>(r)] != rowStyleNumber) {
        rowStyleNumber = rowNumbers[static_cast<size_t>(r)];
        rowStyleName = NumberedName("ro", rowStyleNumber);
      }
      FAttrs.Clear();
      FAttrs.Add("table:style-name", rowStyleName);
      if (row.StyleIndex() >= 0) FAttrs.Add("table:default-cell-style-name", CellStyleName(row.StyleIndex()));
      if (row.Hidden()) FAttrs.Add("table:visibility", "collapse");
      OpenElement(FWriter, "table:table-row");
      FPieces.StartRow();
      FMerges.StartRow(r);
      // Cells lie column by column in memory; fetching a later row's cells ahead hides the
      // misses of walking across the columns.
      if (r + kPrefetchRows < Sheet->RowCount())
        for (int32_t c = 0; c < Sheet->ColCount(); ++c) __builtin_prefetch(Sheet->Cell(c, r + kPrefetchRows));
      for (int32_t c = 0; c < Sheet->ColCount(); ++c) WriteOdsCell(*Sheet, c, r);
      FWriter.EndElement();
    }
  }
  FWriter.EndElement();
}

// True when Text already is OdsNumberText of its own value, so that it can be the office:value as
// it stands: an optional '-', digits without a leading zero (a lone 0 before the point), an
// optional point with digits that do not end in 0, at most 14 digits in all (their double gives
// them back exactly, and rounded to 15 significant digits keeps its decimal exponent), and not
// "-0". A report holds millions of such cells; parsing each one and formatting it again was a
// quarter of the time content.xml took.
bool IsOdsNumberText(std::string_view Text) {
  size_t i = Text.size() > 0 && Text[0] == '-' ? 1 : 0;
  const size_t integerStart = i;
  while (i < Text.size() && Text[i] >= '0' && Text[i] <= '9') ++i;
  const size_t integerDigits = i - integerStart;
  if (integerDigits == 0 || (integerDigits > 1 && Text[integerStart] == '0')) return false;
  size_t fractionDigits = 0;
  if (i < Text.size()) {
    if (Text[i] != '.') return false;
    const size_t fractionStart = ++i;
    while (i < Text.size() && Text[i] >= '0' && Text[i] <= '9') ++i;
    fractionDigits = i - fractionStart;
    if (i != Text.size() || fractionDigits == 0 || Text.back() == '0') return false;
  }
  if (integerDigits + fractionDigits > 14) return false;
  return !(integerStart == 1 && fractionDigits == 0 && Text[1] == '0');
}

// The start tag of a plain cell for a style and a kind of content, made once: an empty cell
// ("empty" form, whole), a text cell (up to its ">"), or a number cell (up to the opening quote of
// office:value; After holds the rest of the tag).
const TOdsContentWriter::TPlainCellTag& TOdsContentWriter::PlainCellTag(int32_t Style, TPlainCellKind Kind) {
  const bool named = Style >= 0 && Style < FStyles.Count();
  const size_t slot = static_cast<size_t>(named ? Style + 1 : 0) * 3 + static_cast<size_t>(Kind);
  if (FPlainCellTags.size() <= slot) FPlainCellTags.resize(static_cast<size_t>(FStyles.Count() + 1) * 3);
  TPlainCellTag& tag = FPlainCellTags[slot];
  if (tag.Ready) return tag;
  const char quote = FPieces.Quote();
  const auto attribute = [quote](std::string& Out, std::string_view Name, std::string_view Value) {
    Out.append(" ").append(Name).append("=").append(1, quote).append(Value).append(1, quote);
  };
  tag.Before = "<table:table-cell";
  if (named) attribute(tag.Before, "table:style-name", FCellStyleNames[static_cast<size_t>(Style)]);
  if (StyleProtects(Style)) attribute(tag.Before, "table:protected", "true");
  switch (Kind) {
    case TPlainCellKind::Empty:
      tag.Before += "/>";
      break;
    case TPlainCellKind::Text:
      attribute(tag.Before, "office:value-type", "string");
      tag.Before += ">";
      break;
    case TPlainCellKind::Number:
      tag.Before.append(" office:value=").append(1, quote);
      tag.After.assign(1, quote);
      attribute(tag.After, "office:value-type", "float");
      tag.After += ">";
      break;
  }
  tag.Ready = true;
  return tag;
}

// A cell outside every merged area, without formula, comment or link, whose text needs no
// escaping and is one paragraph: nearly every cell of a report. Written in one piece from the
// tags made once per style, with the bytes the general path gives. False (nothing written) for
// any other cell, and whenever a converter must see each piece on its own.
bool TOdsContentWriter::WritePlainCell(const TKCell& Cell) {
  if (FPieces.PerPiece() || Cell.ShowComment() || !Cell.Formula().empty()) return false;
  const std::string& data = Cell.Data();
  TPlainCellKind kind = TPlainCellKind::Text;
  switch (Cell.CellType()) {
    case KCNumber:
      if (!IsOdsNumberText(data)) return false;
      kind = TPlainCellKind::Number;
      break;
    case KCBoolean:
      return false;
    default:
      if (data.empty()) {
        kind = TPlainCellKind::Empty;
      } else if (TextMarks(data) != 0 || !Cell.HRef().empty()) {
        return false;
      }
      break;
  }
  const TPlainCellTag& tag = PlainCellTag(Cell.CellStyle(), kind);
  const std::string_view cellBreak = FPieces.Break(0);
  if (kind == TPlainCellKind::Empty) {
    char* out = FPieces.Reserve(cellBreak.size() + tag.Before.size());
    out = TCellPieces::Put(out, cellBreak);
    FPieces.Done(TCellPieces::Put(out, tag.Before));
    return true;
  }
  static constexpr std::string_view kParagraph = "<text:p>";
  static constexpr std::string_view kParagraphEnd = "</text:p>";
  static constexpr std::string_view kCellEnd = "</table:table-cell>";
  const std::string_view paragraphBreak = FPieces.Break(1);
  const bool number = kind == TPlainCellKind::Number;
  char* out = FPieces.Reserve(2 * cellBreak.size() + tag.Before.size() + (number ? data.size() : 0) + tag.After.size() +
                              paragraphBreak.size() + kParagraph.size() + data.size() + kParagraphEnd.size() +
                              kCellEnd.size());
  out = TCellPieces::Put(out, cellBreak);
  out = TCellPieces::Put(out, tag.Before);
  if (number) {
    out = TCellPieces::Put(out, data);
    out = TCellPieces::Put(out, tag.After);
  }
  out = TCellPieces::Put(out, paragraphBreak);
  out = TCellPieces::Put(out, kParagraph);
  out = TCellPieces::Put(out, data);
  out = TCellPieces::Put(out, kParagraphEnd);
  out = TCellPieces::Put(out, cellBreak);
  FPieces.Done(TCellPieces::Put(out, kCellEnd));
  return true;
}

// A cell is written as ready pieces (see TCellPieces) in exactly the forms the element calls give:
// "open" for a cell with content, "empty" for one without, "text" for each paragraph, and for a
// link a paragraph opened without a break around an "inline" text:a.
void TOdsContentWriter::WriteOdsCell(const TKSheet& Sheet, int32_t Col, int32_t Row) {
  const TKCell& cell = *Sheet.Cell(Col, Row);
  const TKCellRect* corner = nullptr;
  bool inside = false;
  FMerges.Lookup(Col, corner, inside);
  if (!corner && !inside && WritePlainCell(cell)) return;
  const std::string_view element =
      !corner && inside ? std::string_view("table:covered-table-cell") : std::string_view("table:table-cell");

  TCellAttributes& attrs = FCellAttributes;
  attrs.Clear();
  if (corner) {
    attrs.AddNumber("table:number-columns-spanned", int64_t{corner->Right} - corner->Left + 1);
    attrs.AddNumber("table:number-rows-spanned", int64_t{corner->Bottom} - corner->Top + 1);
  }
  const int32_t style = cell.CellStyle();
  if (style >= 0 && style < FStyles.Count()) attrs.Add("table:style-name", FCellStyleNames[static_cast<size_t>(style)], true);
  if (StyleProtects(style)) attrs.Add("table:protected", "true", true);

  const std::string& data = cell.Data();
  const std::string& formula = cell.Formula();
  // A formula without a stored result gets no cached value: readers that trust cached values
  // (LibreOffice does for cells with a style) would show 0 or false instead of computing it.
  const bool uncomputed = data.empty() && !formula.empty();
  switch (uncomputed ? KCString : cell.CellType()) {
    case KCNumber:
      // The number text is built locale-free, so it already has a point as separator.
      if (IsOdsNumberText(data)) {
        attrs.Add("office:value", data, true);
      } else {
        FValueText = OdsNumberText(CellTextToFloat(data, 0));
        attrs.Add("office:value", FValueText, true);
      }
      attrs.Add("office:value-type", "float", true);
      break;
    case KCBoolean:
      attrs.Add("office:boolean-value", OdsBoolText(CellTextToBool(data, false)), true);
      attrs.Add("office:value-type", "boolean", true);
      break;
    default:
      // A cell with text but no value type is shown empty by some readers; say it is a string.
      if (!data.empty()) attrs.Add("office:value-type", "string", true);
      break;
  }
  if (!formula.empty()) attrs.Add("table:formula", formula, false);

  const bool annotated = cell.ShowComment();
  if (!annotated && data.empty()) {
    FPieces.Tag(0, element, attrs, true, true);
    return;
  }
  FPieces.Tag(0, element, attrs, true, false);
  if (annotated) {
    TCellAttributes& display = FAnnotationAttributes;
    display.Clear();
    if (cell.AlwaysShowComment()) display.Add("office:display", "true", true);
    FPieces.Tag(1, "office:annotation", display, true, false);
    if (!cell.CommentAuthor().empty()) {
      FPieces.Tag(2, "dc:creator", FNoAttributes, true, false);
      FPieces.EscapedText(cell.CommentAuthor(), TextMarks(cell.CommentAuthor()));
      FPieces.EndTag(2, "dc:creator", false);
    }
    PieceParagraphs(2, cell.Comment());
    FPieces.EndTag(1, "office:annotation", true);
  }
  if (!data.empty()) {
    if (const std::string& link = cell.HRef(); !link.empty()) {
      TCellAttributes& target = FAnnotationAttributes;
      target.Clear();
      target.Add("xlink:href", link, false);
      FPieces.Tag(1, "text:p", FNoAttributes, true, false);
      FPieces.Tag(2, "text:a", target, true, false, false);
      FPieces.EscapedText(data, TextMarks(data));
      FPieces.EndTag(2, "text:a", false);
      FPieces.EndTag(1, "text:p", false);
    } else {
      PieceParagraphs(1, data);
    }
  }
  FPieces.EndTag(0, element, true);
}

// Each LF ends a paragraph (an empty one too); CR is dropped; a non-empty rest is the last.
void TOdsContentWriter::PieceParagraphs(int Level, std::string_view Text) {
  const auto paragraph = [this, Level](std::string_view Paragraph, uint8_t Marks) {
    FPieces.Tag(Level, "text:p", FNoAttributes, true, false);
    FPieces.EscapedText(Paragraph, Marks);
    FPieces.EndTag(Level, "text:p", false);
  };
  const uint8_t marks = TextMarks(Text);
  if (!(marks & kTextLineEnds)) {
    if (!Text.empty()) paragraph(Text, marks);
    return;
  }
  FParagraph.clear();
  for (const char ch : Text) {
    if (ch == '\n') {
      paragraph(FParagraph, marks);
      FParagraph.clear();
    } else if (ch != '\r') {
      FParagraph += ch;
    }
  }
  if (!FParagraph.empty()) paragraph(FParagraph, marks);
}

}  // namespace

std::string OdsBorderText(const TKBorderStyle& Side) {
  std::string text;
  switch (Side.Weight()) {
    case 0:
      text = "0pt";
      break;
    case 1:
      text = "0.26pt";
      break;
    case 2:
      text = "2.49pt";
      break;
    case 3:
      text = "4pt";
      break;
    default:
      text = "0.99pt";
      break;
  }
  switch (Side.LineStyle()) {
    case KEContinuous:
      text += " solid";
      break;
    case KEDot:
      text += " dotted";
      break;
    case KEDash:
      text += " dashed";
      break;
    case KEDouble:
      text += " double";
      break;
    default:  // KENone and the dash-dot kinds, which the format has no word for
      text += " ";
      break;
  }
  text += " #";
  text += ColorToHex(Side.Color());
  return text;
}

const char* OdsBoolText(bool Value) { return Value ? "true" : "false"; }

std::string OdsLengthText(double SizeMM) {
  std::string text = CommaToPoint(FormatDecimals(SizeMM / 10, 3));
  text += "cm";
  return text;
}

std::string OdsNumberText(double Value) {
  // As many decimals as 15 significant digits need: readers take office:value, not the
  // paragraph, so a value cut to a fixed count of decimals (an average, a small quantity)
  // would be shown and computed with less precision than the cell's text holds.
  int decimals = 0;
  if (Value != 0 && std::isfinite(Value)) {
    // The decimal exponent of the value rounded to 15 significant digits (log10 would round
    // 99999999999999.9 up to 14 and lose its last digit).
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, Value, std::chars_format::scientific, 14);
    const char* exponent = std::find(buffer, result.ptr, 'e');
    int power = 0;
    std::from_chars(exponent + (exponent[1] == '+' ? 2 : 1), result.ptr, power);
    decimals = std::clamp(14 - power, 0, 330);
  }
  return CommaToPoint(FormatDecimals(Value, decimals));
}

void WriteOdsFontFaceDecls(TKsspXMLWriter& Writer) {
  TKAttributes& attrs = Writer.Attributes();
  OpenElement(Writer, "office:font-face-decls");
  attrs.Add("style:name", "Arial", true);
  attrs.Add("svg:font-family", "Arial", true);
  attrs.Add("style:font-family-generic", "swiss", true);
  attrs.Add("style:font-pitch", "variable", true);
  Writer.WriteEmptyElement("style:font-face", true, false);
  attrs.SetValue(0, "Mangal");
  attrs.SetValue(1, "Mangal");
  attrs.SetValue(2, "system");
  Writer.WriteEmptyElement("style:font-face", true, false);
  attrs.SetValue(0, "Tahoma");
  attrs.SetValue(1, "Tahoma");
  Writer.WriteEmptyElement("style:font-face", true, false);
  attrs.Clear();
  Writer.EndElement();
}

void WriteOdsCellStyleProperties(const TTABULON& Workbook, TKsspXMLWriter& Writer, int32_t StyleIndex,
                                 bool IsDefault) {
  const TKStyles& styles = *Workbook.Styles();
  const TKStyle& st = *styles.Items(StyleIndex);
  const TKStyle& def = *styles.DefaultStyle();
  TKAttributes& attrs = Writer.Attributes();

  // Cell properties: borders, alignment, rotation, fill, shrinking.
  attrs.Clear();
  const TKBorder& border = *st.Border();
  const TKBorderStyle& left = *border.Left();
  if (border.Top()->IsEqual(&left) && border.Right()->IsEqual(&left) && border.Bottom()->IsEqual(&left)) {
    if (!IsAbsentSide(left)) attrs.Add("fo:border", OdsBorderText(left));
    AddBorderSide(attrs, border, TKBorder::kDiagonalLeft);
    AddBorderSide(attrs, border, TKBorder::kDiagonalRight);
  } else {
    for (int i = 0; i < TKBorder::kSideCount; ++i) AddBorderSide(attrs, border, i);
  }
  const TKAlignment& alignment = *st.Alignment();
  attrs.Add("style:vertical-align", VerticalAlignText(alignment.Vertical()));
  if (alignment.Rotate() != 0) attrs.Add("style:rotation-angle", IntText(alignment.Rotate()));
  if ((st.BGColor() != def.BGColor() || IsDefault) && st.BGColor() != clWindow)
    attrs.Add("fo:background-color", HashColorText(st.BGColor()));
  if (alignment.ShrinkToFit()) attrs.Add("style:shrink-to-fit", "true");
  EmptyElement(Writer, "style:table-cell-properties");

  attrs.Clear();
  attrs.Add("fo:text-align", TextAlignText(alignment.Horizontal()));
  EmptyElement(Writer, "style:paragraph-properties");

  // Text properties: name and size where they differ from the default style (always for the
  // default style itself), then the style flags of this style.
  attrs.Clear();
  const TFont& font = *st.Font();
  const TFont& defFont = *def.Font();
  if (font.Name() != defFont.Name() || IsDefault) {
    const std::string name(DocumentFontName(font.Name()));
    AddFontTriple(attrs, "style:font-name", "font-name", name);
  }
  if (font.Size() != defFont.Size() || IsDefault) {
    std::string size = IntText(font.Size());
    size += "pt";
    AddFontTriple(attrs, "fo:font-size", "font-size", size);
  }
  if (font.HasStyle(fsBold)) {
    AddFontTriple(attrs, "fo:font-weight", "font-weight", "bold");
  } else if (defFont.HasStyle(fsBold)) {
    // Without it the style would inherit the default style's bold.
    AddFontTriple(attrs, "fo:font-weight", "font-weight", "normal");
  }
  if (font.HasStyle(fsStrikeOut)) attrs.Add("style:text-line-through-type", "single");
  if (font.HasStyle(fsUnderline)) attrs.Add("style:text-underline-type", "single");
  if (font.HasStyle(fsItalic)) {
    AddFontTriple(attrs, "fo:font-style", "font-style", "italic");
  } else if (defFont.HasStyle(fsItalic)) {
    AddFontTriple(attrs, "fo:font-style", "font-style", "normal");
  }
  EmptyElement(Writer, "style:text-properties");
}

int WriteOdsContent(const TTABULON& Workbook, TStream* Stream, const TKESaveIntArray& PageIndexes,
                    const TKESaveStrArray& PageNames, const TKTextConverter& Converter,
                    const std::string& CodePageName, const std::string& BOM) {
  TKsspXMLWriter writer;
  SetUpOdsWriter(writer, Converter);
  if (!writer.OpenStream(Stream)) return 2;
  WriteXmlDeclaration(writer, CodePageName, BOM);

  TKAttributes& attrs = writer.Attributes();
  AddOdsNamespaces(writer, {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17,
                            18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33});
  OpenElement(writer, "office:document-content");
  attrs.Clear();
  writer.WriteEmptyElement("office:scripts", true, false);
  WriteOdsFontFaceDecls(writer);

  TOdsContentWriter content(Workbook, writer, PageIndexes, PageNames);
  OpenElement(writer, "office:automatic-styles");
  content.WriteColumnStyles();
  content.WriteRowStyles();
  content.WriteCellStyles();
  writer.EndElement();

  attrs.Clear();
  OpenElement(writer, "office:body");
  OpenElement(writer, "office:spreadsheet");
  content.WriteTables();
  writer.EndElement();
  writer.EndElement();
  writer.Close();
  return 0;
}
