// Number texts that never depend on the C or C++ locale ("." is always the decimal separator).
#pragma once

#include <cstdint>
#include <string>

// General format with up to Digits significant digits, shortest form, no trailing zeros;
// scientific only for very large or small magnitudes ("1.5E20", "5E-6"). 12.5 -> "12.5".
std::string FormatGeneral(double Value, int Digits = 15);
// Appends FormatGeneral(Value) to Out without a temporary string.
void AppendGeneral(std::string& Out, double Value, int Digits = 15);

// The pattern "0.###" with MaxDecimals '#': at most MaxDecimals decimals, rounded, trailing zeros
// and a bare point dropped, at least one integer digit, no grouping. -0 gives "0".
std::string FormatDecimals(double Value, int MaxDecimals);
void AppendDecimals(std::string& Out, double Value, int MaxDecimals);

// Decimal text of an integer.
std::string IntText(int64_t Value);
void AppendInt(std::string& Out, int64_t Value);
