// The "Styles" section: the default style against neutral values, list styles against the
// default style, font flags a list style drops, borders, IDs.
#include "tabulon/excelxml/excelstyles.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tabulon/xml/ksspxml.h"
#include "tests/tabulon/excel_testutil.h"

namespace {

using exceltest::Document;
using exceltest::NewWorkbook;
using exceltest::StyleOf;

// The default style when the model is left alone: only font name and character set are written, so
// every case that does not touch the default compares against this text.
constexpr const char* kPlainDefault =
    "  <Style ss:ID=\"Default\" ss:Name=\"Normal\">\n"
    "   <Font ss:FontName=\"Arial\" x:CharSet=\"1\"/>\n"
    "  </Style>";
// A list style equal to the default. Its ID is s20 and it repeats the font name and character set,
// which are written on every list style even when they match.
constexpr const char* kPlainListStyle =
    "  <Style ss:ID=\"s20\">\n"
    "   <Font ss:FontName=\"Arial\" x:CharSet=\"1\"/>\n"
    "  </Style>";

// One case: how to change the default style, how to change the list style copied from it, and both
// Style elements expected afterwards.
struct TStyleCase {
  // Becomes the gtest name suffix through the instantiation below, so each entry needs a distinct
  // name made only of letters and digits.
  const char* Name;
  // Changes the default style before the list style is created as its copy.
  std::function<void(TKStyle&)> SetDefault;
  // Changes the list style afterwards.
  std::function<void(TKStyle&)> SetStyle;
  // Null skips the check of the default style, for cases where only the list style's text matters.
  const char* ExpectedDefault;
  // The whole expected s20 element, indentation and line breaks included, as StyleOf cuts it from
  // the document.
  const char* ExpectedStyle;
};

// No-op hook for a case that leaves the default style or the list style unchanged.
void Nothing(TKStyle&) {}

// Sets line style, weight and colour of one border side. Side is one of the TKBorder side
// constants, and the colour falls back to clBlack when omitted.
void SetSide(TKStyle& Style, int Side, TKBorderType Line, uint8_t Weight, TColor Color = clBlack) {
  TKBorderStyle* side = Style.Border()->Sides(Side);
  side->SetLineStyle(Line);
  side->SetWeight(Weight);
  side->SetColor(Color);
}

const TStyleCase kStyleCases[] = {
    {"Neutral", Nothing, Nothing, kPlainDefault, kPlainListStyle},
    {"DefaultUnlocked", [](TKStyle& D) { D.SetProtect(false); }, Nothing,
     "  <Style ss:ID=\"Default\" ss:Name=\"Normal\">\n"
     "   <Font ss:FontName=\"Arial\" x:CharSet=\"1\"/>\n"
     "   <Protection ss:Protected=\"0\"/>\n"
     "  </Style>",
     kPlainListStyle},
    {"ListStyleUnlockedAndHidingFormula", Nothing,
     [](TKStyle& S) {
       // Both protection changes go on one Protection element, with HideFormula written before
       // Protected whatever order the setters run in.
       S.SetProtect(false);
       S.SetHideFormula(true);
     },
     kPlainDefault,
     "  <Style ss:ID=\"s20\">\n"
     "   <Font ss:FontName=\"Arial\" x:CharSet=\"1\"/>\n"
     "   <Protection x:HideFormula=\"1\" ss:Protected=\"0\"/>\n"
     "  </Style>"},
    {"DefaultWrapsListStyleDoesNot", [](TKStyle& D) { D.Alignment()->SetWrapText(true); },
     [](TKStyle& S) { S.Alignment()->SetWrapText(false); },
     "  <Style ss:ID=\"Default\" ss:Name=\"Normal\">\n"
     "   <Alignment ss:WrapText=\"1\"/>\n"
     "   <Font ss:FontName=\"Arial\" x:CharSet=\"1\"/>\n"
     "  </Style>",
     "  <Style ss:ID=\"s20\">\n"
     "   <Alignment ss:WrapText=\"0\"/>\n"
     "   <Font ss:FontName=\"Arial\" x:CharSet=\"1\"/>\n"
     "  </Style>"},
    {"DefaultWrapsListStyleToo", [](TKStyle& D) { D.Alignment()->SetWrapText(true); }, Nothing, nullptr,
     kPlainListStyle},
    {"EveryAlignmentAttributeInOrder", Nothing,
     [](TKStyle& S) {
       // The setters run in the reverse of the written order, so the expected text shows that
       // alignment attributes follow a fixed order, not the order they were set in.
       TKAlignment& a = *S.Alignment();
       a.SetWrapText(true);
       a.SetVerticalText(true);
       a.SetShrinkToFit(true);
       a.SetRotate(-90);
       a.SetIndent(2);
       a.SetVertical(KVTop);
       a.SetHorizontal(KHCenterAcrossSelection);
     },
     kPlainDefault,
     "  <Style ss:ID=\"s20\">\n"
     "   <Alignment ss:Horizontal=\"CenterAcrossSelection\" ss:Vertical=\"Top\" ss:Indent=\"2\" ss:Rotate=\"-90\""
     " ss:ShrinkToFit=\"1\" ss:VerticalText=\"1\" ss:WrapText=\"1\"/>\n"
     "   <Font ss:FontName=\"Arial\" x:CharSet=\"1\"/>\n"
     "  </Style>"},
    {"ListStyleBackToAutomatic",
     [](TKStyle& D) {
       // The default aligns right and centre. Resetting the list style to automatic must then be
       // written out, because automatic now differs from the default.
       D.Alignment()->SetHorizontal(KHRight);
       D.Alignment()->SetVertical(KVCenter);
     },
     [](TKStyle& S) {
       S.Alignment()->SetHorizontal(KHAutomatic);
       S.Alignment()->SetVertical(KVAutomatic);
     },
     "  <Style ss:ID=\"Default\" ss:Name=\"Normal\">\n"
     "   <Alignment ss:Horizontal=\"Right\" ss:Vertical=\"Center\"/>\n"
     "   <Font ss:FontName=\"Arial\" x:CharSet=\"1\"/>\n"
     "  </Style>",
     "  <Style ss:ID=\"s20\">\n"
     "   <Alignment ss:Horizontal=\"Automatic\" ss:Vertical=\"Automatic\"/>\n"
     "   <Font ss:FontName=\"Arial\" x:CharSet=\"1\"/>\n"
     "  </Style>"},
    // A list style that drops a flag of the default style says so; otherwise it would inherit it.
    {"ListStyleDropsDefaultFontFlags",
     [](TKStyle& D) { D.Font()->SetStyle(fsBold | fsItalic | fsStrikeOut); },
     [](TKStyle& S) { S.Font()->SetStyle(0); },
     "  <Style ss:ID=\"Default\" ss:Name=\"Normal\">\n"
     "   <Font ss:FontName=\"Arial\" x:CharSet=\"1\" ss:Bold=\"1\" ss:Italic=\"1\" ss:StrikeThrough=\"1\"/>\n"
     "  </Style>",
     "  <Style ss:ID=\"s20\">\n"
     "   <Font ss:FontName=\"Arial\" x:CharSet=\"1\" ss:Bold=\"0\" ss:Italic=\"0\" ss:StrikeThrough=\"0\"/>\n"
     "  </Style>"},
    {"ListStyleKeepsDefaultBold", [](TKStyle& D) { D.Font()->SetStyle(fsBold); },
     [](TKStyle& S) { S.Font()->SetStyle(fsBold | fsItalic); }, nullptr,
     "  <Style ss:ID=\"s20\">\n"
     "   <Font ss:FontName=\"Arial\" x:CharSet=\"1\" ss:Italic=\"1\"/>\n"
     "  </Style>"},
    {"EveryFontAttributeInOrder", Nothing,
     [](TKStyle& S) {
       // After FontName and CharSet, the font attributes come out alphabetically: Bold, Color,
       // Italic, Size, StrikeThrough, Underline. The underline flag is written as Single.
       TFont& f = *S.Font();
       f.SetName("Courier New");
       f.SetCharSet(204);
       f.SetStyle(fsBold | fsItalic | fsStrikeOut | fsUnderline);
       f.SetColor(clRed);
       f.SetSize(12);
     },
     kPlainDefault,
     "  <Style ss:ID=\"s20\">\n"
     "   <Font ss:FontName=\"Courier New\" x:CharSet=\"204\" ss:Bold=\"1\" ss:Color=\"#FF0000\" ss:Italic=\"1\""
     " ss:Size=\"12\" ss:StrikeThrough=\"1\" ss:Underline=\"Single\"/>\n"
     "  </Style>"},
    {"ListStyleUndoesDefaultFontSizeColourUnderline",
     [](TKStyle& D) {
       // The default's size 12, blue colour and underline are undone on the list style by the
       // neutral values 10, #000000 and None, each written because it now differs from the
       // default.
       D.Font()->SetSize(12);
       D.Font()->SetColor(clBlue);
       D.Font()->SetStyle(fsUnderline);
     },
     [](TKStyle& S) {
       S.Font()->SetSize(10);
       S.Font()->SetColor(clBlack);
       S.Font()->SetStyle(0);
     },
     "  <Style ss:ID=\"Default\" ss:Name=\"Normal\">\n"
     "   <Font ss:FontName=\"Arial\" x:CharSet=\"1\" ss:Color=\"#0000FF\" ss:Size=\"12\" ss:Underline=\"Single\"/>\n"
     "  </Style>",
     "  <Style ss:ID=\"s20\">\n"
     "   <Font ss:FontName=\"Arial\" x:CharSet=\"1\" ss:Color=\"#000000\" ss:Size=\"10\" ss:Underline=\"None\"/>\n"
     "  </Style>"},
    {"FillColourPatternAndPatternColour", Nothing,
     [](TKStyle& S) {
       // Fill colour, pattern and pattern colour share one Interior element, with colours as
       // #RRGGBB: clRed gives #FF0000 and clBlue gives #0000FF.
       S.SetBGColor(clRed);
       S.SetCellPattern(KPSolid);
       S.SetPatternColor(clBlue);
     },
     kPlainDefault,
     "  <Style ss:ID=\"s20\">\n"
     "   <Font ss:FontName=\"Arial\" x:CharSet=\"1\"/>\n"
     "   <Interior ss:Color=\"#FF0000\" ss:Pattern=\"Solid\" ss:PatternColor=\"#0000FF\"/>\n"
     "  </Style>"},
    // clWindow stands for no fill; a list style that removes the default's fill names the
    // colour the system colour resolves to.
    {"ListStyleRemovesDefaultFill",
     [](TKStyle& D) {
       // A yellow Gray50 fill on the default, which the list style then takes away.
       D.SetBGColor(clYellow);
       D.SetCellPattern(KPGray50);
     },
     [](TKStyle& S) {
       // Pattern None is written rather than omitted, because it differs from the default's
       // Gray50.
       S.SetBGColor(clWindow);
       S.SetCellPattern(KPNone);
     },
     "  <Style ss:ID=\"Default\" ss:Name=\"Normal\">\n"
     "   <Font ss:FontName=\"Arial\" x:CharSet=\"1\"/>\n"
     "   <Interior ss:Color=\"#FFFF00\" ss:Pattern=\"Gray50\"/>\n"
     "  </Style>",
     "  <Style ss:ID=\"s20\">\n"
     "   <Font ss:FontName=\"Arial\" x:CharSet=\"1\"/>\n"
     "   <Interior ss:Color=\"#FFFFFF\" ss:Pattern=\"None\"/>\n"
     "  </Style>"},
    {"EmptyDefaultNumberFormat", [](TKStyle& D) { D.SetNumberFormat(""); },
     [](TKStyle& S) { S.SetNumberFormat("#,##0.00 \"kg\""); },
     "  <Style ss:ID=\"Default\" ss:Name=\"Normal\">\n"
     "   <Font ss:FontName=\"Arial\" x:CharSet=\"1\"/>\n"
     "   <NumberFormat ss:Format=\"\"/>\n"
     "  </Style>",
     "  <Style ss:ID=\"s20\">\n"
     "   <Font ss:FontName=\"Arial\" x:CharSet=\"1\"/>\n"
     "   <NumberFormat ss:Format=\"#,##0.00 &quot;kg&quot;\"/>\n"
     "  </Style>"},
    {"NumberFormatComparedByteForByte", [](TKStyle& D) { D.SetNumberFormat("0.00"); },
     [](TKStyle& S) { S.SetNumberFormat("General"); }, nullptr,
     "  <Style ss:ID=\"s20\">\n"
     "   <Font ss:FontName=\"Arial\" x:CharSet=\"1\"/>\n"
     "   <NumberFormat ss:Format=\"General\"/>\n"
     "  </Style>"},
    // A continuous line of weight 0 is no line: skipped even where the default side differs.
    {"ContinuousWeightZeroSideSkipped", [](TKStyle& D) { SetSide(D, TKBorder::kLeft, KEDash, 2); },
     [](TKStyle& S) { SetSide(S, TKBorder::kLeft, KEContinuous, 0); },
     "  <Style ss:ID=\"Default\" ss:Name=\"Normal\">\n"
     "   <Borders>\n"
     "    <Border ss:Position=\"Left\" ss:LineStyle=\"Dash\" ss:Weight=\"2\"/>\n"
     "   </Borders>\n"
     "   <Font ss:FontName=\"Arial\" x:CharSet=\"1\"/>\n"
     "  </Style>",
     kPlainListStyle},
    {"ListStyleContinuousSide", Nothing, [](TKStyle& S) { SetSide(S, TKBorder::kTop, KEContinuous, 1); },
     kPlainDefault,
     "  <Style ss:ID=\"s20\">\n"
     "   <Borders>\n"
     "    <Border ss:Position=\"Top\" ss:LineStyle=\"Continuous\" ss:Weight=\"1\"/>\n"
     "   </Borders>\n"
     "   <Font ss:FontName=\"Arial\" x:CharSet=\"1\"/>\n"
     "  </Style>"},
    // The weight is written wherever it is not 0, also on a list style equal to the default.
    {"WeightRepeatedOnListStyle", [](TKStyle& D) { SetSide(D, TKBorder::kBottom, KEContinuous, 1); }, Nothing,
     "  <Style ss:ID=\"Default\" ss:Name=\"Normal\">\n"
     "   <Borders>\n"
     "    <Border ss:Position=\"Bottom\" ss:LineStyle=\"Continuous\" ss:Weight=\"1\"/>\n"
     "   </Borders>\n"
     "   <Font ss:FontName=\"Arial\" x:CharSet=\"1\"/>\n"
     "  </Style>",
     "  <Style ss:ID=\"s20\">\n"
     "   <Borders>\n"
     "    <Border ss:Position=\"Bottom\" ss:Weight=\"1\"/>\n"
     "   </Borders>\n"
     "   <Font ss:FontName=\"Arial\" x:CharSet=\"1\"/>\n"
     "  </Style>"},
    {"OnlyDiagonalLeftOnDefault", [](TKStyle& D) { SetSide(D, TKBorder::kDiagonalLeft, KEDot, 0); }, Nothing,
     "  <Style ss:ID=\"Default\" ss:Name=\"Normal\">\n"
     "   <Borders>\n"
     "    <Border ss:Position=\"DiagonalLeft\" ss:LineStyle=\"Dot\"/>\n"
     "   </Borders>\n"
     "   <Font ss:FontName=\"Arial\" x:CharSet=\"1\"/>\n"
     "  </Style>",
     kPlainListStyle},
    {"SideColoursAndRemovedLine", [](TKStyle& D) { SetSide(D, TKBorder::kRight, KENone, 0, clRed); },
     [](TKStyle& S) {
       // The right side has no line on either style, so only its colour is compared: black against
       // the default's red is written as Color alone. The left side, though set second, comes out
       // before Right, with attributes in the order Position, Color, LineStyle, Weight.
       SetSide(S, TKBorder::kRight, KENone, 0, clBlack);
       SetSide(S, TKBorder::kLeft, KEDouble, 3, clGreen);
     },
     "  <Style ss:ID=\"Default\" ss:Name=\"Normal\">\n"
     "   <Borders>\n"
     "    <Border ss:Position=\"Right\" ss:Color=\"#FF0000\"/>\n"
     "   </Borders>\n"
     "   <Font ss:FontName=\"Arial\" x:CharSet=\"1\"/>\n"
     "  </Style>",
     "  <Style ss:ID=\"s20\">\n"
     "   <Borders>\n"
     "    <Border ss:Position=\"Left\" ss:Color=\"#008000\" ss:LineStyle=\"Double\" ss:Weight=\"3\"/>\n"
     "    <Border ss:Position=\"Right\" ss:Color=\"#000000\"/>\n"
     "   </Borders>\n"
     "   <Font ss:FontName=\"Arial\" x:CharSet=\"1\"/>\n"
     "  </Style>"},
    {"SixSidesInOrder", Nothing,
     [](TKStyle& S) {
       // Walks from kDiagonalRight down to kLeft, so it relies on the side constants being
       // consecutive integers. The output still lists Left, Top, Right, Bottom, DiagonalLeft,
       // DiagonalRight, so the writer fixes the side order.
       for (int side = TKBorder::kDiagonalRight; side >= TKBorder::kLeft; --side) SetSide(S, side, KEDashDot, 2);
     },
     kPlainDefault,
     "  <Style ss:ID=\"s20\">\n"
     "   <Borders>\n"
     "    <Border ss:Position=\"Left\" ss:LineStyle=\"DashDot\" ss:Weight=\"2\"/>\n"
     "    <Border ss:Position=\"Top\" ss:LineStyle=\"DashDot\" ss:Weight=\"2\"/>\n"
     "    <Border ss:Position=\"Right\" ss:LineStyle=\"DashDot\" ss:Weight=\"2\"/>\n"
     "    <Border ss:Position=\"Bottom\" ss:LineStyle=\"DashDot\" ss:Weight=\"2\"/>\n"
     "    <Border ss:Position=\"DiagonalLeft\" ss:LineStyle=\"DashDot\" ss:Weight=\"2\"/>\n"
     "    <Border ss:Position=\"DiagonalRight\" ss:LineStyle=\"DashDot\" ss:Weight=\"2\"/>\n"
     "   </Borders>\n"
     "   <Font ss:FontName=\"Arial\" x:CharSet=\"1\"/>\n"
     "  </Style>"},
    {"AllPartsInElementOrder", Nothing,
     [](TKStyle& S) {
       // One change per part, set in an order unrelated to the output, shows that child elements
       // come out as Alignment, Borders, Font, Interior, NumberFormat, Protection. clSilver
       // without a pattern gives an Interior with Color alone.
       S.SetProtect(false);
       S.SetNumberFormat("0%");
       S.SetBGColor(clSilver);
       S.Font()->SetSize(8);
       SetSide(S, TKBorder::kLeft, KEDot, 1);
       S.Alignment()->SetIndent(1);
     },
     kPlainDefault,
     "  <Style ss:ID=\"s20\">\n"
     "   <Alignment ss:Indent=\"1\"/>\n"
     "   <Borders>\n"
     "    <Border ss:Position=\"Left\" ss:LineStyle=\"Dot\" ss:Weight=\"1\"/>\n"
     "   </Borders>\n"
     "   <Font ss:FontName=\"Arial\" x:CharSet=\"1\" ss:Size=\"8\"/>\n"
     "   <Interior ss:Color=\"#C0C0C0\"/>\n"
     "   <NumberFormat ss:Format=\"0%\"/>\n"
     "   <Protection ss:Protected=\"0\"/>\n"
     "  </Style>"},
};

// Runs every entry of kStyleCases through the same body, one gtest case each.
class ExcelStyleByDifference : public testing::TestWithParam<TStyleCase> {};

// Comparing whole elements checks both what is written and what is left out: an attribute equal to
// the default's value must not appear on s20.
TEST_P(ExcelStyleByDifference, WritesOnlyWhatDiffers) {
  const TStyleCase& c = GetParam();
  auto workbook = NewWorkbook(1);
  TKStyles& styles = *workbook->Styles();
  // SetDefault must run before SetCount, which creates the list style as a copy of the current
  // default. Run afterwards, the change would reach only the default and the list style would
  // differ from it.
  c.SetDefault(*styles.DefaultStyle());
  styles.SetCount(1);
  // Items(0) is the first list style, written with the ID s20.
  c.SetStyle(*styles.Items(0));
  const std::string document = Document(*workbook);
  if (c.ExpectedDefault) {
    EXPECT_EQ(StyleOf(document, "Default"), c.ExpectedDefault);
  }
  EXPECT_EQ(StyleOf(document, "s20"), c.ExpectedStyle);
}

// The lambda names each instance after its Name field, so a failure reads as
// Cases/ExcelStyleByDifference.WritesOnlyWhatDiffers/ followed by that name.
INSTANTIATE_TEST_SUITE_P(Cases, ExcelStyleByDifference, testing::ValuesIn(kStyleCases),
                         [](const testing::TestParamInfo<TStyleCase>& Info) { return std::string(Info.param.Name); });

TEST(ExcelStyles, SectionWithoutListStylesHoldsOnlyDefault) {
  auto workbook = NewWorkbook(1);
  // With no list styles the section holds exactly the default style, one space deeper than the
  // Styles tag, and nothing else.
  EXPECT_EQ(exceltest::Block(Document(*workbook), " <Styles>", " </Styles>"),
            std::string(" <Styles>\n") + kPlainDefault + "\n </Styles>");
}

TEST(ExcelStyles, IdsFollowListOrderAndOnlyDefaultIsNamed) {
  auto workbook = NewWorkbook(1);
  // Six list items take IDs s20 to s25 in list order. Only the last is changed, which shows that
  // styles equal to the default still get their own element.
  workbook->Styles()->SetCount(6);
  workbook->Styles()->Items(5)->Font()->SetSize(14);
  const std::string document = Document(*workbook);
  std::string starts;
  // rfind at position 0 is a prefix test, keeping only lines that begin with the two-space Style
  // tag, so Styles and closing tags are not collected.
  for (const std::string& line : exceltest::Lines(document))
    if (line.rfind("  <Style ", 0) == 0) starts += line + "\n";
  EXPECT_EQ(starts,
            "  <Style ss:ID=\"Default\" ss:Name=\"Normal\">\n"
            "  <Style ss:ID=\"s20\">\n  <Style ss:ID=\"s21\">\n  <Style ss:ID=\"s22\">\n"
            "  <Style ss:ID=\"s23\">\n  <Style ss:ID=\"s24\">\n  <Style ss:ID=\"s25\">\n");
  // The size change shows up on s25, so Items(5) maps to the sixth ID.
  EXPECT_NE(StyleOf(document, "s25").find("ss:Size=\"14\""), std::string::npos);
}

// The section runs on the caller's writer: it starts at the writer's depth, leaves the writer's
// list empty and keeps names escaped.
TEST(ExcelStyles, WritesThroughCallersWriter) {
  auto workbook = NewWorkbook(0);
  // The ampersand and quotes in the font name check that the section escapes attribute text
  // itself.
  workbook->Styles()->DefaultStyle()->Font()->SetName("A&B \"Sans\"");
  TMemoryStream stream;
  {
    // A fresh writer at depth 0 with indent width 1, so the expected text shows the section
    // indenting from the writer's own depth.
    TKsspXMLWriter writer;
    writer.SetIndentWidth(1);
    ASSERT_TRUE(writer.OpenStream(&stream));
    // A pending attribute left on the writer by the caller. The expected output carries it
    // nowhere, and the count check after the call shows the list was emptied.
    writer.Attributes().Add("left", "over");
    // NewWorkbook(0) has no sheets, which does not matter here because only the Styles section is
    // written.
    WriteExcelStyles(*workbook, writer);
    EXPECT_EQ(writer.Attributes().Count(), 0);
    EXPECT_EQ(writer.Depth(), 0);
    // The writer is closed and goes out of scope before the stream's bytes are read.
    writer.Close();
  }
  // Each tag is preceded by CR LF, so the text begins with a line break and ends with CR LF after
  // the closing tag. Style sits one space in and Font two.
  EXPECT_EQ(stream.DataString(),
            "\r\n<Styles>"
            "\r\n <Style ss:ID=\"Default\" ss:Name=\"Normal\">"
            "\r\n  <Font ss:FontName=\"A&amp;B &quot;Sans&quot;\" x:CharSet=\"1\"/>"
            "\r\n </Style>"
            "\r\n</Styles>\r\n");
}

TEST(ExcelStyles, ModelPlaceholderFontBecomesArial) {
  // Only the exact lower-case placeholder is mapped. Other spellings and real font names pass
  // through unchanged.
  EXPECT_EQ(ExcelFontName("default"), "Arial");
  EXPECT_EQ(ExcelFontName("Default"), "Default");
  EXPECT_EQ(ExcelFontName("Tahoma"), "Tahoma");
}

}  // namespace
