// Dates and UTC times of a log: the rules for midnight, the header's time and the time zone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "export/flighttime.h"

namespace {

TFlyLogHeader Header(int Year, int Month, int Day, int Hour, int Minute, int Second, int TimeZone) {
  TFlyLogHeader header{};
  header.Year = static_cast<int16_t>(Year);
  header.Month = static_cast<int16_t>(Month);
  header.Day = static_cast<int16_t>(Day);
  header.Hour = static_cast<int16_t>(Hour);
  header.Minute = static_cast<int16_t>(Minute);
  header.Second = static_cast<int16_t>(Second);
  header.TimeZone = static_cast<int8_t>(TimeZone);
  return header;
}

TFlyOSDRecord At(int Hour, int Minute, int Second) {
  TFlyOSDRecord record{};
  record.Hour = static_cast<uint8_t>(Hour);
  record.Minute = static_cast<uint8_t>(Minute);
  record.Second = static_cast<uint8_t>(Second);
  return record;
}

// The UTC texts of the records, "-" for a record without a time.
std::vector<std::string> UtcTexts(const TFlyLogHeader& Header, int32_t Version, const std::vector<TFlyOSDRecord>& Records) {
  TUtcClock clock(Header, Version);
  std::vector<std::string> texts;
  for (const TFlyOSDRecord& record : Records) {
    const std::optional<int64_t> utc = clock.Next(record);
    char text[kUtcTextLength];
    texts.push_back(utc ? std::string(text, PutUtcText(text, *utc)) : "-");
  }
  return texts;
}

TEST(UtcClock, DatesTimeZonesAndMidnight) {
  struct TCase {
    const char* Name;
    TFlyLogHeader Header;
    int32_t Version;
    std::vector<TFlyOSDRecord> Records;
    std::vector<std::string> Expected;
  } cases[] = {
      {"east of UTC", Header(2024, 6, 15, 10, 30, 0, 2), 2, {At(10, 30, 0), At(10, 30, 1)},
       {"2024-06-15T08:30:00Z", "2024-06-15T08:30:01Z"}},
      {"west of UTC, into the next UTC day", Header(2024, 6, 15, 22, 0, 0, -5), 2, {At(22, 0, 0)},
       {"2024-06-16T03:00:00Z"}},
      {"east of UTC, back into the previous UTC day", Header(2024, 1, 1, 0, 30, 0, 3), 2, {At(0, 30, 0)},
       {"2023-12-31T21:30:00Z"}},
      {"the flight runs past midnight", Header(2024, 2, 28, 23, 59, 0, 0), 2,
       {At(23, 59, 58), At(23, 59, 59), At(0, 0, 0), At(0, 0, 1)},
       {"2024-02-28T23:59:58Z", "2024-02-28T23:59:59Z", "2024-02-29T00:00:00Z", "2024-02-29T00:00:01Z"}},
      {"the header was written just before midnight", Header(2023, 12, 31, 23, 59, 50, 0), 2, {At(0, 0, 5)},
       {"2024-01-01T00:00:05Z"}},
      {"a step back of less than twelve hours is a clock glitch, not a new day", Header(2024, 6, 15, 12, 0, 0, 0), 2,
       {At(12, 0, 0), At(1, 0, 0)}, {"2024-06-15T12:00:00Z", "2024-06-15T01:00:00Z"}},
      {"an impossible time of day gets no time and takes no part", Header(2024, 6, 15, 23, 0, 0, 0), 2,
       {At(23, 0, 0), At(24, 0, 0), At(99, 99, 99), At(23, 0, 1)},
       {"2024-06-15T23:00:00Z", "-", "-", "2024-06-15T23:00:01Z"}},
      {"an impossible header time takes no part", Header(2024, 6, 15, 25, 0, 0, 0), 2, {At(1, 0, 0)},
       {"2024-06-15T01:00:00Z"}},
      {"a version 1 log has no date", Header(2024, 6, 15, 10, 0, 0, 0), 1, {At(10, 0, 0)}, {"-"}},
      {"a date that does not exist", Header(2023, 2, 29, 10, 0, 0, 0), 2, {At(10, 0, 0)}, {"-"}},
      {"year 0", Header(0, 1, 1, 10, 0, 0, 0), 2, {At(10, 0, 0)}, {"-"}},
      {"a time zone beyond +14", Header(2024, 6, 15, 10, 0, 0, 15), 2, {At(10, 0, 0)}, {"-"}},
      {"a time zone below -12", Header(2024, 6, 15, 10, 0, 0, -13), 2, {At(10, 0, 0)}, {"-"}},
      {"the edges of the time zones", Header(2024, 6, 15, 12, 0, 0, 14), 2, {At(12, 0, 0)}, {"2024-06-14T22:00:00Z"}},
      {"before the year 1 in UTC", Header(1, 1, 1, 0, 0, 0, 1), 2, {At(0, 0, 0), At(1, 0, 0)},
       {"-", "0001-01-01T00:00:00Z"}},
      {"after the year 9999 in UTC", Header(9999, 12, 31, 23, 0, 0, -2), 2, {At(23, 0, 0)}, {"-"}},
  };
  for (const TCase& c : cases) EXPECT_EQ(UtcTexts(c.Header, c.Version, c.Records), c.Expected) << c.Name;
}

TEST(FlightTime, HeaderDateAndTimeOfDay) {
  EXPECT_TRUE(HeaderDate(Header(2024, 2, 29, 0, 0, 0, 0), 2));
  EXPECT_FALSE(HeaderDate(Header(2023, 2, 29, 0, 0, 0, 0), 2));
  EXPECT_FALSE(HeaderDate(Header(10000, 1, 1, 0, 0, 0, 0), 2));
  EXPECT_FALSE(HeaderDate(Header(2024, 13, 1, 0, 0, 0, 0), 2));
  EXPECT_FALSE(HeaderDate(Header(2024, 1, 1, 0, 0, 0, 0), 1));
  char text[10];
  EXPECT_EQ(std::string(text, PutIsoDate(text, *HeaderDate(Header(12, 3, 4, 0, 0, 0, 0), 2))), "0012-03-04");
  EXPECT_EQ(SecondsOfDay(At(23, 59, 59)), 86399);
  EXPECT_EQ(SecondsOfDay(At(23, 60, 0)), std::nullopt);
  EXPECT_EQ(HeaderSecondsOfDay(Header(2024, 1, 1, -1, 0, 0, 0)), std::nullopt);
}

}  // namespace
