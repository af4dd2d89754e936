#include "base/numtext.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace {

// Strips trailing zeros of a fraction and a bare point: "12.500" -> "12.5", "3.000" -> "3".
size_t TrimFraction(const char* Begin, size_t Length) {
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
  char buffer[400];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, Value, std::chars_format::fixed, MaxDecimals);
  size_t length = TrimFraction(buffer, static_cast<size_t>(result.ptr - buffer));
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
