// Cell styles of the workbook model: border sides, borders, alignment, the cell style that
// combines them with a font, fill and number format, and the workbook's style list. Also the
// text forms the writers put into XML: enumeration texts and colour hex.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tabulon/core/persistent.h"
#include "tabulon/styles/colors.h"
#include "tabulon/styles/font.h"

// Line kind of a border side.
enum TKBorderType : uint8_t {
  KENone,
  KEContinuous,
  KEDot,
  KEDash,
  KEDashDot,
  KEDashDotDot,
  KESlantDashDot,
  KEDouble,
};

enum TKHorizontalAlignment : uint8_t {
  KHAutomatic,
  KHLeft,
  KHCenter,
  KHRight,
  KHFill,
  KHJustify,
  KHCenterAcrossSelection,
  KHDistributed,
  KHJustifyDistributed,
};

enum TKVerticalAlignment : uint8_t {
  KVAutomatic,
  KVTop,
  KVBottom,
  KVCenter,
  KVJustify,
  KVDistributed,
  KVJustifyDistributed,
};

// Fill pattern of a cell.
enum TKCellPattern : uint8_t {
  KPNone,
  KPSolid,
  KPGray75,
  KPGray50,
  KPGray25,
  KPGray125,
  KPGray0625,
  KPHorzStripe,
  KPVertStripe,
  KPReverseDiagStripe,
  KPDiagStripe,
  KPDiagCross,
  KPThickDiagCross,
  KPThinHorzStripe,
  KPThinVertStripe,
  KPThinReverseDiagStripe,
  KPThinDiagStripe,
  KPThinHorzCross,
  KPThinDiagCross,
};

// Type of a cell's value (the sheet model uses it; its text form lives here with the others).
enum TKCellType : uint8_t {
  KCNumber,
  KCDateTime,
  KCBoolean,
  KCString,
  KCError,
};

// The texts that stand for the values in Excel 2003 XML ("Continuous", "Center", "Solid",
// "Number", ...). A value outside its enumeration gives "".
const char* BorderTypeToText(TKBorderType Value);
const char* HorizontalAlignmentToText(TKHorizontalAlignment Value);
const char* VerticalAlignmentToText(TKVerticalAlignment Value);
const char* CellPatternToText(TKCellPattern Value);
const char* CellTypeToText(TKCellType Value);

// Six upper-case hex digits, red byte first: ColorToHex(0x00FF8040) == "4080FF". System
// colours are resolved through ColorToRGB first. No leading '#'.
std::string ColorToHex(TColor Color);

// Line style of one border side.
class TKBorderStyle : public TPersistent {
 public:
  const char* ClassName() const override { return "TKBorderStyle"; }
  void Assign(const TPersistent* Source) override;
  // Compares LineStyle, Color and Weight; false when Source is not a TKBorderStyle.
  virtual bool IsEqual(const TPersistent* Source) const;

  TKBorderType LineStyle() const { return FLineStyle; }
  void SetLineStyle(TKBorderType Value) { FLineStyle = Value; }
  // 0 to 3; a larger value is stored as 3.
  uint8_t Weight() const { return FWeight; }
  void SetWeight(uint8_t Value);
  TColor Color() const { return FColor; }
  void SetColor(TColor Value) { FColor = Value; }

 private:
  TKBorderType FLineStyle = KENone;
  uint8_t FWeight = 0;
  TColor FColor = clBlack;
};

// Six border sides, owned for the border's whole life. Setters copy into the own sides.
class TKBorder : public TPersistent {
 public:
  static constexpr int kSideCount = 6;
  enum SideIndex { kLeft = 0, kTop, kRight, kBottom, kDiagonalLeft, kDiagonalRight };

  TKBorder();
  ~TKBorder() override;
  const char* ClassName() const override { return "TKBorder"; }
  // Assigns each side from the source's side of the same index.
  void Assign(const TPersistent* Source) override;
  // Compares the six sides from Left to DiagonalRight; false when Source is not a TKBorder.
  virtual bool IsEqual(const TPersistent* Source) const;

