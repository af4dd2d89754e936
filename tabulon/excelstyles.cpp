/*
 * Writes a workbook's style list as the Styles element of an Excel XML spreadsheet: first the
 * default style under ID "Default" and name "Normal", then each style under an ID made from its
 * index. Each style becomes one Style element whose children are written in a fixed order
 * (Alignment, Borders, Font, Interior, NumberFormat, Protection). Every part shares the writer's
 * single attribute list: it clears the list, fills it through TStyleDiff, and writes the element
 * only if something was collected. TStyleDiff compares the default style with neutral values and
 * every other style with the default style, so only the differences are written.
 */
#include "tabulon/excelstyles.h"

#include <string>

#include "base/numtext.h"
#include "tabulon/ksspxml.h"
#include "tabulon/styles.h"
#include "tabulon/workbook.h"

namespace {

// Indexed by the side number k that WriteBorders passes to TKBorder::Sides, so the order must
// match those indices.
constexpr std::string_view kSideNames[TKBorder::kSideCount] = {"Left",   "Top",          "Right",
                                                               "Bottom", "DiagonalLeft", "DiagonalRight"};

const char* BoolText(bool Value) { return Value ? "1" : "0"; }

// Prefixes "#" to the text ColorToHex gives.
std::string ColorText(TColor Color) {
  std::string text = "#";
  text += ColorToHex(Color);
  return text;
}

// Any underline counts as "Single"; no other underline kind is written.
const char* UnderlineText(const TFont& Font) { return Font.HasStyle(fsUnderline) ? "Single" : "None"; }

// Collects attributes into one list by comparison with a reference: the neutral value for the
// default style, the default style's value for every other style.
class TStyleDiff {
 public:
  // Keeps a reference to Attrs, so the list must outlive this object.
  TStyleDiff(TKAttributes& Attrs, bool IsDefault) : FAttrs(Attrs), FIsDefault(IsDefault) {}

  // For a list style with WrapText true and a default style with it false, the reference is false
  // and "1" is added; with both true nothing is added.
  void Bool(std::string_view Name, bool Value, bool DefaultValue, bool Neutral) {
    if (Value != Reference(DefaultValue, Neutral)) FAttrs.Add(Name, BoolText(Value), true);
  }
  void Int(std::string_view Name, int64_t Value, int64_t DefaultValue, int64_t Neutral) {
    if (Value != Reference(DefaultValue, Neutral)) FAttrs.Add(Name, IntText(Value), true);
  }
  void Color(std::string_view Name, TColor Value, TColor DefaultValue, TColor Neutral) {
    if (Value != Reference(DefaultValue, Neutral)) FAttrs.Add(Name, ColorText(Value), true);
  }
  void Text(std::string_view Name, std::string_view Value, std::string_view DefaultValue, std::string_view Neutral) {
    if (Value != Reference(DefaultValue, Neutral)) FAttrs.Add(Name, Value, true);
  }
  // An enumeration: the neutral value means "not set" on the default style.
  template <typename TEnum>
  void Enum(std::string_view Name, TEnum Value, TEnum DefaultValue, TEnum Neutral, const char* (*ToText)(TEnum)) {
    if (Value != Reference(DefaultValue, Neutral)) FAttrs.Add(Name, ToText(Value), true);
  }
  // A font flag is written as "1" where the style has it and its reference has not, and as "0"
  // where a list style drops a flag that the default style has (otherwise the flag would be
  // inherited from "Default").
  void Flag(std::string_view Name, bool Value, bool DefaultValue) {
    // On the default style only flags that are set are written. On a list style whose default is
    // bold but which is not, the reference is true and ss:Bold="0" is added.
    const bool reference = FIsDefault ? false : DefaultValue;
    if (Value != reference) FAttrs.Add(Name, BoolText(Value), true);
  }

 private:
  template <typename T>
  T Reference(T DefaultValue, T Neutral) const {
    // The neutral value stands in for the default style, because it has no style above it to be
    // compared with.
    return FIsDefault ? Neutral : DefaultValue;
  }

