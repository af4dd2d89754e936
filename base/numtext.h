// Number texts that never depend on the C or C++ locale ("." is always the decimal separator):
// general and fixed-decimal forms of doubles, integers (plain and zero-padded), the reading of
// integer and decimal texts, and the letter names of spreadsheet columns.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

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

// Value in decimal with leading zeros up to Width digits; a negative value keeps its sign in
// front of the zeros ("-05"), and a value with Width digits or more is written as it is.
// PutZeroPadded writes to Out, which has room for ZeroPaddedMaxLength(Width) bytes, and returns
// the end of the text: the report's clock texts go through it for every record.
constexpr size_t ZeroPaddedMaxLength(int Width) { return (Width > 19 ? static_cast<size_t>(Width) : 19) + 1; }
inline char* PutZeroPadded(char* Out, int64_t Value, int Width) {
  if (Value < 0) *Out++ = '-';
  // uint64_t holds |INT64_MIN|.
  uint64_t magnitude = Value < 0 ? 0 - static_cast<uint64_t>(Value) : static_cast<uint64_t>(Value);
  if (Width == 2 && magnitude < 100) {  // the clock and calendar fields, in one step
    Out[0] = static_cast<char>('0' + magnitude / 10);
    Out[1] = static_cast<char>('0' + magnitude % 10);
    return Out + 2;
  }
  int length = 1;
  for (uint64_t rest = magnitude; rest >= 10; rest /= 10) ++length;
  for (int i = length; i < Width; ++i) *Out++ = '0';
  char* const end = Out + length;
  for (char* digit = end; digit != Out; magnitude /= 10) *--digit = static_cast<char>('0' + magnitude % 10);
  return end;
}
void AppendZeroPadded(std::string& Out, int64_t Value, int Width);
std::string ZeroPadded(int64_t Value, int Width);
// The same for the non-negative values that dates and times are made of; a negative value (not
// expected) gives its plain decimal text, without padding. ZeroPad(5, 2) == "05",
// ZeroPad(12345, 4) == "12345".
std::string ZeroPad(int64_t Value, int Width);

// True when Text is a whole decimal integer within 32 bits: an optional '+' or '-' followed by
// one or more digits, nothing else (no spaces). Value is set only then.
bool TextToInt32(std::string_view Text, int32_t& Value);

// True when Text is a plain decimal number: [sign] digits [. digits] [(e|E) [sign] digits], at
// least one digit before the exponent ("1", "-2.5", ".5", "5.", "1E5", "2.5e-3"). When Scale is
// given it receives roughly the power of ten of the leading significant digit, which tells an
// overflow from an underflow when the value does not fit a double.
bool IsDecimalNumber(std::string_view Text, int64_t* Scale = nullptr);

// The letter name of a column: with ZeroBased 0 is A, otherwise 1 is A; 26 -> AA (zero-based),
// 701 -> ZZ, 702 -> AAA. An index before the first column gives the empty text.
std::string ColumnLetters(int64_t Index, bool ZeroBased);
