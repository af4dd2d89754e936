// TDateTime: days since 1899-12-30 as a double; the fraction is the time of day.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

using TDateTime = double;

struct TDateTimeParts {
  int Year = 1899, Month = 12, Day = 30;
  int Hour = 0, Minute = 0, Second = 0, MilliSecond = 0;
};

// Days since 1899-12-30 of a proleptic Gregorian date (no range check).
TDateTime EncodeDate(int Year, int Month, int Day);
// Fraction of a day.
TDateTime EncodeTime(int Hour, int Minute, int Second, int MilliSecond);
// The largest distance from the epoch, in days, that DecodeDateTime takes (some 2.7 million
// years either way).
constexpr double kDecodableDays = 1e9;
// Splits a serial into calendar date and time of day, rounded to the millisecond
// (a time that rounds up to 24:00 moves to the next day). A value that is not finite or lies
// beyond kDecodableDays gives the parts of the epoch, 1899-12-30 00:00.
TDateTimeParts DecodeDateTime(TDateTime Value);
// The local date and time of day now.
TDateTime Now();

// The date and time in UTC of a count of seconds since 1970-01-01 00:00 UTC (no range check).
TDateTime UnixTimeToDateTime(int64_t Seconds);
// Seconds since 1970-01-01 00:00 UTC written as SOURCE_DATE_EPOCH holds them: one or more decimal
// digits and nothing else (no sign, space or fraction), within the range DecodeDateTime takes.
// Anything else gives nothing.
std::optional<int64_t> ParseEpochSeconds(std::string_view Text);
// The time a save writes into a document as "made" or "saved now", the one clock every writer
// asks. When the environment variable SOURCE_DATE_EPOCH is set and valid (ParseEpochSeconds), it
// is that moment in UTC, so that the same data saved twice gives the same bytes (the
// reproducible-builds convention); an invalid value is ignored. Otherwise it is Now().
TDateTime DocumentTime();