  // Side 0..5 (Left, Top, Right, Bottom, DiagonalLeft, DiagonalRight); nullptr otherwise.
  TKBorderStyle* Sides(int Index);
  const TKBorderStyle* Sides(int Index) const;

  TKBorderStyle* Left() { return FSides[kLeft].get(); }
  const TKBorderStyle* Left() const { return FSides[kLeft].get(); }
  TKBorderStyle* Top() { return FSides[kTop].get(); }
  const TKBorderStyle* Top() const { return FSides[kTop].get(); }
  TKBorderStyle* Right() { return FSides[kRight].get(); }
  const TKBorderStyle* Right() const { return FSides[kRight].get(); }
  TKBorderStyle* Bottom() { return FSides[kBottom].get(); }
  const TKBorderStyle* Bottom() const { return FSides[kBottom].get(); }
  TKBorderStyle* DiagonalLeft() { return FSides[kDiagonalLeft].get(); }
  const TKBorderStyle* DiagonalLeft() const { return FSides[kDiagonalLeft].get(); }
  TKBorderStyle* DiagonalRight() { return FSides[kDiagonalRight].get(); }
  const TKBorderStyle* DiagonalRight() const { return FSides[kDiagonalRight].get(); }

  // Copy Value into the side with Assign; nullptr throws EConvertError.
  void SetLeft(const TKBorderStyle* Value) { FSides[kLeft]->Assign(Value); }
  void SetTop(const TKBorderStyle* Value) { FSides[kTop]->Assign(Value); }
  void SetRight(const TKBorderStyle* Value) { FSides[kRight]->Assign(Value); }
  void SetBottom(const TKBorderStyle* Value) { FSides[kBottom]->Assign(Value); }
  void SetDiagonalLeft(const TKBorderStyle* Value) { FSides[kDiagonalLeft]->Assign(Value); }
  void SetDiagonalRight(const TKBorderStyle* Value) { FSides[kDiagonalRight]->Assign(Value); }

 private:
  std::unique_ptr<TKBorderStyle> FSides[kSideCount];
};

class TKAlignment : public TPersistent {
 public:
  const char* ClassName() const override { return "TKAlignment"; }
  void Assign(const TPersistent* Source) override;
  // Compares all seven fields; false when Source is not a TKAlignment.
  virtual bool IsEqual(const TPersistent* Source) const;

  TKHorizontalAlignment Horizontal() const { return FHorizontal; }
  void SetHorizontal(TKHorizontalAlignment Value) { FHorizontal = Value; }
  int32_t Indent() const { return FIndent; }
  void SetIndent(int32_t Value) { FIndent = Value; }
  // Text rotation in degrees.
  int32_t Rotate() const { return FRotate; }
  void SetRotate(int32_t Value) { FRotate = Value; }
  bool ShrinkToFit() const { return FShrinkToFit; }
  void SetShrinkToFit(bool Value) { FShrinkToFit = Value; }
  TKVerticalAlignment Vertical() const { return FVertical; }
  void SetVertical(TKVerticalAlignment Value) { FVertical = Value; }
  bool VerticalText() const { return FVerticalText; }
  void SetVerticalText(bool Value) { FVerticalText = Value; }
  bool WrapText() const { return FWrapText; }
  void SetWrapText(bool Value) { FWrapText = Value; }

 private:
  TKHorizontalAlignment FHorizontal = KHAutomatic;
  int32_t FIndent = 0;
  int32_t FRotate = 0;
  bool FShrinkToFit = false;
  TKVerticalAlignment FVertical = KVAutomatic;
  bool FVerticalText = false;
  bool FWrapText = false;
};

