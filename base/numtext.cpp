/*
 * Formats and reads number texts with std::to_chars and hand-written scanners, never the locale.
 * Each Append form writes into the caller's string and its Format or Text twin wraps it.
 * TrimFraction, shared by the general and fixed forms, removes zeros only after a point.
 */
#include "base/numtext.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "base/charclass.h"

namespace {

// Strips trailing zeros of a fraction and a bare point: "12.500" -> "12.5", "3.000" -> "3".
size_t TrimFraction(const char* Begin, size_t Length) {
  // Without a point the zeros are integer digits: "100" must stay "100".
  if (std::memchr(Begin, '.', Length) == nullptr) return Length;
  while (Length > 0 && Begin[Length - 1] == '0') --Length;
  if (Length > 0 && Begin[Length - 1] == '.') --Length;
  return Length;
}

}  // namespace

void AppendGeneral(std::string& Out, double Value, int Digits) {
  if (std::isnan(Value)) {
    Out += "NAN";
    return;
  }
  if (std::isinf(Value)) {
    Out += Value < 0 ? "-INF" : "INF";
    return;
  }
  if (Value == 0) {
    Out += '0';
    return;
  }
  char buffer[64];
  // With Digits as precision, scientific form is chosen as in printf's %g: when the decimal
  // exponent is below -4 or at least Digits.
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, Value, std::chars_format::general, Digits);
  const char* end = result.ptr;
  const char* exponent = static_cast<const char*>(std::memchr(buffer, 'e', static_cast<size_t>(end - buffer)));
  if (!exponent) {
    Out.append(buffer, TrimFraction(buffer, static_cast<size_t>(end - buffer)));
    return;
  }
  // "1.50000e+20" -> "1.5E20", "5e-06" -> "5E-6".
  Out.append(buffer, TrimFraction(buffer, static_cast<size_t>(exponent - buffer)));
  Out += 'E';
  const char* p = exponent + 1;
  if (*p == '-') Out += '-';
  // Only a minus sign is kept; the loop drops leading exponent zeros but keeps the last digit, so
  // "e-06" gives "-6".
  if (*p == '+' || *p == '-') ++p;
  while (p + 1 < end && *p == '0') ++p;
  Out.append(p, static_cast<size_t>(end - p));
}

std::string FormatGeneral(double Value, int Digits) {
  std::string out;
  AppendGeneral(out, Value, Digits);
  return out;
}

void AppendDecimals(std::string& Out, double Value, int MaxDecimals) {
  if (!std::isfinite(Value)) {
    AppendGeneral(Out, Value);
    return;
  }
  // Room for the more than 300 integer digits of the largest doubles in fixed form.
  char buffer[400];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, Value, std::chars_format::fixed, MaxDecimals);
  size_t length = TrimFraction(buffer, static_cast<size_t>(result.ptr - buffer));
  // Tiny negatives round to minus zero: -0.0004 with 3 decimals gives "-0.000", trimmed to "-0",
  // written as "0".
  if (length == 2 && buffer[0] == '-' && buffer[1] == '0') {
    Out += '0';
    return;
  }
  Out.append(buffer, length);
}

std::string FormatDecimals(double Value, int MaxDecimals) {
  std::string out;
  AppendDecimals(out, Value, MaxDecimals);
  return out;
}

void AppendInt(std::string& Out, int64_t Value) {
  char buffer[24];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, Value);
  Out.append(buffer, static_cast<size_t>(result.ptr - buffer));
}

std::string IntText(int64_t Value) {
  std::string out;
  AppendInt(out, Value);
  return out;
}

void AppendZeroPadded(std::string& Out, int64_t Value, int Width) {
  const size_t start = Out.size();
  Out.resize(start + ZeroPaddedMaxLength(Width));
  const char* end = PutZeroPadded(Out.data() + start, Value, Width);
  Out.resize(static_cast<size_t>(end - Out.data()));
}

