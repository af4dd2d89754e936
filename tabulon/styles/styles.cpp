/*
 * Implements the cell-style model: enumeration-to-text lookup, colour hex output, and Assign and
 * IsEqual for border sides, borders, alignment, styles and the style list. Each Assign copies
 * field by field from a source of the same class and otherwise defers to the base class. Nested
 * objects are copied into the objects this instance already owns, never replaced. TKStyles keeps a
 * default style beside its vector of owned styles, and each new list entry is built by NewStyle
 * and then copied from that default.
 */
#include "tabulon/styles/styles.h"

#include <algorithm>
#include <iterator>

// ---------------------------------------------------------------------------------------------
// Enumeration texts

namespace {

// Each table lists its texts in the order of its enumeration's values, so a value is its own
// index.
constexpr const char* kBorderTypeTexts[] = {"None",       "Continuous",   "Dot",          "Dash",
                                            "DashDot",    "DashDotDot",   "SlantDashDot", "Double"};
constexpr const char* kHorizontalTexts[] = {"Automatic", "Left",    "Center",
                                            "Right",     "Fill",    "Justify",
                                            "CenterAcrossSelection", "Distributed",
                                            "JustifyDistributed"};
constexpr const char* kVerticalTexts[] = {"Automatic", "Top",         "Bottom",
                                          "Center",    "Justify",     "Distributed",
                                          "JustifyDistributed"};
constexpr const char* kCellPatternTexts[] = {
    "None",           "Solid",          "Gray75",         "Gray50",
    "Gray25",         "Gray125",        "Gray0625",       "HorzStripe",
    "VertStripe",     "ReverseDiagStripe", "DiagStripe",  "DiagCross",
    "ThickDiagCross", "ThinHorzStripe", "ThinVertStripe", "ThinReverseDiagStripe",
    "ThinDiagStripe", "ThinHorzCross",  "ThinDiagCross"};
constexpr const char* kCellTypeTexts[] = {"Number", "DateTime", "Boolean", "String", "Error"};

// Each assertion ties a table's length to its enumeration's last value plus one, so adding an
// enumerator without its text stops the build.
static_assert(std::size(kBorderTypeTexts) == KEDouble + 1);
static_assert(std::size(kHorizontalTexts) == KHJustifyDistributed + 1);
static_assert(std::size(kVerticalTexts) == KVJustifyDistributed + 1);
static_assert(std::size(kCellPatternTexts) == KPThinDiagCross + 1);
static_assert(std::size(kCellTypeTexts) == KCError + 1);

template <size_t N>
const char* TextOf(const char* const (&Texts)[N], unsigned Value) {
  // Value is unsigned, so one bound check covers every input; kBorderTypeTexts has 8 entries, so 7
  // gives "Double" and 8 gives an empty string.
  return Value < N ? Texts[Value] : "";
}

}  // namespace

const char* BorderTypeToText(TKBorderType Value) { return TextOf(kBorderTypeTexts, Value); }
const char* HorizontalAlignmentToText(TKHorizontalAlignment Value) {
  return TextOf(kHorizontalTexts, Value);
}
const char* VerticalAlignmentToText(TKVerticalAlignment Value) {
  return TextOf(kVerticalTexts, Value);
}
const char* CellPatternToText(TKCellPattern Value) { return TextOf(kCellPatternTexts, Value); }
const char* CellTypeToText(TKCellType Value) { return TextOf(kCellTypeTexts, Value); }

std::string ColorToHex(TColor Color) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  // System colours are resolved first, so clWindow, resolved to white, comes out as "FFFFFF".
  const TColor rgb = ColorToRGB(Color);
  std::string result(6, '0');
  for (int i = 0; i < 3; ++i) {  // red is the lowest byte and comes first
    // Example: clRed, 0x0000FF, gives byte FF for i = 0 and 00 for i = 1 and 2, so the result is
    // "FF0000".
    const unsigned byte = (rgb >> (8 * i)) & 0xFFu;
    result[static_cast<size_t>(2 * i)] = kDigits[byte >> 4];
    result[static_cast<size_t>(2 * i + 1)] = kDigits[byte & 0xFu];
  }
  return result;
}