// A cell style. Border, Alignment and Font are owned for the style's whole life; their setters
// copy the given object in with Assign (nullptr throws EConvertError).
class TKStyle : public TPersistent {
 public:
  TKStyle();
  ~TKStyle() override;
  const char* ClassName() const override { return "TKStyle"; }
  // Copies font, border and alignment, then BGColor, PatternColor, CellPattern, NumberFormat,
  // Protect and HideFormula.
  void Assign(const TPersistent* Source) override;
  // Compares border, alignment, colours, pattern, number format (case counts), Protect,
  // HideFormula and the font's Color, Height, Name, Pitch, Size and Style. The font's CharSet
  // is not compared. False when Source is not a TKStyle.
  virtual bool IsEqual(const TPersistent* Source) const;

  TKBorder* Border() { return FBorder.get(); }
  const TKBorder* Border() const { return FBorder.get(); }
  void SetBorder(const TKBorder* Value) { FBorder->Assign(Value); }
  TKAlignment* Alignment() { return FAlignment.get(); }
  const TKAlignment* Alignment() const { return FAlignment.get(); }
  void SetAlignment(const TKAlignment* Value) { FAlignment->Assign(Value); }
  // Size 10, colour clBlack, name "default", no style flags, default pitch, CharSet 1.
  TFont* Font() { return FFont.get(); }
  const TFont* Font() const { return FFont.get(); }
  void SetFont(const TFont* Value) { FFont->Assign(Value); }

  // Fill colour; clWindow means none.
  TColor BGColor() const { return FBGColor; }
  void SetBGColor(TColor Value) { FBGColor = Value; }
  TColor PatternColor() const { return FPatternColor; }
  void SetPatternColor(TColor Value) { FPatternColor = Value; }
  TKCellPattern CellPattern() const { return FCellPattern; }
  void SetCellPattern(TKCellPattern Value) { FCellPattern = Value; }
  const std::string& NumberFormat() const { return FNumberFormat; }
  virtual void SetNumberFormat(const std::string& Value);
  // The cell is locked when its sheet is protected.
  bool Protect() const { return FProtect; }
  void SetProtect(bool Value) { FProtect = Value; }
  bool HideFormula() const { return FHideFormula; }
  void SetHideFormula(bool Value) { FHideFormula = Value; }

 private:
  std::unique_ptr<TKBorder> FBorder;
  std::unique_ptr<TKAlignment> FAlignment;
  std::unique_ptr<TFont> FFont;
  TColor FBGColor = clWindow;
  TColor FPatternColor = clWindow;
  TKCellPattern FCellPattern = KPNone;
  std::string FNumberFormat = "General";
  bool FProtect = true;
  bool FHideFormula = false;
};

// The workbook's style list. Cells, rows and columns refer to a style by its index; any index
// outside the list designates DefaultStyle.
class TKStyles : public TPersistent {
 public:
  TKStyles();
  ~TKStyles() override;
  const char* ClassName() const override { return "TKStyles"; }
  // Copies the source's DefaultStyle, resizes to its Count, then assigns style by style.
  void Assign(const TPersistent* Source) override;

  TKStyle* DefaultStyle() { return FDefaultStyle.get(); }
  const TKStyle* DefaultStyle() const { return FDefaultStyle.get(); }
  // Copies Value into the default style; nullptr is ignored.
  void SetDefaultStyle(const TKStyle* Value);

  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  // Growing appends copies of DefaultStyle as it is now; shrinking destroys the styles from
  // Value on. A negative Value counts as 0.
  void SetCount(int32_t Value);

  // The style at Index for 0 <= Index < Count; DefaultStyle for any other Index. Never null.
  TKStyle* Items(int32_t Index);
  const TKStyle* Items(int32_t Index) const;

  // Removes the style at Index and moves the later ones down: 0, or -1 when Index is outside
  // the list (nothing changes). Indices held by cells are not adjusted.
  int32_t DeleteStyle(int32_t Index);
  // Destroys every style; DefaultStyle stays.
  void Clear();

 protected:
  // Creates the elements of the list; a descendant may return a descendant of TKStyle.
  virtual std::unique_ptr<TKStyle> NewStyle() const;

 private:
  std::unique_ptr<TKStyle> FDefaultStyle;
  std::vector<std::unique_ptr<TKStyle>> FItems;
};
