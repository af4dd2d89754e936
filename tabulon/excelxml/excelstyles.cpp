#include "tabulon/excelxml/excelstyles.h"

#include <string>

#include "base/numtext.h"
#include "tabulon/model/workbook.h"
#include "tabulon/save/writertexts.h"
#include "tabulon/styles/styles.h"
#include "tabulon/xml/ksspxml.h"

namespace {

constexpr std::string_view kSideNames[TKBorder::kSideCount] = {"Left",   "Top",          "Right",
                                                               "Bottom", "DiagonalLeft", "DiagonalRight"};

const char* BoolText(bool Value) { return Value ? "1" : "0"; }

const char* UnderlineText(const TFont& Font) { return Font.HasStyle(fsUnderline) ? "Single" : "None"; }

// The attributes of one element of a style, collected by comparison with a reference: the
// neutral value for the default style, the default style's value for every other style.
class TStyleDiff {
 public:
  explicit TStyleDiff(bool IsDefault) : FIsDefault(IsDefault) {}

  // An attribute written whatever the reference holds.
  void Always(std::string_view Name, std::string_view Value) { FAttrs.Add(Name, Value, true); }
  void Bool(std::string_view Name, bool Value, bool DefaultValue, bool Neutral) {
    if (Value != Reference(DefaultValue, Neutral)) Always(Name, BoolText(Value));
  }
  void Int(std::string_view Name, int64_t Value, int64_t DefaultValue, int64_t Neutral) {
    if (Value != Reference(DefaultValue, Neutral)) Always(Name, IntText(Value));
  }
  void Color(std::string_view Name, TColor Value, TColor DefaultValue, TColor Neutral) {
    if (Value != Reference(DefaultValue, Neutral)) Always(Name, ColorHashText(Value));
  }
  void Text(std::string_view Name, std::string_view Value, std::string_view DefaultValue, std::string_view Neutral) {
    if (Value != Reference(DefaultValue, Neutral)) Always(Name, Value);
  }
  // An enumeration: the neutral value means "not set" on the default style.
  template <typename TEnum>
  void Enum(std::string_view Name, TEnum Value, TEnum DefaultValue, TEnum Neutral, const char* (*ToText)(TEnum)) {
    if (Value != Reference(DefaultValue, Neutral)) Always(Name, ToText(Value));
  }
  // A font flag is written as "1" where the style has it and its reference has not, and as "0"
  // where a list style drops a flag that the default style has (otherwise the flag would be
  // inherited from "Default").
  void Flag(std::string_view Name, bool Value, bool DefaultValue) {
    const bool reference = FIsDefault ? false : DefaultValue;
    if (Value != reference) Always(Name, BoolText(Value));
  }

  int Count() const { return FAttrs.Count(); }
  // The empty element Name with what was collected (nothing collected: no element unless Always).
  void WriteEmpty(TKsspXMLWriter& Writer, std::string_view Name, bool EvenWithout = false) const {
    if (EvenWithout || FAttrs.Count() > 0) Writer.WriteEmptyElement(Name, &FAttrs, true, true);
  }

 private:
  template <typename T>
  T Reference(T DefaultValue, T Neutral) const {
    return FIsDefault ? Neutral : DefaultValue;
  }

