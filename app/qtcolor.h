// TColor (0x00BBGGRR or a system colour) as a QColor.
#pragma once

#include <QColor>

#include "tabulon/styles/colors.h"

inline QColor ToQColor(TColor Color) {
  const TColor rgb = ColorToRGB(Color);
  return QColor(static_cast<int>(rgb & 0xFF), static_cast<int>((rgb >> 8) & 0xFF),
                static_cast<int>((rgb >> 16) & 0xFF));
}
