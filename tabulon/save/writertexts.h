// Text forms that both spreadsheet writers put into their documents.
#pragma once

#include <string>
#include <string_view>

#include "tabulon/styles/font.h"
#include "tabulon/styles/styles.h"

// A colour as both formats write colour values: '#' and six upper-case hex digits, red first,
// system colours resolved ("#FF0000" for red).
inline std::string ColorHashText(TColor Color) {
  std::string text = "#";
  text += ColorToHex(Color);
  return text;
}

// The font name a document carries: the model's placeholder "default" becomes "Arial", which
// every reader has and the .ods font declarations list; any other name stays as it is.
inline std::string_view DocumentFontName(std::string_view ModelName) {
  return ModelName == TFont::kDefaultName ? std::string_view("Arial") : ModelName;
}
