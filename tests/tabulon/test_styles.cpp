/*
 * Checks the cell style model through its public calls: a font whose size and height are tied,
 * colour values resolved to RGB and hex text, the texts of the style enumerations, border sides
 * grouped six to a border, alignment, the whole cell style and the list of styles. Every part
 * class is tested for the same pair of calls: Assign copies another object of its own class into
 * itself and throws EConvertError naming both classes for a nil or foreign source, and IsEqual
 * compares field by field and answers false for another class or null. A style owns its font,
 * border and alignment objects, and its part setters copy into them instead of taking the pointer.
 * The style list hands out its default style for any index outside 0 to Count - 1 and builds each
 * new item as a copy of that default.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tabulon/styles/colors.h"
#include "tabulon/styles/font.h"
#include "tabulon/styles/styles.h"

namespace {

// Expects Assign to throw EConvertError with exactly Message.
void ExpectAssignError(const std::function<void()>& Call, const std::string& Message) {
  // Runs Call and passes only if it throws EConvertError whose what() equals Message exactly; an
  // exception of any other type is not caught here and leaves the test, which gtest then reports
  // as a failure.
  try {
    Call();
    // Reached only when Call returned normally, that is, when nothing was thrown.
    ADD_FAILURE() << "no EConvertError, expected \"" << Message << "\"";
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.what(), Message);
  }
}

// A style whose every field differs from a new style's.
void MakeDistinct(TKStyle& Style) {
  // Each value differs from what Style.Defaults expects of a new style, so copying this style into
  // a fresh one changes every field, and a field that Assign leaves out shows up as an IsEqual
  // failure.
  Style.Border()->Left()->SetLineStyle(KEDouble);
  Style.Border()->DiagonalRight()->SetWeight(2);
  Style.Alignment()->SetHorizontal(KHCenter);
  Style.Alignment()->SetWrapText(true);
  Style.Font()->SetName("Courier");
  Style.Font()->SetSize(14);
  Style.Font()->SetColor(clRed);
  Style.Font()->SetStyle(fsBold | fsItalic);
  Style.Font()->SetPitch(TFontPitch::fpFixed);
  // IsEqual leaves the character set out (see Style.IsEqualSeesEveryComparedField), so this value
  // only shows where a test reads CharSet directly.
  Style.Font()->SetCharSet(204);
  Style.SetBGColor(clYellow);
  Style.SetPatternColor(clBlue);
  Style.SetCellPattern(KPGray50);
  Style.SetNumberFormat("0.00");
  // A new style is protected, so false is the value that differs.
  Style.SetProtect(false);
  Style.SetHideFormula(true);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Font and colours

TEST(Font, DefaultsAndSizeHeightRelation) {
  TFont font;
  EXPECT_EQ(font.Name(), "default");
  EXPECT_EQ(font.Size(), 10);
  // Size and height are tied: the pairs here (10 and -13, 8 and -11, 12 and -16) fit size =
  // |height| × 72 / 96 rounded to the nearest whole number, e.g. 10 × 96 / 72 = 13.3 gives 13 and
  // 11 × 72 / 96 = 8.25 gives 8.
  EXPECT_EQ(font.Height(), -13);
  EXPECT_EQ(font.CharSet(), 1);
  EXPECT_EQ(font.Color(), clBlack);
  // Setting the height must move the size with it; the next two lines check the other direction.
  font.SetHeight(-11);
  EXPECT_EQ(font.Size(), 8);
  font.SetSize(12);
  EXPECT_EQ(font.Height(), -16);
  TFont copy;
  font.SetStyleFlag(fsBold, true);
  // The copy started from defaults, so bold and size 12 can only have come from font through
  // Assign.
  copy.Assign(&font);
  EXPECT_TRUE(copy.HasStyle(fsBold));
  EXPECT_EQ(copy.Size(), 12);
}

TEST(Colors, SystemColorsResolveThroughTable) {
  // System colours are looked up in a table (the window background reads as white, window text as
  // black), a plain colour value comes back unchanged, and a system index past the table's end
  // resolves to 0.
  EXPECT_EQ(ColorToRGB(clWindow), 0xFFFFFFu);
  EXPECT_EQ(ColorToRGB(clWindowText), 0u);
  EXPECT_EQ(ColorToRGB(0x00FF8040), 0xFF8040u);
  EXPECT_EQ(ColorToRGB(clSystemColor + 999), 0u);
}

// ---------------------------------------------------------------------------------------------
// Enumeration texts

TEST(StyleTexts, EveryValueHasItsText) {
  // Each list is in enumeration order, so casting the position i to the enumeration must give the
  // i-th text; the sizes 8, 9, 7 and 19 are also the out-of-range values the next test uses, while
  // the cell types use 255 there.
  const std::vector<std::string> borders = {"None",    "Continuous", "Dot",          "Dash",
                                            "DashDot", "DashDotDot", "SlantDashDot", "Double"};
  for (size_t i = 0; i < borders.size(); ++i)
    EXPECT_EQ(BorderTypeToText(static_cast<TKBorderType>(i)), borders[i]) << i;

  const std::vector<std::string> horizontal = {
      "Automatic", "Left", "Center", "Right", "Fill", "Justify", "CenterAcrossSelection",
      "Distributed", "JustifyDistributed"};
  for (size_t i = 0; i < horizontal.size(); ++i)
    EXPECT_EQ(HorizontalAlignmentToText(static_cast<TKHorizontalAlignment>(i)), horizontal[i]);

  const std::vector<std::string> vertical = {"Automatic", "Top",         "Bottom",
                                             "Center",    "Justify",     "Distributed",
                                             "JustifyDistributed"};
  for (size_t i = 0; i < vertical.size(); ++i)
    EXPECT_EQ(VerticalAlignmentToText(static_cast<TKVerticalAlignment>(i)), vertical[i]);

  const std::vector<std::string> patterns = {
      "None",           "Solid",          "Gray75",         "Gray50",
      "Gray25",         "Gray125",        "Gray0625",       "HorzStripe",
      "VertStripe",     "ReverseDiagStripe", "DiagStripe",  "DiagCross",
      "ThickDiagCross", "ThinHorzStripe", "ThinVertStripe", "ThinReverseDiagStripe",
      "ThinDiagStripe", "ThinHorzCross",  "ThinDiagCross"};
  for (size_t i = 0; i < patterns.size(); ++i)
    EXPECT_EQ(CellPatternToText(static_cast<TKCellPattern>(i)), patterns[i]);

  const std::vector<std::string> types = {"Number", "DateTime", "Boolean", "String", "Error"};
  for (size_t i = 0; i < types.size(); ++i)
    EXPECT_EQ(CellTypeToText(static_cast<TKCellType>(i)), types[i]);
}

TEST(StyleTexts, ValueOutsideItsEnumerationGivesEmptyText) {
  // EXPECT_STREQ tells a null pointer apart from "", so these checks require a real empty string
  // for each value past the last text, never null.
  EXPECT_STREQ(BorderTypeToText(static_cast<TKBorderType>(8)), "");
  EXPECT_STREQ(HorizontalAlignmentToText(static_cast<TKHorizontalAlignment>(9)), "");
  EXPECT_STREQ(VerticalAlignmentToText(static_cast<TKVerticalAlignment>(7)), "");
  EXPECT_STREQ(CellPatternToText(static_cast<TKCellPattern>(19)), "");
  EXPECT_STREQ(CellTypeToText(static_cast<TKCellType>(255)), "");
}

TEST(StyleTexts, ColorToHexGivesRedGreenBlue) {
  struct Case {
    TColor Color;
    const char* Hex;
  };
  // A colour keeps red in its lowest byte and blue in the third, and ColorToHex writes them the
  // other way round: 0x00FF8040 has red 0x40, green 0x80 and blue 0xFF and gives "4080FF"; in
  // 0x12345678 the top byte 0x12 is dropped and 78, 56, 34 give "785634".
  const Case cases[] = {
      {0x00FF8040, "4080FF"}, {clBlack, "000000"}, {clRed, "FF0000"},  {clBlue, "0000FF"},
      {clWhite, "FFFFFF"},    {0x000A0B0C, "0C0B0A"}, {0x12345678, "785634"},  // top byte ignored
      {clWindow, "FFFFFF"},  // the window background resolves to white
  };
  // std::hex makes a failing case print its colour in hexadecimal, the way the table writes it.
  for (const Case& c : cases) EXPECT_EQ(ColorToHex(c.Color), c.Hex) << std::hex << c.Color;
  // Every system colour goes through the same table as ColorToRGB.
  for (TColor system : {clWindowText, clBtnFace, clHotLight})
    EXPECT_EQ(ColorToHex(system), ColorToHex(ColorToRGB(system)));
}

// ---------------------------------------------------------------------------------------------
// Border sides and borders

TEST(BorderStyle, DefaultsAndWeightClamp) {
  // A new side draws no line, has weight 0 and is black.
  TKBorderStyle side;
  EXPECT_STREQ(side.ClassName(), "TKBorderStyle");
  EXPECT_EQ(side.LineStyle(), KENone);
  EXPECT_EQ(side.Weight(), 0);
  EXPECT_EQ(side.Color(), clBlack);
  // Each pair is the value written and the value read back: 0 to 3 are kept, while 4, 7 and 255
  // are all stored as 3.
  const std::pair<uint8_t, uint8_t> weights[] = {{0, 0}, {1, 1}, {3, 3}, {4, 3}, {7, 3}, {255, 3}};
  for (auto [written, stored] : weights) {
    side.SetWeight(written);
    // int() prints the uint8_t as a number; streamed as it is, it would come out as a character.
    EXPECT_EQ(side.Weight(), stored) << int(written);
  }
}

TEST(BorderStyle, AssignCopiesAndRefusesOthers) {
  TKBorderStyle source, target;
  // Every field of the source differs from a new side's, so the three checks on the target can
  // only pass after a full copy.
  source.SetLineStyle(KEDashDot);
  source.SetWeight(2);
  source.SetColor(clGreen);
  target.Assign(&source);
  EXPECT_EQ(target.LineStyle(), KEDashDot);
  EXPECT_EQ(target.Weight(), 2);
  EXPECT_EQ(target.Color(), clGreen);
  EXPECT_TRUE(target.IsEqual(&source));

  TKAlignment alignment;
  // The message names the source's class, or nil, and then the target's class.
  ExpectAssignError([&] { target.Assign(nullptr); }, "Cannot assign a nil to a TKBorderStyle.");
  ExpectAssignError([&] { target.Assign(&alignment); },
                    "Cannot assign a TKAlignment to a TKBorderStyle.");
  EXPECT_EQ(target.LineStyle(), KEDashDot);  // a refused Assign changes nothing
}

TEST(BorderStyle, IsEqualComparesEveryField) {
  // Each lambda moves one field off its default, so each pass of the loop proves that IsEqual
  // looks at that field; both call directions are checked so that neither object's fields are
  // skipped.
  const std::function<void(TKBorderStyle&)> changes[] = {
      [](TKBorderStyle& s) { s.SetLineStyle(KEDot); },
      [](TKBorderStyle& s) { s.SetWeight(1); },
      [](TKBorderStyle& s) { s.SetColor(clRed); },
  };
  TKBorderStyle reference;
  for (size_t i = 0; i < std::size(changes); ++i) {
    TKBorderStyle changed;
    changes[i](changed);
    EXPECT_FALSE(changed.IsEqual(&reference)) << i;
    EXPECT_FALSE(reference.IsEqual(&changed)) << i;
  }
  TKBorderStyle same;
  EXPECT_TRUE(same.IsEqual(&reference));
  // IsEqual given another class or null answers false rather than throwing.
  TKAlignment other;
  EXPECT_FALSE(reference.IsEqual(&other));
  EXPECT_FALSE(reference.IsEqual(nullptr));
}

TEST(Border, SidesByIndexAndByName) {
  TKBorder border;
  EXPECT_STREQ(border.ClassName(), "TKBorder");
  // Sides(i) follows this order: 0 left, 1 top, 2 right, 3 bottom, 4 diagonal left, 5 diagonal
  // right; the setter table in the next test relies on the same order.
  const TKBorderStyle* named[] = {border.Left(),   border.Top(),          border.Right(),
                                  border.Bottom(), border.DiagonalLeft(), border.DiagonalRight()};
  for (int i = 0; i < 6; ++i) {
    ASSERT_NE(named[i], nullptr);
    EXPECT_EQ(border.Sides(i), named[i]) << i;
    // Comparing each side with every earlier one proves the six are distinct objects.
    for (int j = 0; j < i; ++j) EXPECT_NE(named[i], named[j]);
  }
  // Indexes outside 0 to 5 give nullptr, on the non-const overload here and on the const one
  // below.
  EXPECT_EQ(border.Sides(-1), nullptr);
  EXPECT_EQ(border.Sides(6), nullptr);
  const TKBorder& constBorder = border;
  EXPECT_EQ(constBorder.Sides(5), named[5]);
  EXPECT_EQ(constBorder.Sides(99), nullptr);
}

TEST(Border, SideSettersCopyIntoOwnSide) {
  using Setter = void (TKBorder::*)(const TKBorderStyle*);
  // Pointers to members let one loop test all six setters; setters[i] must sit at the position
  // that Sides(i) answers for.
  const Setter setters[] = {&TKBorder::SetLeft,   &TKBorder::SetTop,
                            &TKBorder::SetRight,  &TKBorder::SetBottom,
                            &TKBorder::SetDiagonalLeft, &TKBorder::SetDiagonalRight};
  for (int i = 0; i < 6; ++i) {
    const Setter setter = setters[i];
    TKBorder border;
    // The side object the border owns before the call; Sides(i) must still return it afterwards,
    // so the setter copies into it.
    TKBorderStyle* own = border.Sides(i);
    TKBorderStyle given;
    given.SetLineStyle(KEDouble);
    given.SetWeight(3);
    (border.*setter)(&given);
    EXPECT_EQ(border.Sides(i), own) << "the border keeps its own side object";
    EXPECT_EQ(own->LineStyle(), KEDouble) << i;
    // Changing the argument after the call must not reach the border's side.
    given.SetLineStyle(KEDot);
    EXPECT_EQ(own->LineStyle(), KEDouble) << "copied, not shared";
    for (int j = 0; j < 6; ++j) {
      if (j != i) {
        // Only side i may change; every other side keeps the KENone of a new border.
        EXPECT_EQ(border.Sides(j)->LineStyle(), KENone) << i << " touched " << j;
      }
    }
    // setter is a loop-local constant, so it is captured by value; the nil message names
    // TKBorderStyle, the side's class, not TKBorder.
    ExpectAssignError([&border, setter] { (border.*setter)(nullptr); },
                      "Cannot assign a nil to a TKBorderStyle.");
  }
}

TEST(Border, AssignAndIsEqualGoSideBySide) {
  TKBorder source;
  for (int i = 0; i < 6; ++i) {
    // Side i gets line style i + 1 (Continuous for 0 up to SlantDashDot for 5) and colour i, so
    // neighbouring sides differ and a mixed-up side order in Assign or IsEqual would show.
    source.Sides(i)->SetLineStyle(static_cast<TKBorderType>(i + 1));
    source.Sides(i)->SetColor(static_cast<TColor>(i));
  }
  TKBorder target;
  EXPECT_FALSE(target.IsEqual(&source));
  target.Assign(&source);
  EXPECT_TRUE(target.IsEqual(&source));
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(target.Sides(i)->LineStyle(), static_cast<TKBorderType>(i + 1));
    // The target keeps its own six side objects; only their fields are copied.
    EXPECT_NE(target.Sides(i), source.Sides(i));
  }
  for (int i = 0; i < 6; ++i) {  // a difference on any one side counts
    TKBorder changed;
    changed.Assign(&source);
    // After a full copy, weight 1 on a single side must be enough to make the borders differ.
    changed.Sides(i)->SetWeight(1);
    EXPECT_FALSE(changed.IsEqual(&source)) << i;
  }
  TKBorderStyle side;
  // A single side is not a border: IsEqual answers false and Assign throws.
  EXPECT_FALSE(target.IsEqual(&side));
  ExpectAssignError([&] { target.Assign(&side); }, "Cannot assign a TKBorderStyle to a TKBorder.");
}

// ---------------------------------------------------------------------------------------------
// Alignment

TEST(Alignment, DefaultsAssignAndIsEqual) {
  TKAlignment a;
  EXPECT_STREQ(a.ClassName(), "TKAlignment");
  EXPECT_EQ(a.Horizontal(), KHAutomatic);
  EXPECT_EQ(a.Indent(), 0);
  EXPECT_EQ(a.Rotate(), 0);
  EXPECT_FALSE(a.ShrinkToFit());
  EXPECT_EQ(a.Vertical(), KVAutomatic);
  EXPECT_FALSE(a.VerticalText());
  EXPECT_FALSE(a.WrapText());

  // One lambda per field, each moving it off its default; the loop checks that IsEqual notices
  // each field alone and that Assign copies it, while all collects every change so the copy below
  // tests the seven fields together.
  const std::function<void(TKAlignment&)> changes[] = {
      [](TKAlignment& x) { x.SetHorizontal(KHRight); },
      [](TKAlignment& x) { x.SetIndent(2); },
      [](TKAlignment& x) { x.SetRotate(-90); },
      [](TKAlignment& x) { x.SetShrinkToFit(true); },
      [](TKAlignment& x) { x.SetVertical(KVTop); },
      [](TKAlignment& x) { x.SetVerticalText(true); },
      [](TKAlignment& x) { x.SetWrapText(true); },
  };
  TKAlignment all;
  for (size_t i = 0; i < std::size(changes); ++i) {
    TKAlignment changed;
    changes[i](changed);
    EXPECT_FALSE(changed.IsEqual(&a)) << i;
    TKAlignment copy;
    copy.Assign(&changed);
    EXPECT_TRUE(copy.IsEqual(&changed)) << i;
    changes[i](all);
  }
  TKAlignment copy;
  copy.Assign(&all);
  EXPECT_EQ(copy.Horizontal(), KHRight);
  EXPECT_EQ(copy.Indent(), 2);
  // A negative rotation survives the copy unchanged.
  EXPECT_EQ(copy.Rotate(), -90);
  EXPECT_TRUE(copy.ShrinkToFit());
  EXPECT_EQ(copy.Vertical(), KVTop);
  EXPECT_TRUE(copy.VerticalText());
  EXPECT_TRUE(copy.WrapText());
  ExpectAssignError([&] { copy.Assign(nullptr); }, "Cannot assign a nil to a TKAlignment.");
}

// ---------------------------------------------------------------------------------------------
// Styles

TEST(Style, Defaults) {
  TKStyle style;
  EXPECT_STREQ(style.ClassName(), "TKStyle");
  // Both colours default to the window system colour, which ColorToHex writes as white.
  EXPECT_EQ(style.BGColor(), clWindow);
  EXPECT_EQ(style.PatternColor(), clWindow);
  EXPECT_EQ(style.CellPattern(), KPNone);
  EXPECT_EQ(style.NumberFormat(), "General");
  EXPECT_TRUE(style.Protect());
  EXPECT_FALSE(style.HideFormula());
  // The style's font starts with the same values as a new stand-alone TFont.
  const TFont& font = *style.Font();
  EXPECT_EQ(font.Name(), "default");
  EXPECT_EQ(font.Size(), 10);
  EXPECT_EQ(font.Height(), -13);
  EXPECT_EQ(font.Color(), clBlack);
  EXPECT_EQ(font.Style(), 0);
  EXPECT_EQ(font.Pitch(), TFontPitch::fpDefault);
  EXPECT_EQ(font.CharSet(), 1);
  TKBorder border;
  TKAlignment alignment;
  // Border and alignment of a new style equal freshly made ones, so two new styles compare equal.
  EXPECT_TRUE(style.Border()->IsEqual(&border));
  EXPECT_TRUE(style.Alignment()->IsEqual(&alignment));
  TKStyle other;
  EXPECT_TRUE(style.IsEqual(&other));
}

TEST(Style, AssignCopiesEveryPart) {
  TKStyle source;
  MakeDistinct(source);
  TKStyle target;
  // Pointers to the target's own parts, taken before Assign; the target must still hold them
  // afterwards, so Assign copies contents instead of swapping parts.
  const TKBorder* ownBorder = target.Border();
  const TFont* ownFont = target.Font();
  target.Assign(&source);
  EXPECT_TRUE(target.IsEqual(&source));
  EXPECT_EQ(target.Border(), ownBorder);
  EXPECT_EQ(target.Font(), ownFont);
  EXPECT_EQ(target.Border()->Left()->LineStyle(), KEDouble);
  EXPECT_EQ(target.Alignment()->Horizontal(), KHCenter);
  EXPECT_EQ(target.Font()->Name(), "Courier");
  EXPECT_EQ(target.Font()->CharSet(), 204);  // copied even though IsEqual ignores it
  EXPECT_EQ(target.BGColor(), clYellow);
  EXPECT_EQ(target.PatternColor(), clBlue);
  EXPECT_EQ(target.CellPattern(), KPGray50);
  EXPECT_EQ(target.NumberFormat(), "0.00");
  EXPECT_FALSE(target.Protect());
  EXPECT_TRUE(target.HideFormula());
  target.Assign(&target);  // self-assignment keeps everything
  EXPECT_TRUE(target.IsEqual(&source));
}

TEST(Style, RefusedAssignments) {
  TKStyle style;
  TKBorder border;
  TKAlignment alignment;
  TFont font;
  // For Assign the message names the source's class, or nil, and TKStyle; a part setter given nil
  // throws with its part's class, TFont, TKBorder or TKAlignment, as the target.
  ExpectAssignError([&] { style.Assign(nullptr); }, "Cannot assign a nil to a TKStyle.");
  ExpectAssignError([&] { style.Assign(&border); }, "Cannot assign a TKBorder to a TKStyle.");
  ExpectAssignError([&] { style.Assign(&font); }, "Cannot assign a TFont to a TKStyle.");
  ExpectAssignError([&] { style.SetFont(nullptr); }, "Cannot assign a nil to a TFont.");
  ExpectAssignError([&] { style.SetBorder(nullptr); }, "Cannot assign a nil to a TKBorder.");
  ExpectAssignError([&] { style.SetAlignment(nullptr); }, "Cannot assign a nil to a TKAlignment.");
  // The list and a single style refuse each other in both directions.
  TKStyles styles;
  ExpectAssignError([&] { style.Assign(&styles); }, "Cannot assign a TKStyles to a TKStyle.");
  ExpectAssignError([&] { styles.Assign(&style); }, "Cannot assign a TKStyle to a TKStyles.");
  ExpectAssignError([&] { styles.Assign(nullptr); }, "Cannot assign a nil to a TKStyles.");
}

TEST(Style, PartSettersCopyNotShare) {
  TKStyle style;
  TFont font;
  font.SetName("Times");
  font.SetSize(12);
  TKBorder border;
  border.Bottom()->SetLineStyle(KEContinuous);
  TKAlignment alignment;
  alignment.SetVertical(KVCenter);
  style.SetFont(&font);
  style.SetBorder(&border);
  style.SetAlignment(&alignment);
  // The originals change after the setters ran; the style must still show the values it copied.
  font.SetName("Other");
  border.Bottom()->SetLineStyle(KEDot);
  alignment.SetVertical(KVTop);
  EXPECT_EQ(style.Font()->Name(), "Times");
  // Height -16 belongs to size 12 (see the font test), so the copied font brought its size along.
  EXPECT_EQ(style.Font()->Height(), -16);
  EXPECT_EQ(style.Border()->Bottom()->LineStyle(), KEContinuous);
  EXPECT_EQ(style.Alignment()->Vertical(), KVCenter);
}

TEST(Style, IsEqualSeesEveryComparedField) {
  // Each entry moves one compared field off a new style's value; the font's size and height are
  // changed separately, and the font name "Default" differs from the default only in case, like
  // the number format.
  const std::function<void(TKStyle&)> changes[] = {
      [](TKStyle& s) { s.Border()->DiagonalLeft()->SetColor(clRed); },
      [](TKStyle& s) { s.Alignment()->SetIndent(1); },
      [](TKStyle& s) { s.SetBGColor(clWhite); },
      [](TKStyle& s) { s.SetPatternColor(clWhite); },
      [](TKStyle& s) { s.SetCellPattern(KPSolid); },
      [](TKStyle& s) { s.SetNumberFormat("general"); },  // case counts
      [](TKStyle& s) { s.SetProtect(false); },
      [](TKStyle& s) { s.SetHideFormula(true); },
      [](TKStyle& s) { s.Font()->SetColor(clBlue); },
      [](TKStyle& s) { s.Font()->SetSize(11); },
      [](TKStyle& s) { s.Font()->SetHeight(-14); },
      [](TKStyle& s) { s.Font()->SetName("Default"); },
      [](TKStyle& s) { s.Font()->SetPitch(TFontPitch::fpVariable); },
      [](TKStyle& s) { s.Font()->SetStyleFlag(fsUnderline, true); },
  };
  const TKStyle reference;
  for (size_t i = 0; i < std::size(changes); ++i) {
    TKStyle changed;
    changes[i](changed);
    EXPECT_FALSE(changed.IsEqual(&reference)) << i;
    EXPECT_FALSE(reference.IsEqual(&changed)) << i;
  }
  TKStyle charSet;
  charSet.Font()->SetCharSet(238);
  EXPECT_TRUE(charSet.IsEqual(&reference)) << "the character set is not compared";
  TKBorder border;
  // A border is not a style: the answer is false, not an exception.
  EXPECT_FALSE(reference.IsEqual(&border));
  EXPECT_FALSE(reference.IsEqual(nullptr));
}

// A descendant with its own number-format setter, as a writer-specific style could have.
class TUpperFormatStyle : public TKStyle {
 public:
  // Upper-cases the format and stores it through the base setter; each char goes through unsigned
  // char first, since std::toupper must not get a negative value other than EOF.
  void SetNumberFormat(const std::string& Value) override {
    std::string upper = Value;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    TKStyle::SetNumberFormat(upper);
  }
};

// A list whose NewStyle makes TUpperFormatStyle objects, so every item that SetCount adds is of
// that class.
class TUpperFormatStyles : public TKStyles {
 protected:
  std::unique_ptr<TKStyle> NewStyle() const override {
    return std::make_unique<TUpperFormatStyle>();
  }
};

TEST(Style, NumberFormatSetterIsVirtual) {
  TUpperFormatStyle style;
  TKStyle& base = style;
  // Calling through a base reference still reaches the override, so SetNumberFormat is virtual.
  base.SetNumberFormat("0.0e+0");
  EXPECT_EQ(style.NumberFormat(), "0.0E+0");
  TKStyle source;
  source.SetNumberFormat("mm:ss");
  // Assign also goes through the override: "mm:ss" arrives as "MM:SS", so Assign stores the format
  // by calling SetNumberFormat.
  style.Assign(&source);
  EXPECT_EQ(style.NumberFormat(), "MM:SS");

  TUpperFormatStyles styles;
  styles.DefaultStyle()->SetNumberFormat("dd/mm");
  styles.SetCount(1);
  // The item SetCount made comes from NewStyle, and it holds the default's format in upper case.
  EXPECT_NE(dynamic_cast<TUpperFormatStyle*>(styles.Items(0)), nullptr);
  EXPECT_EQ(styles.Items(0)->NumberFormat(), "DD/MM");
}

// ---------------------------------------------------------------------------------------------
// Style list

TEST(Styles, NewListHasOnlyTheDefaultStyle) {
  // A new list holds no items, yet it has a default style.
  TKStyles styles;
  EXPECT_STREQ(styles.ClassName(), "TKStyles");
  EXPECT_EQ(styles.Count(), 0);
  ASSERT_NE(styles.DefaultStyle(), nullptr);
  // Every index, including 0 and both extremes of int, returns the default style while the list is
  // empty.
  for (int index : {0, -1, 1, INT32_MIN, INT32_MAX}) EXPECT_EQ(styles.Items(index), styles.DefaultStyle());
  const TKStyles& constStyles = styles;
  EXPECT_EQ(constStyles.Items(0), constStyles.DefaultStyle());
  TKStyle fresh;
  EXPECT_TRUE(styles.DefaultStyle()->IsEqual(&fresh));
}

TEST(Styles, GrowingCopiesTheDefaultAsItIsNow) {
  TKStyles styles;
  // The default is changed before growing, so the new items show whether they copy the default as
  // it is at that moment.
  styles.DefaultStyle()->SetNumberFormat("0.00");
  styles.SetCount(2);
  ASSERT_EQ(styles.Count(), 2);
  // Items are separate objects, from each other and from the default.
  EXPECT_NE(styles.Items(0), styles.Items(1));
  EXPECT_NE(styles.Items(0), styles.DefaultStyle());
  for (int i = 0; i < 2; ++i) EXPECT_EQ(styles.Items(i)->NumberFormat(), "0.00");
  EXPECT_EQ(styles.Items(2), styles.DefaultStyle());
  EXPECT_EQ(styles.Items(-1), styles.DefaultStyle());

  // A later change to the default does not reach items already made.
  styles.DefaultStyle()->SetNumberFormat("0");
  EXPECT_EQ(styles.Items(0)->NumberFormat(), "0.00");
  styles.Items(1)->SetBGColor(clRed);
  styles.SetCount(3);  // the styles already there stay as they are
  EXPECT_EQ(styles.Items(1)->BGColor(), clRed);
  // Item 2, added by this growth, copies the default as it is now, "0".
  EXPECT_EQ(styles.Items(2)->NumberFormat(), "0");

  // Shrinking keeps the surviving item's object; the index past the new count reads as the default
  // again.
  TKStyle* kept = styles.Items(0);
  styles.SetCount(1);
  EXPECT_EQ(styles.Count(), 1);
  EXPECT_EQ(styles.Items(0), kept);
  EXPECT_EQ(styles.Items(1), styles.DefaultStyle());
  // A negative count leaves an empty list.
  styles.SetCount(-5);
  EXPECT_EQ(styles.Count(), 0);
}

TEST(Styles, DeleteStyleMovesLaterStylesDown) {
  TKStyles styles;
  styles.SetCount(5);
  // Item i holds the format "i", so after a deletion the formats show which items moved.
  for (int i = 0; i < 5; ++i) styles.Items(i)->SetNumberFormat(std::to_string(i));
  // DeleteStyle answers 0 on success; deleting index 1 moves "2", "3" and "4" down by one.
  EXPECT_EQ(styles.DeleteStyle(1), 0);
  ASSERT_EQ(styles.Count(), 4);
  const char* expected[] = {"0", "2", "3", "4"};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(styles.Items(i)->NumberFormat(), expected[i]);
  // Index 4 equals the count, -1 is negative and 100 lies far past; each answers -1 and leaves the
  // count at 4.
  for (int index : {4, -1, 100}) {
    EXPECT_EQ(styles.DeleteStyle(index), -1) << index;
    EXPECT_EQ(styles.Count(), 4);
  }
  // Deleting index 3, which holds "4", leaves "0", "2" and "3".
  EXPECT_EQ(styles.DeleteStyle(3), 0);  // the last one
  EXPECT_EQ(styles.Count(), 3);
  EXPECT_EQ(styles.Items(2)->NumberFormat(), "3");
}

TEST(Styles, ClearKeepsTheDefaultStyle) {
  TKStyles styles;
  // The default's change must survive Clear.
  styles.DefaultStyle()->SetProtect(false);
  styles.SetCount(3);
  styles.Clear();
  EXPECT_EQ(styles.Count(), 0);
  EXPECT_FALSE(styles.DefaultStyle()->Protect());
  EXPECT_EQ(styles.Items(0), styles.DefaultStyle());
}

TEST(Styles, DefaultStyleSetterCopiesAndIgnoresNil) {
  TKStyles styles;
  TKStyle* own = styles.DefaultStyle();
  TKStyle given;
  MakeDistinct(given);
  // SetDefaultStyle copies into the list's own default object, whose pointer stays the same.
  styles.SetDefaultStyle(&given);
  EXPECT_EQ(styles.DefaultStyle(), own);
  EXPECT_TRUE(own->IsEqual(&given));
  // Unlike a style's part setters, a nil default is ignored without an exception and the default
  // keeps its values.
  styles.SetDefaultStyle(nullptr);
  EXPECT_EQ(styles.DefaultStyle(), own);
  EXPECT_TRUE(own->IsEqual(&given));
}

TEST(Styles, AssignCopiesDefaultCountAndEachStyle) {
  TKStyles source;
  // The items are copies of a default whose format is "@", and each then gets its own change, so
  // each differs from the others and from the default.
  source.DefaultStyle()->SetNumberFormat("@");
  source.SetCount(3);
  source.Items(0)->SetBGColor(clRed);
  source.Items(1)->Font()->SetStyle(fsBold);
  source.Items(2)->Border()->Top()->SetLineStyle(KEContinuous);

  struct Case {
    const char* Name;
    int TargetCount;
  };
  // The target starts shorter than, as long as and longer than the source; in each case it must
  // end with exactly the source's three items.
  for (const Case& c : {Case{"shorter", 1}, Case{"same", 3}, Case{"longer", 6}}) {
    TKStyles target;
    target.SetCount(c.TargetCount);
    // HideFormula goes on every target item first, so an item left over from the target instead of
    // overwritten would fail IsEqual below.
    for (int i = 0; i < c.TargetCount; ++i) target.Items(i)->SetHideFormula(true);
    target.Assign(&source);
    ASSERT_EQ(target.Count(), 3) << c.Name;
    EXPECT_TRUE(target.DefaultStyle()->IsEqual(source.DefaultStyle())) << c.Name;
    for (int i = 0; i < 3; ++i) {
      EXPECT_TRUE(target.Items(i)->IsEqual(source.Items(i))) << c.Name << " " << i;
      // The items are copies, not shared with the source.
      EXPECT_NE(target.Items(i), source.Items(i));
    }
  }
  // Assigning a list to itself keeps its count and contents.
  source.Assign(&source);
  EXPECT_EQ(source.Count(), 3);
  EXPECT_EQ(source.Items(0)->BGColor(), clRed);
}
