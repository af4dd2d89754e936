// TColor (0x00BBGGRR or a system colour) as a QColor.
#pragma once

#include <QColor>

#include "tabulon/colors.h"

inline QColor ToQColor(TColor Color) {
  const TColor Rgb = ColorToRGB(Color);
  return QColor(static_cast<int>(Rgb & 0xFF), static_cast<int>((Rgb >> 8) & 0xFF),
                static_cast<int>((Rgb >> 16) & 0xFF));
}
