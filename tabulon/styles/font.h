// The model's font: name, size in points and its pixel height, colour, style flags, pitch and
// character set.
#pragma once

#include <cstdint>
#include <string>

#include "tabulon/core/persistent.h"
#include "tabulon/styles/colors.h"

enum TFontStyle : uint8_t { fsBold = 1, fsItalic = 2, fsStrikeOut = 4, fsUnderline = 8 };
using TFontStyles = uint8_t;  // a set of TFontStyle flags

enum class TFontPitch { fpDefault, fpVariable, fpFixed };

class TFont : public TPersistent {
 public:
  static constexpr const char* kDefaultName = "default";
  static constexpr int kPixelsPerInch = 96;

  const char* ClassName() const override { return "TFont"; }
  void Assign(const TPersistent* Source) override;

  const std::string& Name() const { return FName; }
  void SetName(const std::string& Value) { FName = Value; }
  // Size in points; Height is the pixel form, -round(Size * 96 / 72). Each setter changes both.
  int Size() const { return FSize; }
  void SetSize(int Value);
  int Height() const { return FHeight; }
  void SetHeight(int Value);
  TColor Color() const { return FColor; }
  void SetColor(TColor Value) { FColor = Value; }
  TFontStyles Style() const { return FStyle; }
  void SetStyle(TFontStyles Value) { FStyle = Value; }
  bool HasStyle(TFontStyle Flag) const { return (FStyle & Flag) != 0; }
  void SetStyleFlag(TFontStyle Flag, bool On);
  TFontPitch Pitch() const { return FPitch; }
  void SetPitch(TFontPitch Value) { FPitch = Value; }
  uint8_t CharSet() const { return FCharSet; }
  void SetCharSet(uint8_t Value) { FCharSet = Value; }

 private:
  std::string FName = kDefaultName;
  int FSize = 10;
  int FHeight = -13;
  TColor FColor = clBlack;
  TFontStyles FStyle = 0;
  TFontPitch FPitch = TFontPitch::fpDefault;
  uint8_t FCharSet = 1;
};
