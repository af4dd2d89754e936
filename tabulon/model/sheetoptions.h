// Page and print setup of a sheet: every sheet owns one, and the workbook owns the one that new
// sheets start from.
#pragma once

#include <cstdint>
#include <string>

#include "tabulon/core/persistent.h"

// Margins are in millimetres. Every field takes any value of its type; nothing is checked.
class TKSheetOptions : public TPersistent {
 public:
  const char* ClassName() const override { return "TKSheetOptions"; }
  // Copies all fifteen fields.
  void Assign(const TPersistent* Source) override;

  // The active cell.
  uint16_t ActiveCol() const { return FActiveCol; }
  void SetActiveCol(uint16_t Value) { FActiveCol = Value; }
  uint16_t ActiveRow() const { return FActiveRow; }
  void SetActiveRow(uint16_t Value) { FActiveRow = Value; }
  uint16_t MarginBottom() const { return FMarginBottom; }
  void SetMarginBottom(uint16_t Value) { FMarginBottom = Value; }
  uint16_t MarginLeft() const { return FMarginLeft; }
  void SetMarginLeft(uint16_t Value) { FMarginLeft = Value; }
  uint16_t MarginTop() const { return FMarginTop; }
  void SetMarginTop(uint16_t Value) { FMarginTop = Value; }
  uint16_t MarginRight() const { return FMarginRight; }
  void SetMarginRight(uint16_t Value) { FMarginRight = Value; }
  // False means landscape.
  bool PortraitOrientation() const { return FPortraitOrientation; }
  void SetPortraitOrientation(bool Value) { FPortraitOrientation = Value; }
  bool CenterHorizontal() const { return FCenterHorizontal; }
  void SetCenterHorizontal(bool Value) { FCenterHorizontal = Value; }
  bool CenterVertical() const { return FCenterVertical; }
  void SetCenterVertical(bool Value) { FCenterVertical = Value; }
  int32_t StartPageNumber() const { return FStartPageNumber; }
  void SetStartPageNumber(int32_t Value) { FStartPageNumber = Value; }
  uint16_t HeaderMargin() const { return FHeaderMargin; }
  void SetHeaderMargin(uint16_t Value) { FHeaderMargin = Value; }
  uint16_t FooterMargin() const { return FFooterMargin; }
  void SetFooterMargin(uint16_t Value) { FFooterMargin = Value; }
  // Texts of the page header and footer.
  const std::string& HeaderData() const { return FHeaderData; }
  void SetHeaderData(std::string Value) { FHeaderData = std::move(Value); }
  const std::string& FooterData() const { return FFooterData; }
  void SetFooterData(std::string Value) { FFooterData = std::move(Value); }
  // Printer paper size number; 9 is A4.
  uint8_t PaperSize() const { return FPaperSize; }
  void SetPaperSize(uint8_t Value) { FPaperSize = Value; }

 private:
  uint16_t FActiveCol = 0;
  uint16_t FActiveRow = 0;
  uint16_t FMarginBottom = 25;
  uint16_t FMarginLeft = 20;
  uint16_t FMarginTop = 25;
  uint16_t FMarginRight = 20;
  bool FPortraitOrientation = true;
  bool FCenterHorizontal = false;
  bool FCenterVertical = false;
  int32_t FStartPageNumber = 1;
  uint16_t FHeaderMargin = 13;
  uint16_t FFooterMargin = 13;
  std::string FHeaderData;
  std::string FFooterData;
  uint8_t FPaperSize = 9;
};
