#include "tabulon/ods/odscontent.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <compare>
#include <map>
#include <span>
#include <string_view>
#include <vector>

#include "base/charclass.h"
#include "base/numtext.h"
#include "tabulon/model/mergemap.h"
#include "tabulon/model/sheets.h"
#include "tabulon/model/workbook.h"
#include "tabulon/save/cellpieces.h"
#include "tabulon/save/writertexts.h"

// ------------------------------------------------------------------- namespace sets

namespace {

constexpr TKAttr kNsOffice{"xmlns:office", "urn:oasis:names:tc:opendocument:xmlns:office:1.0"};
constexpr TKAttr kNsStyle{"xmlns:style", "urn:oasis:names:tc:opendocument:xmlns:style:1.0"};
constexpr TKAttr kNsText{"xmlns:text", "urn:oasis:names:tc:opendocument:xmlns:text:1.0"};
constexpr TKAttr kNsTable{"xmlns:table", "urn:oasis:names:tc:opendocument:xmlns:table:1.0"};
constexpr TKAttr kNsDraw{"xmlns:draw", "urn:oasis:names:tc:opendocument:xmlns:drawing:1.0"};
constexpr TKAttr kNsFo{"xmlns:fo", "urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"};
constexpr TKAttr kNsXlink{"xmlns:xlink", "http://www.w3.org/1999/xlink"};
constexpr TKAttr kNsDc{"xmlns:dc", "http://purl.org/dc/elements/1.1/"};
constexpr TKAttr kNsMeta{"xmlns:meta", "urn:oasis:names:tc:opendocument:xmlns:meta:1.0"};
constexpr TKAttr kNsNumber{"xmlns:number", "urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0"};
constexpr TKAttr kNsPresentation{"xmlns:presentation", "urn:oasis:names:tc:opendocument:xmlns:presentation:1.0"};
constexpr TKAttr kNsSvg{"xmlns:svg", "urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"};
constexpr TKAttr kNsChart{"xmlns:chart", "urn:oasis:names:tc:opendocument:xmlns:chart:1.0"};
constexpr TKAttr kNsDr3d{"xmlns:dr3d", "urn:oasis:names:tc:opendocument:xmlns:dr3d:1.0"};
constexpr TKAttr kNsMath{"xmlns:math", "http://www.w3.org/1998/Math/MathML"};
constexpr TKAttr kNsForm{"xmlns:form", "urn:oasis:names:tc:opendocument:xmlns:form:1.0"};
constexpr TKAttr kNsScript{"xmlns:script", "urn:oasis:names:tc:opendocument:xmlns:script:1.0"};
constexpr TKAttr kNsOoo{"xmlns:ooo", "http://openoffice.org/2004/office"};
constexpr TKAttr kNsOoow{"xmlns:ooow", "http://openoffice.org/2004/writer"};
constexpr TKAttr kNsOooc{"xmlns:oooc", "http://openoffice.org/2004/calc"};
constexpr TKAttr kNsDom{"xmlns:dom", "http://www.w3.org/2001/xml-events"};
constexpr TKAttr kNsXforms{"xmlns:xforms", "http://www.w3.org/2002/xforms"};
constexpr TKAttr kNsXsd{"xmlns:xsd", "http://www.w3.org/2001/XMLSchema"};
constexpr TKAttr kNsXsi{"xmlns:xsi", "http://www.w3.org/2001/XMLSchema-instance"};
constexpr TKAttr kNsRpt{"xmlns:rpt", "http://openoffice.org/2005/report"};
constexpr TKAttr kNsOf{"xmlns:of", "urn:oasis:names:tc:opendocument:xmlns:of:1.2"};
constexpr TKAttr kNsXhtml{"xmlns:xhtml", "http://www.w3.org/1999/xhtml"};
constexpr TKAttr kNsGrddl{"xmlns:grddl", "http://www.w3.org/2003/g/data-view#"};
constexpr TKAttr kNsTableooo{"xmlns:tableooo", "http://openoffice.org/2009/table"};
constexpr TKAttr kNsField{"xmlns:field", "urn:openoffice:names:experimental:ooo-ms-interop:xmlns:field:1.0"};
constexpr TKAttr kNsFormx{"xmlns:formx", "urn:openoffice:names:experimental:ooxml-odf-interop:xmlns:form:1.0"};
constexpr TKAttr kNsCss3t{"xmlns:css3t", "http://www.w3.org/TR/css3-text/"};
constexpr TKAttr kNsConfig{"xmlns:config", "urn:oasis:names:tc:opendocument:xmlns:config:1.0"};
constexpr TKAttr kNsManifest{"xmlns:manifest", "urn:oasis:names:tc:opendocument:xmlns:manifest:1.0"};
constexpr TKAttr kOfficeVersion{"office:version", "1.2"};
constexpr TKAttr kManifestVersion{"manifest:version", "1.2"};

constexpr TKAttr kContentNamespaces[] = {
    kNsOffice, kNsStyle,  kNsText,  kNsTable, kNsDraw,  kNsFo,     kNsXlink,    kNsDc,     kNsMeta,
    kNsNumber, kNsPresentation, kNsSvg, kNsChart, kNsDr3d, kNsMath, kNsForm, kNsScript, kNsOoo,
    kNsOoow,   kNsOooc,   kNsDom,   kNsXforms, kNsXsd,  kNsXsi,    kNsRpt,      kNsOf,     kNsXhtml,
    kNsGrddl,  kNsTableooo, kNsField, kNsFormx, kNsCss3t, kOfficeVersion};
// content.xml's set without the form, schema and field namespaces that only content uses.
constexpr TKAttr kStylesNamespaces[] = {
    kNsOffice, kNsStyle, kNsText,   kNsTable, kNsDraw,  kNsFo,   kNsXlink, kNsDc,    kNsMeta, kNsNumber,
    kNsPresentation, kNsSvg, kNsChart, kNsDr3d, kNsMath, kNsForm, kNsScript, kNsOoo, kNsOoow, kNsOooc,
    kNsDom,    kNsRpt,   kNsOf,     kNsXhtml, kNsGrddl, kNsTableooo, kNsCss3t, kOfficeVersion};
constexpr TKAttr kMetaNamespaces[] = {kNsOffice, kNsXlink, kNsDc, kNsMeta, kNsOoo, kNsGrddl, kOfficeVersion};
constexpr TKAttr kSettingsNamespaces[] = {kNsOffice, kNsXlink, kNsConfig, kNsOoo, kOfficeVersion};
constexpr TKAttr kManifestNamespaces[] = {kNsManifest, kManifestVersion};

}  // namespace