std::string ZeroPadded(int64_t Value, int Width) {
  std::string out;
  AppendZeroPadded(out, Value, Width);
  return out;
}

std::string ZeroPad(int64_t Value, int Width) { return Value < 0 ? IntText(Value) : ZeroPadded(Value, Width); }

bool TextToInt32(std::string_view Text, int32_t& Value) {
  size_t i = 0;
  bool negative = false;
  if (i < Text.size() && (Text[i] == '+' || Text[i] == '-')) negative = Text[i++] == '-';
  if (i >= Text.size()) return false;
  // The negative limit is 2147483648, one above the positive one, so INT32_MIN parses; the 64-bit
  // magnitude stops one digit past the limit and never overflows.
  const int64_t limit = negative ? -static_cast<int64_t>(std::numeric_limits<int32_t>::min())
                                 : std::numeric_limits<int32_t>::max();
  int64_t magnitude = 0;
  for (; i < Text.size(); ++i) {
    if (!IsDigitChar(Text[i])) return false;
    magnitude = magnitude * 10 + (Text[i] - '0');
    if (magnitude > limit) return false;
  }
  Value = static_cast<int32_t>(negative ? -magnitude : magnitude);
  return true;
}

bool IsDecimalNumber(std::string_view Text, int64_t* Scale) {
  size_t i = 0;
  const size_t n = Text.size();
  if (i < n && (Text[i] == '+' || Text[i] == '-')) ++i;
  int64_t intDigits = 0;        // integer digits after leading zeros
  int64_t leadingFraction = 0;  // zeros after the point before the first significant digit
  bool significant = false;
  size_t mantissaDigits = 0;
  while (i < n && IsDigitChar(Text[i])) {
    if (Text[i] != '0') significant = true;
    if (significant) ++intDigits;
    ++mantissaDigits;
    ++i;
  }
  if (i < n && Text[i] == '.') {
    ++i;
    while (i < n && IsDigitChar(Text[i])) {
      if (!significant) {
        if (Text[i] == '0') {
          ++leadingFraction;
        } else {
          significant = true;
        }
      }
      ++mantissaDigits;
      ++i;
    }
  }
  if (mantissaDigits == 0) return false;
  int64_t exponent = 0;
  if (i < n && (Text[i] == 'e' || Text[i] == 'E')) {
    ++i;
    bool negative = false;
    if (i < n && (Text[i] == '+' || Text[i] == '-')) negative = Text[i++] == '-';
    if (i >= n || !IsDigitChar(Text[i])) return false;
    while (i < n && IsDigitChar(Text[i])) {
      // Further digits are still consumed but no longer added, so a huge exponent stays large
      // instead of overflowing.
      if (exponent < 1'000'000'000) exponent = exponent * 10 + (Text[i] - '0');
      ++i;
    }
    if (negative) exponent = -exponent;
  }
  if (i != n) return false;
  // With integer digits the scale is their count minus one ("123.4" gives 2); otherwise it follows
  // the zeros after the point ("0.005" gives -3); the exponent adds on ("2.5e-3" gives -3).
  if (Scale) *Scale = intDigits > 0 ? intDigits - 1 + exponent : -leadingFraction - 1 + exponent;
  return true;
}

std::string ColumnLetters(int64_t Index, bool ZeroBased) {
  if (!ZeroBased && Index <= 0) return {};
  int64_t i = ZeroBased ? Index : Index - 1;
  char letters[16];  // 26^14 > 2^63: an int64 never needs more
  size_t count = 0;
  while (i >= 0) {
    // Bijective base 26, last letter first: zero-based 701 gives 701 % 26 = 25 'Z', then 701 / 26
    // - 1 = 25 'Z', then -1 ends, reversed "ZZ".
    letters[count++] = static_cast<char>('A' + i % 26);
    i = i / 26 - 1;
  }
  std::string result(count, ' ');
  for (size_t k = 0; k < count; ++k) result[k] = letters[count - 1 - k];
  return result;
}
