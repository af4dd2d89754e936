#include "tabulon/core/datetime.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>

namespace {

// Days from 1970-01-01 of a civil date (H. Hinnant's algorithm).
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t z, int& y, int& m, int& d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

constexpr int64_t kUnixEpochSerial = 25569;  // 1970-01-01 as days since 1899-12-30
constexpr int64_t kMsPerDay = 86400000;

}  // namespace

TDateTime EncodeDate(int Year, int Month, int Day) {
  return static_cast<double>(DaysFromCivil(Year, Month, Day) + kUnixEpochSerial);
}

TDateTime EncodeTime(int Hour, int Minute, int Second, int MilliSecond) {
  return ((Hour * 3600.0 + Minute * 60.0 + Second) * 1000.0 + MilliSecond) / kMsPerDay;
}

TDateTimeParts DecodeDateTime(TDateTime Value) {
  TDateTimeParts parts;
  // Beyond a few million years the day count would not fit the calendar arithmetic.
  if (!std::isfinite(Value) || std::fabs(Value) > kDecodableDays) return parts;
  // Before 1899-12-30 the serial counts whole days backwards but the fraction still forwards
  // (-1.25 is 1899-12-29 06:00), as spreadsheet serials do.
  double days = std::trunc(Value);
  double fraction = std::fabs(Value - days);
  int64_t ms = std::llround(fraction * kMsPerDay);
  if (ms >= kMsPerDay) {
    ms -= kMsPerDay;
    days += Value < 0 ? -1 : 1;
  }
  CivilFromDays(static_cast<int64_t>(days) - kUnixEpochSerial, parts.Year, parts.Month, parts.Day);
  parts.Hour = static_cast<int>(ms / 3600000);
  parts.Minute = static_cast<int>(ms / 60000 % 60);
  parts.Second = static_cast<int>(ms / 1000 % 60);
  parts.MilliSecond = static_cast<int>(ms % 1000);
  return parts;
}

TDateTime Now() {
  const auto now = std::chrono::system_clock::now();
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
  const std::time_t seconds = static_cast<std::time_t>(ms / 1000);
  std::tm local{};
  localtime_r(&seconds, &local);
  return EncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday) +
         EncodeTime(local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>(ms % 1000));
}

TDateTime UnixTimeToDateTime(int64_t Seconds) {
  return static_cast<double>(kUnixEpochSerial) + static_cast<double>(Seconds) / 86400.0;
}

std::optional<int64_t> ParseEpochSeconds(std::string_view Text) {
  // from_chars alone would take a leading minus sign; the convention knows only digits.
  if (Text.empty() || Text.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
  int64_t seconds = 0;
  const auto [end, error] = std::from_chars(Text.data(), Text.data() + Text.size(), seconds);
  if (error != std::errc() || end != Text.data() + Text.size()) return std::nullopt;  // overflow
  if (UnixTimeToDateTime(seconds) > kDecodableDays) return std::nullopt;
  return seconds;
}

TDateTime DocumentTime() {
  // Read at every call: a test or an embedding program may set it between saves.
  if (const char* text = std::getenv("SOURCE_DATE_EPOCH"))
    if (const std::optional<int64_t> seconds = ParseEpochSeconds(text)) return UnixTimeToDateTime(*seconds);
  return Now();
}