  TKAttributes& FAttrs;
  bool FIsDefault;
};

// Writes the empty element Name with the writer's own list when anything was collected into it.
void WriteIfCollected(TKsspXMLWriter& Writer, std::string_view Name) {
  // Relies on the caller having cleared the list before collecting, since the list is shared by
  // every part of the style.
  if (Writer.Attributes().Count() > 0) Writer.WriteEmptyElement(Name, true, true);
}

void WriteAlignment(TKsspXMLWriter& Writer, bool IsDefault, const TKAlignment& A, const TKAlignment& D) {
  TKAttributes& attrs = Writer.Attributes();
  attrs.Clear();
  TStyleDiff diff(attrs, IsDefault);
  diff.Enum("ss:Horizontal", A.Horizontal(), D.Horizontal(), KHAutomatic, HorizontalAlignmentToText);
  diff.Enum("ss:Vertical", A.Vertical(), D.Vertical(), KVAutomatic, VerticalAlignmentToText);
  diff.Int("ss:Indent", A.Indent(), D.Indent(), 0);
  diff.Int("ss:Rotate", A.Rotate(), D.Rotate(), 0);
  diff.Bool("ss:ShrinkToFit", A.ShrinkToFit(), D.ShrinkToFit(), false);
  diff.Bool("ss:VerticalText", A.VerticalText(), D.VerticalText(), false);
  diff.Bool("ss:WrapText", A.WrapText(), D.WrapText(), false);
  WriteIfCollected(Writer, "Alignment");
}

void WriteBorders(TKsspXMLWriter& Writer, bool IsDefault, const TKBorder& B, const TKBorder& D) {
  TKAttributes& attrs = Writer.Attributes();
  bool opened = false;
  for (int k = 0; k < TKBorder::kSideCount; ++k) {
    const TKBorderStyle& side = *B.Sides(k);
    const TKBorderStyle& defaultSide = *D.Sides(k);
    attrs.Clear();
    // A continuous line of weight 0 draws nothing, whatever the default style has.
    if (side.LineStyle() == KEContinuous && side.Weight() == 0) continue;
    TStyleDiff diff(attrs, IsDefault);
    // The position is always added, so a count of one at the check below means only the position
    // was collected and the side is skipped.
    attrs.Add("ss:Position", kSideNames[k], true);
    diff.Color("ss:Color", side.Color(), defaultSide.Color(), clBlack);
    diff.Enum("ss:LineStyle", side.LineStyle(), defaultSide.LineStyle(), KENone, BorderTypeToText);
    // The weight is written whenever it is nonzero and is not compared with the default style.
    if (side.Weight() != 0) attrs.Add("ss:Weight", IntText(side.Weight()), true);
    if (attrs.Count() <= 1) continue;
    // Borders is opened only before the first side that has something to write, so a style with no
    // such side writes no Borders element.
    if (!opened) {
      Writer.StartElement("Borders", static_cast<const TKAttributes*>(nullptr), true, true, true);
      opened = true;
    }
    Writer.WriteEmptyElement("Border", true, true);
  }
  // Leaves the shared list empty whether or not a side was written.
  attrs.Clear();
  if (opened) Writer.EndElement();
}

void WriteFont(TKsspXMLWriter& Writer, bool IsDefault, const TFont& F, const TFont& D) {
  TKAttributes& attrs = Writer.Attributes();
  attrs.Clear();
  TStyleDiff diff(attrs, IsDefault);
  // Name and character set are always added, so every style writes a Font element even when
  // nothing else differs.
  attrs.Add("ss:FontName", ExcelFontName(F.Name()), true);
  attrs.Add("x:CharSet", IntText(F.CharSet()), true);
  diff.Flag("ss:Bold", F.HasStyle(fsBold), D.HasStyle(fsBold));
  diff.Color("ss:Color", F.Color(), D.Color(), clBlack);
  diff.Flag("ss:Italic", F.HasStyle(fsItalic), D.HasStyle(fsItalic));
  // A size of 10 is the neutral value, so the default style writes ss:Size only for another size.
  diff.Int("ss:Size", F.Size(), D.Size(), 10);
  diff.Flag("ss:StrikeThrough", F.HasStyle(fsStrikeOut), D.HasStyle(fsStrikeOut));
  // Both underline values are compared as the texts "Single" and "None".
  diff.Text("ss:Underline", UnderlineText(F), UnderlineText(D), "None");
  Writer.WriteEmptyElement("Font", true, true);
}

void WriteInterior(TKsspXMLWriter& Writer, bool IsDefault, const TKStyle& St, const TKStyle& D) {
  TKAttributes& attrs = Writer.Attributes();
  attrs.Clear();
  TStyleDiff diff(attrs, IsDefault);
  diff.Color("ss:Color", St.BGColor(), D.BGColor(), clWindow);
  diff.Enum("ss:Pattern", St.CellPattern(), D.CellPattern(), KPNone, CellPatternToText);
  diff.Color("ss:PatternColor", St.PatternColor(), D.PatternColor(), clWindow);
  WriteIfCollected(Writer, "Interior");
}

void WriteNumberFormat(TKsspXMLWriter& Writer, bool IsDefault, const TKStyle& St, const TKStyle& D) {
  TKAttributes& attrs = Writer.Attributes();
  attrs.Clear();
  TStyleDiff diff(attrs, IsDefault);
  diff.Text("ss:Format", St.NumberFormat(), D.NumberFormat(), "General");
  WriteIfCollected(Writer, "NumberFormat");
}

void WriteProtection(TKsspXMLWriter& Writer, bool IsDefault, const TKStyle& St, const TKStyle& D) {
  TKAttributes& attrs = Writer.Attributes();
  attrs.Clear();
  TStyleDiff diff(attrs, IsDefault);
  diff.Bool("x:HideFormula", St.HideFormula(), D.HideFormula(), false);
  // The neutral value is true, so the default style writes ss:Protected="0" only when it is
  // unprotected.
  diff.Bool("ss:Protected", St.Protect(), D.Protect(), true);
  WriteIfCollected(Writer, "Protection");
}

}  // namespace

