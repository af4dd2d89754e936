// Colours of the model: 0x00BBGGRR, or 0x80000000 + n for the platform's system colour n.
#pragma once

#include <cstdint>

using TColor = uint32_t;

constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clOlive = 0x008080;
constexpr TColor clNavy = 0x800000;
constexpr TColor clPurple = 0x800080;
constexpr TColor clTeal = 0x808000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clFuchsia = 0xFF00FF;
constexpr TColor clAqua = 0xFFFF00;
constexpr TColor clWhite = 0xFFFFFF;

constexpr TColor clSystemColor = 0x80000000;
constexpr TColor clWindow = clSystemColor + 5;      // window background: "no colour" in fills and tabs
constexpr TColor clWindowText = clSystemColor + 8;
constexpr TColor clBtnFace = clSystemColor + 15;
constexpr TColor clHotLight = clSystemColor + 26;   // link colour

constexpr bool IsSystemColor(TColor Color) { return (Color & 0xFF000000u) == clSystemColor; }

// Resolves a system colour through a fixed table of the usual desktop values (clWindow gives
// white); any other value is returned with its top byte cleared. Result: 0x00BBGGRR.
TColor ColorToRGB(TColor Color);