// ---------------------------------------------------------------------------------------------
// TKBorderStyle

void TKBorderStyle::Assign(const TPersistent* Source) {
  if (auto src = dynamic_cast<const TKBorderStyle*>(Source)) {
    // Copying through the setters keeps their rules, so the weight is clamped again.
    SetWeight(src->Weight());
    SetColor(src->Color());
    SetLineStyle(src->LineStyle());
    return;
  }
  TPersistent::Assign(Source);
}

bool TKBorderStyle::IsEqual(const TPersistent* Source) const {
  auto src = dynamic_cast<const TKBorderStyle*>(Source);
  return src && FLineStyle == src->FLineStyle && FColor == src->FColor && FWeight == src->FWeight;
}

// For example, SetWeight(7) stores 3.
void TKBorderStyle::SetWeight(uint8_t Value) { FWeight = std::min<uint8_t>(Value, 3); }

// ---------------------------------------------------------------------------------------------
// TKBorder

TKBorder::TKBorder() {
  // Every side exists from construction on, so the side accessors and setters never meet a null
  // side.
  for (auto& side : FSides) side = std::make_unique<TKBorderStyle>();
}

TKBorder::~TKBorder() = default;

void TKBorder::Assign(const TPersistent* Source) {
  if (auto src = dynamic_cast<const TKBorder*>(Source)) {
    // Sides are copied in place, so pointers obtained earlier from Sides() or Left() stay valid.
    for (int i = 0; i < kSideCount; ++i) FSides[i]->Assign(src->FSides[i].get());
    return;
  }
  TPersistent::Assign(Source);
}

bool TKBorder::IsEqual(const TPersistent* Source) const {
  auto src = dynamic_cast<const TKBorder*>(Source);
  if (!src) return false;
  for (int i = 0; i < kSideCount; ++i) {
    // Stops at the first side that differs.
    if (!FSides[i]->IsEqual(src->FSides[i].get())) return false;
  }
  return true;
}

TKBorderStyle* TKBorder::Sides(int Index) {
  return Index >= 0 && Index < kSideCount ? FSides[Index].get() : nullptr;
}

const TKBorderStyle* TKBorder::Sides(int Index) const {
  return Index >= 0 && Index < kSideCount ? FSides[Index].get() : nullptr;
}

// ---------------------------------------------------------------------------------------------
// TKAlignment

void TKAlignment::Assign(const TPersistent* Source) {
  if (auto src = dynamic_cast<const TKAlignment*>(Source)) {
    SetHorizontal(src->FHorizontal);
    SetIndent(src->FIndent);
    SetRotate(src->FRotate);
    SetShrinkToFit(src->FShrinkToFit);
    SetVertical(src->FVertical);
    SetVerticalText(src->FVerticalText);
    SetWrapText(src->FWrapText);
    return;
  }
  TPersistent::Assign(Source);
}

bool TKAlignment::IsEqual(const TPersistent* Source) const {
  auto src = dynamic_cast<const TKAlignment*>(Source);
  return src && FHorizontal == src->FHorizontal && FIndent == src->FIndent &&
         FRotate == src->FRotate && FShrinkToFit == src->FShrinkToFit &&
         FVertical == src->FVertical && FVerticalText == src->FVerticalText &&
         FWrapText == src->FWrapText;
}

// ---------------------------------------------------------------------------------------------
// TKStyle

TKStyle::TKStyle()
    : FBorder(std::make_unique<TKBorder>()),
      FAlignment(std::make_unique<TKAlignment>()),
      FFont(std::make_unique<TFont>()) {
  // These match TFont's own defaults; SetSize also sets Height to -13.
  FFont->SetSize(10);
  FFont->SetColor(clBlack);
}

TKStyle::~TKStyle() = default;

void TKStyle::Assign(const TPersistent* Source) {
  if (auto src = dynamic_cast<const TKStyle*>(Source)) {
    // The owned font, border and alignment are copied in place, so pointers to them stay valid.
    FFont->Assign(src->FFont.get());
    FBorder->Assign(src->FBorder.get());
    FAlignment->Assign(src->FAlignment.get());
    SetBGColor(src->FBGColor);
    SetPatternColor(src->FPatternColor);
    SetCellPattern(src->FCellPattern);
    SetNumberFormat(src->FNumberFormat);
    SetProtect(src->FProtect);
    SetHideFormula(src->FHideFormula);
    return;
  }
  TPersistent::Assign(Source);
}