std::string_view ExcelFontName(std::string_view ModelName) {
  // Only the model's default font name is mapped to "Arial"; every other name passes through
  // unchanged.
  return ModelName == TFont::kDefaultName ? std::string_view("Arial") : ModelName;
}

void WriteExcelStyle(TKsspXMLWriter& Writer, std::string_view ID, std::string_view Name, bool IsDefault,
                     const TKStyle& Style, const TKStyle& Default) {
  TKAttributes& attrs = Writer.Attributes();
  attrs.Clear();
  attrs.Add("ss:ID", ID, true);
  // An empty Name writes no ss:Name attribute, which is how list styles are written.
  if (!Name.empty()) attrs.Add("ss:Name", Name, true);
  Writer.StartElement("Style", true, true, true);

  WriteAlignment(Writer, IsDefault, *Style.Alignment(), *Default.Alignment());
  WriteBorders(Writer, IsDefault, *Style.Border(), *Default.Border());
  WriteFont(Writer, IsDefault, *Style.Font(), *Default.Font());
  WriteInterior(Writer, IsDefault, Style, Default);
  WriteNumberFormat(Writer, IsDefault, Style, Default);
  WriteProtection(Writer, IsDefault, Style, Default);
  // Leaves the shared list empty before the closing tag.
  attrs.Clear();

  Writer.EndElement();
}

void WriteExcelStyles(const TTABULON& Workbook, TKsspXMLWriter& Writer) {
  const TKStyles& styles = *Workbook.Styles();
  const TKStyle& defaultStyle = *styles.DefaultStyle();
  Writer.Attributes().Clear();
  Writer.StartElement("Styles", true, true, true);
  // The default style is passed as its own reference with IsDefault true, so it is compared only
  // with neutral values.
  WriteExcelStyle(Writer, "Default", "Normal", true, defaultStyle, defaultStyle);
  for (int32_t i = 0; i < styles.Count(); ++i) {
    std::string id = "s";
    // Adds in 64 bits so that the index plus kExcelStyleIdOffset cannot overflow; this is the same
    // ID that the cell writer builds for style index i.
    AppendInt(id, int64_t{i} + kExcelStyleIdOffset);
    WriteExcelStyle(Writer, id, "", false, *styles.Items(i), defaultStyle);
  }
  Writer.EndElement();
}
