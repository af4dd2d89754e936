/*
 * Implements TFont's copy and its coupled size setters, each storing its value and deriving the
 * other at 96 pixels per inch, rounded to the nearest whole number.
 */
#include "tabulon/styles/font.h"

#include <cmath>

void TFont::Assign(const TPersistent* Source) {
  if (auto font = dynamic_cast<const TFont*>(Source)) {
    FName = font->FName;
    FSize = font->FSize;
    FHeight = font->FHeight;
    FColor = font->FColor;
    FStyle = font->FStyle;
    FPitch = font->FPitch;
    FCharSet = font->FCharSet;
    return;
  }
  TPersistent::Assign(Source);
}

void TFont::SetSize(int Value) {
  FSize = Value;
  // Example: Size 10 gives 10 * 96 / 72 = 13.33, stored as Height -13.
  FHeight = -static_cast<int>(std::lround(Value * static_cast<double>(kPixelsPerInch) / 72.0));
}

void TFont::SetHeight(int Value) {
  FHeight = Value;
  FSize = static_cast<int>(std::lround(-Value * 72.0 / kPixelsPerInch));
}

void TFont::SetStyleFlag(TFontStyle Flag, bool On) {
  FStyle = On ? static_cast<TFontStyles>(FStyle | Flag) : static_cast<TFontStyles>(FStyle & ~Flag);
}