bool TKStyle::IsEqual(const TPersistent* Source) const {
  auto src = dynamic_cast<const TKStyle*>(Source);
  if (!src) return false;
  if (!FBorder->IsEqual(src->FBorder.get()) || !FAlignment->IsEqual(src->FAlignment.get()))
    return false;
  if (FBGColor != src->FBGColor || FPatternColor != src->FPatternColor ||
      FCellPattern != src->FCellPattern || FNumberFormat != src->FNumberFormat ||
      FProtect != src->FProtect || FHideFormula != src->FHideFormula)
    return false;
  // The character set is deliberately left out: it does not change how a cell looks.
  const TFont& a = *FFont;
  const TFont& b = *src->FFont;
  // Size and Height are both compared, and they can disagree: SetHeight(-14) gives Size 11, while
  // SetSize(11) gives Height -15, so those two fonts compare unequal.
  return a.Color() == b.Color() && a.Height() == b.Height() && a.Name() == b.Name() &&
         a.Pitch() == b.Pitch() && a.Size() == b.Size() && a.Style() == b.Style();
}

void TKStyle::SetNumberFormat(const std::string& Value) { FNumberFormat = Value; }

// ---------------------------------------------------------------------------------------------
// TKStyles

TKStyles::TKStyles() : FDefaultStyle(std::make_unique<TKStyle>()) {}

TKStyles::~TKStyles() = default;

void TKStyles::Assign(const TPersistent* Source) {
  if (auto src = dynamic_cast<const TKStyles*>(Source)) {
    // Assigning the list to itself changes nothing and returns at once.
    if (src == this) return;
    FDefaultStyle->Assign(src->FDefaultStyle.get());
    // SetCount makes FItems as long as the source's list, so the loop index is valid in both;
    // existing entries are reused in place, and only the surplus is created or destroyed.
    SetCount(src->Count());
    for (size_t i = 0; i < FItems.size(); ++i) FItems[i]->Assign(src->FItems[i].get());
    return;
  }
  TPersistent::Assign(Source);
}

void TKStyles::SetDefaultStyle(const TKStyle* Value) {
  if (Value) FDefaultStyle->Assign(Value);
}

void TKStyles::SetCount(int32_t Value) {
  // Zero or a negative Value empties the list, as Clear does.
  const size_t wanted = Value > 0 ? static_cast<size_t>(Value) : 0;
  if (wanted > FItems.size()) {
    FItems.reserve(wanted);
    while (FItems.size() < wanted) {
      auto style = NewStyle();
      // A new entry is a copy of DefaultStyle at this moment; later changes to DefaultStyle do not
      // reach it.
      style->Assign(FDefaultStyle.get());
      FItems.push_back(std::move(style));
    }
  } else {
    // Shrinking destroys the trailing styles; an equal size changes nothing.
    FItems.resize(wanted);
  }
}

TKStyle* TKStyles::Items(int32_t Index) {
  // Because an invalid Index yields DefaultStyle, a write through Items(-1) changes the default
  // style itself.
  return Index >= 0 && Index < Count() ? FItems[static_cast<size_t>(Index)].get()
                                       : FDefaultStyle.get();
}

const TKStyle* TKStyles::Items(int32_t Index) const {
  return Index >= 0 && Index < Count() ? FItems[static_cast<size_t>(Index)].get()
                                       : FDefaultStyle.get();
}

int32_t TKStyles::DeleteStyle(int32_t Index) {
  if (Index < 0 || Index >= Count()) return -1;
  // Erasing destroys the style, so pointers to it taken from Items no longer point to a live
  // object; later entries move down one index.
  FItems.erase(FItems.begin() + Index);
  return 0;
}

void TKStyles::Clear() { FItems.clear(); }

// SetCount calls this for every entry it appends.
std::unique_ptr<TKStyle> TKStyles::NewStyle() const { return std::make_unique<TKStyle>(); }