  TKAttributes FAttrs;
  bool FIsDefault;
};

void WriteAlignment(TKsspXMLWriter& Writer, bool IsDefault, const TKAlignment& A, const TKAlignment& D) {
  TStyleDiff diff(IsDefault);
  diff.Enum("ss:Horizontal", A.Horizontal(), D.Horizontal(), KHAutomatic, HorizontalAlignmentToText);
  diff.Enum("ss:Vertical", A.Vertical(), D.Vertical(), KVAutomatic, VerticalAlignmentToText);
  diff.Int("ss:Indent", A.Indent(), D.Indent(), 0);
  diff.Int("ss:Rotate", A.Rotate(), D.Rotate(), 0);
  diff.Bool("ss:ShrinkToFit", A.ShrinkToFit(), D.ShrinkToFit(), false);
  diff.Bool("ss:VerticalText", A.VerticalText(), D.VerticalText(), false);
  diff.Bool("ss:WrapText", A.WrapText(), D.WrapText(), false);
  diff.WriteEmpty(Writer, "Alignment");
}

void WriteBorders(TKsspXMLWriter& Writer, bool IsDefault, const TKBorder& B, const TKBorder& D) {
  bool opened = false;
  for (int k = 0; k < TKBorder::kSideCount; ++k) {
    const TKBorderStyle& side = *B.Sides(k);
    const TKBorderStyle& defaultSide = *D.Sides(k);
    // A continuous line of weight 0 draws nothing, whatever the default style has.
    if (side.LineStyle() == KEContinuous && side.Weight() == 0) continue;
    TStyleDiff diff(IsDefault);
    diff.Always("ss:Position", kSideNames[k]);
    diff.Color("ss:Color", side.Color(), defaultSide.Color(), clBlack);
    diff.Enum("ss:LineStyle", side.LineStyle(), defaultSide.LineStyle(), KENone, BorderTypeToText);
    if (side.Weight() != 0) diff.Always("ss:Weight", IntText(side.Weight()));
    if (diff.Count() <= 1) continue;
    if (!opened) {
      Writer.OpenElement("Borders");
      opened = true;
    }
    diff.WriteEmpty(Writer, "Border");
  }
  if (opened) Writer.EndElement();
}

void WriteFont(TKsspXMLWriter& Writer, bool IsDefault, const TFont& F, const TFont& D) {
  TStyleDiff diff(IsDefault);
  diff.Always("ss:FontName", ExcelFontName(F.Name()));
  diff.Always("x:CharSet", IntText(F.CharSet()));
  diff.Flag("ss:Bold", F.HasStyle(fsBold), D.HasStyle(fsBold));
  diff.Color("ss:Color", F.Color(), D.Color(), clBlack);
  diff.Flag("ss:Italic", F.HasStyle(fsItalic), D.HasStyle(fsItalic));
  diff.Int("ss:Size", F.Size(), D.Size(), 10);
  diff.Flag("ss:StrikeThrough", F.HasStyle(fsStrikeOut), D.HasStyle(fsStrikeOut));
  diff.Text("ss:Underline", UnderlineText(F), UnderlineText(D), "None");
  diff.WriteEmpty(Writer, "Font", true);
}

void WriteInterior(TKsspXMLWriter& Writer, bool IsDefault, const TKStyle& St, const TKStyle& D) {
  TStyleDiff diff(IsDefault);
  diff.Color("ss:Color", St.BGColor(), D.BGColor(), clWindow);
  diff.Enum("ss:Pattern", St.CellPattern(), D.CellPattern(), KPNone, CellPatternToText);
  diff.Color("ss:PatternColor", St.PatternColor(), D.PatternColor(), clWindow);
  diff.WriteEmpty(Writer, "Interior");
}

void WriteNumberFormat(TKsspXMLWriter& Writer, bool IsDefault, const TKStyle& St, const TKStyle& D) {
  TStyleDiff diff(IsDefault);
  diff.Text("ss:Format", St.NumberFormat(), D.NumberFormat(), "General");
  diff.WriteEmpty(Writer, "NumberFormat");
}

void WriteProtection(TKsspXMLWriter& Writer, bool IsDefault, const TKStyle& St, const TKStyle& D) {
  TStyleDiff diff(IsDefault);
  diff.Bool("x:HideFormula", St.HideFormula(), D.HideFormula(), false);
  diff.Bool("ss:Protected", St.Protect(), D.Protect(), true);
  diff.WriteEmpty(Writer, "Protection");
}

}  // namespace

std::string_view ExcelFontName(std::string_view ModelName) { return DocumentFontName(ModelName); }

std::string ExcelStyleId(int32_t Index) {
  std::string id = "s";
  AppendInt(id, int64_t{Index} + kExcelStyleIdOffset);
  return id;
}

void WriteExcelStyle(TKsspXMLWriter& Writer, std::string_view ID, std::string_view Name, bool IsDefault,
                     const TKStyle& Style, const TKStyle& Default) {
  Writer.OpenElement("Style", {{"ss:ID", ID}, TKAttr::If(!Name.empty(), "ss:Name", Name)});
  WriteAlignment(Writer, IsDefault, *Style.Alignment(), *Default.Alignment());
  WriteBorders(Writer, IsDefault, *Style.Border(), *Default.Border());
  WriteFont(Writer, IsDefault, *Style.Font(), *Default.Font());
  WriteInterior(Writer, IsDefault, Style, Default);
  WriteNumberFormat(Writer, IsDefault, Style, Default);
  WriteProtection(Writer, IsDefault, Style, Default);
  Writer.EndElement();
}

void WriteExcelStyles(const TTABULON& Workbook, TKsspXMLWriter& Writer) {
  const TKStyles& styles = *Workbook.Styles();
  const TKStyle& defaultStyle = *styles.DefaultStyle();
  // The section states its own attributes; the writer's list is emptied as the section's
  // contract says, so that nothing a caller left in it reaches a later element.
  Writer.Attributes().Clear();
  Writer.OpenElement("Styles");
  WriteExcelStyle(Writer, "Default", "Normal", true, defaultStyle, defaultStyle);
  for (int32_t i = 0; i < styles.Count(); ++i)
    WriteExcelStyle(Writer, ExcelStyleId(i), "", false, *styles.Items(i), defaultStyle);
  Writer.EndElement();
}