TKAttrList OdsNamespaces(TOdsDocument Document) {
  switch (Document) {
    case TOdsDocument::Content: return TKAttrList(kContentNamespaces);
    case TOdsDocument::Styles: return TKAttrList(kStylesNamespaces);
    case TOdsDocument::Meta: return TKAttrList(kMetaNamespaces);
    case TOdsDocument::Settings: return TKAttrList(kSettingsNamespaces);
    case TOdsDocument::Manifest: return TKAttrList(kManifestNamespaces);
  }
  return {};
}

void SetUpOdsWriter(TKsspXMLWriter& Writer, const TKTextConverter& Converter) {
  Writer.SetIndentWidth(1);
  Writer.SetIndentChar(' ');
  Writer.SetConverter(Converter);
}

// ------------------------------------------------------------------------- content

namespace {

constexpr int32_t kPrefetchRows = 4;

// Prefix followed by the decimal number: "co0", "ro12", "ce3".
std::string NumberedName(std::string_view Prefix, int64_t Number) {
  std::string name(Prefix);
  AppendInt(name, Number);
  return name;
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

// True when Text already is OdsNumberText of its own value, so that it can be the office:value as
// it stands: an optional '-', digits without a leading zero (a lone 0 before the point), an
// optional point with digits that do not end in 0, at most 14 digits in all (their double gives
// them back exactly, and rounded to 15 significant digits keeps its decimal exponent), and not
// "-0". A report holds millions of such cells; parsing each one and formatting it again was a
// quarter of the time content.xml took.
bool IsOdsNumberText(std::string_view Text) {
  size_t i = Text.size() > 0 && Text[0] == '-' ? 1 : 0;
  const size_t integerStart = i;
  while (i < Text.size() && IsDigitChar(Text[i])) ++i;
  const size_t integerDigits = i - integerStart;
  if (integerDigits == 0 || (integerDigits > 1 && Text[integerStart] == '0')) return false;
  size_t fractionDigits = 0;
  if (i < Text.size()) {
    if (Text[i] != '.') return false;
    const size_t fractionStart = ++i;
    while (i < Text.size() && IsDigitChar(Text[i])) ++i;
    fractionDigits = i - fractionStart;
    if (i != Text.size() || fractionDigits == 0 || Text.back() == '0') return false;
  }
  if (integerDigits + fractionDigits > 14) return false;
  return !(integerStart == 1 && fractionDigits == 0 && Text[1] == '0');
}

// What a row style writes; rows whose styles would write the same share one.
struct TRowStyle {
  std::string Height;
  bool PageBreak = false;
  bool OptimalHeight = false;
  std::string Background;

  friend auto operator<=>(const TRowStyle&, const TRowStyle&) = default;
};

// The steps of one WriteOdsContent call, with its style number tables.
class TOdsContentWriter {
 public:
  TOdsContentWriter(const TTABULON& Workbook, TKsspXMLWriter& Writer, const TKESaveIntArray& PageIndexes,
                    const TKESaveStrArray& PageNames)
      : FWorkbook(Workbook), FWriter(Writer), FPageIndexes(PageIndexes), FPageNames(PageNames),
        FStyles(*Workbook.Styles()), FPieces(Writer) {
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
  // Gives each column or row of the selected sheets (ItemCount of a sheet, numbered from 0) the
  // number of the automatic style it uses: a running number counts every item visited, across
  // sheets; an item whose KeyOf (what its style would say) came before takes that item's style,
  // one with a new key writes a style under its own number with WriteStyle.
  template <class TKey, class TItemCount, class TKeyOf, class TWriteStyle>
  void NumberStyles(std::vector<std::vector<int32_t>>& Numbers, TItemCount ItemCount, TKeyOf KeyOf,
                    TWriteStyle WriteStyle);
  void WriteOdsColumnStyle(const TKColOptions& Column, int32_t Number);
  void WriteOdsRowStyle(const TRowStyle& Style, int32_t Number);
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

template <class TKey, class TItemCount, class TKeyOf, class TWriteStyle>
void TOdsContentWriter::NumberStyles(std::vector<std::vector<int32_t>>& Numbers, TItemCount ItemCount, TKeyOf KeyOf,
                                     TWriteStyle WriteStyle) {
  std::map<TKey, int32_t> shared;
  int32_t n = 0;
  Numbers.resize(FPageIndexes.size());
  for (size_t p = 0; p < FPageIndexes.size(); ++p) {
    const TKSheet* sheet = SheetAt(p);
    const int32_t count = sheet ? ItemCount(*sheet) : 0;
    std::vector<int32_t>& numbers = Numbers[p];
    numbers.assign(static_cast<size_t>(count), -1);
    for (int32_t i = 0; i < count; ++i, ++n) {
      const auto [it, added] = shared.try_emplace(KeyOf(*sheet, i), n);
      if (added) WriteStyle(*sheet, i, it->first, n);
      numbers[static_cast<size_t>(i)] = it->second;
    }
  }
}

void TOdsContentWriter::WriteColumnStyles() {
  // Columns share a style when their whole-pixel widths and page-break flags are equal, across
  // sheets too; the centimetre text comes from the first column of a group.
  NumberStyles<std::pair<int32_t, bool>>(
      FColumnStyleNumbers, [](const TKSheet& Sheet) { return Sheet.ColCount(); },
      [](const TKSheet& Sheet, int32_t Col) {
        const TKColOptions& column = *Sheet.Columns(Col);
        return std::pair(column.SizePix(), column.PageBreak());
      },
      [this](const TKSheet& Sheet, int32_t Col, const auto&, int32_t Number) {
        WriteOdsColumnStyle(*Sheet.Columns(Col), Number);
      });
}

void TOdsContentWriter::WriteOdsColumnStyle(const TKColOptions& Column, int32_t Number) {
  FWriter.OpenElement("style:style", {{"style:name", NumberedName("co", Number)}, {"style:family", "table-column"}});
  FWriter.EmptyElement("style:table-column-properties", {{"fo:break-before", Column.PageBreak() ? "column" : "auto"},
                                                         {"style:column-width", OdsLengthText(Column.SizeMM())}});
  FWriter.EndElement();
}

void TOdsContentWriter::WriteRowStyles() {
  // Rows share a style only when every property the style writes is equal: height text, page
  // break, optimal-height flag and background colour.
  const TColor defaultBackground = FStyles.DefaultStyle()->BGColor();
  NumberStyles<TRowStyle>(
      FRowStyleNumbers, [](const TKSheet& Sheet) { return Sheet.RowCount(); },
      [&](const TKSheet& Sheet, int32_t Row) {
        const TKRowOptions& row = *Sheet.Rows(Row);
        TRowStyle style;
        style.Height = OdsLengthText(row.SizeMM());
        style.PageBreak = row.PageBreak();
        style.OptimalHeight = std::fabs(row.Size() - Sheet.DefaultRowHeight()) < 0.001;
        const int32_t styleIndex = row.StyleIndex();
        if (styleIndex >= 0 && styleIndex < FStyles.Count()) {
          const TColor color = FStyles.Items(styleIndex)->BGColor();
          if (color != defaultBackground) style.Background = ColorHashText(color);
        }
        return style;
      },
      [this](const TKSheet&, int32_t, const TRowStyle& Style, int32_t Number) { WriteOdsRowStyle(Style, Number); });
}

void TOdsContentWriter::WriteOdsRowStyle(const TRowStyle& Style, int32_t Number) {
  FWriter.OpenElement("style:style", {{"style:name", NumberedName("ro", Number)}, {"style:family", "table-row"}});
  FWriter.EmptyElement("style:table-row-properties",
                       {{"fo:break-before", Style.PageBreak ? "page" : "auto"},
                        {"style:row-height", Style.Height},
                        TKAttr::If(Style.OptimalHeight, "style:use-optimal-row-height", "true"),
                        TKAttr::If(!Style.Background.empty(), "fo:background-color", Style.Background)});
  FWriter.EndElement();
}

void TOdsContentWriter::WriteCellStyles() {
  for (int32_t s = 0; s < FStyles.Count(); ++s) {
    FWriter.OpenElement("style:style", {{"style:name", FCellStyleNames[static_cast<size_t>(s)]},
                                        {"style:family", "table-cell"}});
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
  FWriter.OpenElement("table:table", {{"table:name", TableName},
                                      TKAttr::If(Sheet && Sheet->Protect(), "table:protected", "true")});
  if (Sheet) {
    const std::vector<int32_t>& columnNumbers = FColumnStyleNumbers[Position];
    for (int32_t c = 0; c < Sheet->ColCount(); ++c) {
      const TKColOptions& column = *Sheet->Columns(c);
      FWriter.EmptyElement(
          "table:table-column",
          {{"table:style-name", NumberedName("co", columnNumbers[static_cast<size_t>(c)])},
           TKAttr::If(column.Hidden(), "table:visibility", "collapse"),
           {"table:default-cell-style-name",
            column.StyleIndex() >= 0 ? CellStyleName(column.StyleIndex()) : std::string_view("Default")}});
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
      const int32_t rowStyle = row.StyleIndex();
      FWriter.OpenElement("table:table-row",
                          {{"table:style-name", rowStyleName},
                           TKAttr::If(rowStyle >= 0, "table:default-cell-style-name",
                                      rowStyle >= 0 ? CellStyleName(rowStyle) : std::string_view()),
                           TKAttr::If(row.Hidden(), "table:visibility", "collapse")});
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
  // Values here are style names and fixed texts: nothing to escape.
  const auto attribute = [quote](std::string& Out, std::string_view Name, std::string_view Value) {
    const size_t start = Out.size();
    Out.resize(start + AttributeBound(Name, Value, false));
    Out.resize(static_cast<size_t>(PutAttribute(Out.data() + start, Name, Value, quote, false) - Out.data()));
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
// escaping or replacing and is one paragraph: nearly every cell of a report. Written in one
// piece from the tags made once per style, with the bytes the general path gives. False (nothing
// written) for any other cell, and whenever a converter must see each piece on its own.
bool TOdsContentWriter::WritePlainCell(const TKCell& Cell) {
  if (FPieces.PerPiece() || Cell.ShowComment() || !Cell.Formula().empty() || !Cell.HRef().empty()) return false;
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
      } else if (CharClassesOf(data) & kCharNeedsXmlCare) {
        return false;
      }
      break;
  }
  const TPlainCellTag& tag = PlainCellTag(Cell.CellStyle(), kind);
  const std::string_view cellBreak = FPieces.Break(0);
  if (kind == TPlainCellKind::Empty) {
    char* out = FPieces.Reserve(cellBreak.size() + tag.Before.size());
    out = PutBytes(out, cellBreak);
    FPieces.Done(PutBytes(out, tag.Before));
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
  out = PutBytes(out, cellBreak);
  out = PutBytes(out, tag.Before);
  if (number) {
    out = PutBytes(out, data);
    out = PutBytes(out, tag.After);
  }
  out = PutBytes(out, paragraphBreak);
  out = PutBytes(out, kParagraph);
  out = PutBytes(out, data);
  out = PutBytes(out, kParagraphEnd);
  out = PutBytes(out, cellBreak);
  FPieces.Done(PutBytes(out, kCellEnd));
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
    if (const std::string& author = cell.CommentAuthor(); !author.empty()) {
      FPieces.Tag(2, "dc:creator", FNoAttributes, true, false);
      FPieces.EscapedText(author, CharClassesOf(author));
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
      FPieces.EscapedText(data, CharClassesOf(data));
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
  const TCharClass classes = CharClassesOf(Text);
  const auto paragraph = [this, Level, classes](std::string_view Paragraph) {
    FPieces.Tag(Level, "text:p", FNoAttributes, true, false);
    FPieces.EscapedText(Paragraph, classes);
    FPieces.EndTag(Level, "text:p", false);
  };
  if (!(classes & kCharLineEnd)) {
    if (!Text.empty()) paragraph(Text);
    return;
  }
  FParagraph.clear();
  for (const char ch : Text) {
    if (ch == '\n') {
      paragraph(FParagraph);
      FParagraph.clear();
    } else if (ch != '\r') {
      FParagraph += ch;
    }
  }
  if (!FParagraph.empty()) paragraph(FParagraph);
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
    case KEDashDot:
    case KEDashDotDot:
    case KESlantDashDot:
      // The border styles of the format are those of CSS, which has no dash-dot line; "dashed"
      // is the nearest, and without a style LibreOffice draws no line at all.
      text += " dashed";
      break;
    case KEDouble:
      text += " double";
      break;
    default:  // KENone
      text += " ";
      break;
  }
  text += ' ';
  text += ColorHashText(Side.Color());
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
  // The same three fonts in both documents that declare fonts; the values need no escaping.
  static constexpr std::string_view kFonts[][2] = {{"Arial", "swiss"}, {"Mangal", "system"}, {"Tahoma", "system"}};
  Writer.OpenElement("office:font-face-decls");
  for (const auto& [name, generic] : kFonts) {
    Writer.WriteEmptyElement("style:font-face",
                             {{"style:name", name},
                              {"svg:font-family", name},
                              {"style:font-family-generic", generic},
                              {"style:font-pitch", "variable"}},
                             true, false);
  }
  Writer.Attributes().Clear();
  Writer.EndElement();
}

void WriteOdsCellStyleProperties(const TTABULON& Workbook, TKsspXMLWriter& Writer, int32_t StyleIndex,
                                 bool IsDefault) {
  const TKStyles& styles = *Workbook.Styles();
  const TKStyle& st = *styles.Items(StyleIndex);
  const TKStyle& def = *styles.DefaultStyle();

  // Cell properties: borders, alignment, rotation, fill, shrinking.
  TKAttributes cell;
  const TKBorder& border = *st.Border();
  const TKBorderStyle& left = *border.Left();
  if (border.Top()->IsEqual(&left) && border.Right()->IsEqual(&left) && border.Bottom()->IsEqual(&left)) {
    if (!IsAbsentSide(left)) cell.Add("fo:border", OdsBorderText(left));
    AddBorderSide(cell, border, TKBorder::kDiagonalLeft);
    AddBorderSide(cell, border, TKBorder::kDiagonalRight);
  } else {
    for (int i = 0; i < TKBorder::kSideCount; ++i) AddBorderSide(cell, border, i);
  }
  const TKAlignment& alignment = *st.Alignment();
  cell.Add("style:vertical-align", VerticalAlignText(alignment.Vertical()));
  if (alignment.Rotate() != 0) cell.Add("style:rotation-angle", IntText(alignment.Rotate()));
  if ((st.BGColor() != def.BGColor() || IsDefault) && st.BGColor() != clWindow)
    cell.Add("fo:background-color", ColorHashText(st.BGColor()));
  if (alignment.ShrinkToFit()) cell.Add("style:shrink-to-fit", "true");
  Writer.WriteEmptyElement("style:table-cell-properties", &cell, true, true);

  Writer.EmptyElement("style:paragraph-properties", {{"fo:text-align", TextAlignText(alignment.Horizontal())}});

  // Text properties: name and size where they differ from the default style (always for the
  // default style itself), then the style flags of this style.
  TKAttributes text;
  const TFont& font = *st.Font();
  const TFont& defFont = *def.Font();
  if (font.Name() != defFont.Name() || IsDefault)
    AddFontTriple(text, "style:font-name", "font-name", DocumentFontName(font.Name()));
  if (font.Size() != defFont.Size() || IsDefault) AddFontTriple(text, "fo:font-size", "font-size", IntText(font.Size()) + "pt");
  if (font.HasStyle(fsBold)) {
    AddFontTriple(text, "fo:font-weight", "font-weight", "bold");
  } else if (defFont.HasStyle(fsBold)) {
    // Without it the style would inherit the default style's bold.
    AddFontTriple(text, "fo:font-weight", "font-weight", "normal");
  }
  if (font.HasStyle(fsStrikeOut)) text.Add("style:text-line-through-type", "single");
  if (font.HasStyle(fsUnderline)) text.Add("style:text-underline-type", "single");
  if (font.HasStyle(fsItalic)) {
    AddFontTriple(text, "fo:font-style", "font-style", "italic");
  } else if (defFont.HasStyle(fsItalic)) {
    AddFontTriple(text, "fo:font-style", "font-style", "normal");
  }
  Writer.WriteEmptyElement("style:text-properties", &text, true, true);
}

int WriteOdsContent(const TTABULON& Workbook, TStream* Stream, const TKESaveIntArray& PageIndexes,
                    const TKESaveStrArray& PageNames, const TKTextConverter& Converter,
                    const std::string& CodePageName, const std::string& BOM) {
  TKsspXMLWriter writer;
  SetUpOdsWriter(writer, Converter);
  if (!writer.OpenStream(Stream)) return kOdsNoStream;
  WriteXmlDeclaration(writer, CodePageName, BOM);

  writer.OpenElement("office:document-content", OdsNamespaces(TOdsDocument::Content));
  writer.WriteEmptyElement("office:scripts", TKAttrList(), true, false);
  WriteOdsFontFaceDecls(writer);

  TOdsContentWriter content(Workbook, writer, PageIndexes, PageNames);
  writer.OpenElement("office:automatic-styles");
  content.WriteColumnStyles();
  content.WriteRowStyles();
  content.WriteCellStyles();
  writer.EndElement();

  writer.OpenElement("office:body");
  writer.OpenElement("office:spreadsheet");
  content.WriteTables();
  writer.EndElement();
  writer.EndElement();
  writer.Close();
  return kOdsWritten;
}
