// Dates and UTC times of a log: the rules for midnight, the header's time and the time zone, and
// the milliseconds that spread the records of one clock second over it.
#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

#include "export/flighttime.h"

namespace {

// Every field is narrowed to int16_t, and the time zone to int8_t, so cases can be written with
// plain ints. Every value used here, including year 10000 and hour -1, fits those types. Fields
// that are not set stay zero.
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

// Only the clock time is set. Values up to 255 fit uint8_t, so times such as 24:00:00 and 99:99:99
// reach the code under test unchanged.
TFlyOSDRecord At(int Hour, int Minute, int Second) {
  TFlyOSDRecord record{};
  record.Hour = static_cast<uint8_t>(Hour);
  record.Minute = static_cast<uint8_t>(Minute);
  record.Second = static_cast<uint8_t>(Second);
  return record;
}

// The UTC texts of the records, "-" for a record without a time.
std::vector<std::string> UtcTexts(const TFlyLogHeader& Header, int32_t Version, const std::vector<TFlyOSDRecord>& Records) {
  // One clock serves all records, in order. The midnight and glitch cases show that the result for
  // a record depends on the records before it. Next gives seconds, so the value is multiplied by
  // 1000 for the millisecond formatter. PutUtcMillisecondsText returns how many characters it
  // wrote, and that count becomes the string length; a whole second prints with no fraction.
  TUtcClock clock(Header, Version);
  std::vector<std::string> texts;
  for (const TFlyOSDRecord& record : Records) {
    const std::optional<int64_t> utc = clock.Next(record);
    char text[kUtcMillisecondsTextLength];
    texts.push_back(utc ? std::string(text, PutUtcMillisecondsText(text, *utc * 1000)) : "-");
  }
  return texts;
}

// UTC is the local time minus the zone's hours: 10:30 at +2 gives 08:30Z, and 22:00 at -5 gives
// 03:00 on the next day. A step back of about 24 hours, as from the header's 23:59:50 to 00:00:05,
// starts a new day. A step back of 11 hours, from 12:00 to 01:00, keeps the date. Records with
// invalid times do not move the clock. At the limits of the range, 0001-01-01 00:00 at +1 falls
// before year 1, and 9999-12-31 23:00 at -2 falls after year 9999, so neither gets a time.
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
  // Each case gets a fresh clock from UtcTexts, and its name identifies a failure.
  for (const TCase& c : cases) EXPECT_EQ(UtcTexts(c.Header, c.Version, c.Records), c.Expected) << c.Name;
}

// The text of a time of TRecordUtcTimes, "-" for none.
std::string UtcText(std::optional<int64_t> Utc) {
  char text[kUtcMillisecondsTextLength];
  // Utc is in milliseconds here, unlike the seconds that UtcTexts formats.
  return Utc ? std::string(text, PutUtcMillisecondsText(text, *Utc)) : "-";
}

// The texts of TRecordUtcTimes for the records.
std::vector<std::string> RecordUtcTexts(const TFlyLogHeader& Header, int32_t Version,
                                        const std::vector<TFlyOSDRecord>& Records) {
  // The object receives all records at once because a record's fraction depends on how many
  // consecutive records share its clock second, later ones included. Next is called exactly once
  // per record.
  TRecordUtcTimes times(Header, Version, Records);
  std::vector<std::string> texts;
  for (size_t i = 0; i < Records.size(); ++i) texts.push_back(UtcText(times.Next()));
  return texts;
}

// n records of one clock second.
std::vector<TFlyOSDRecord> Same(int N, int Hour, int Minute, int Second) {
  // The copies are identical, so together they form one run of a clock second.
  return std::vector<TFlyOSDRecord>(static_cast<size_t>(N), At(Hour, Minute, Second));
}

// The parts are appended in order, so a case can be written as its runs.
std::vector<TFlyOSDRecord> Join(std::initializer_list<std::vector<TFlyOSDRecord>> Parts) {
  std::vector<TFlyOSDRecord> records;
  for (const std::vector<TFlyOSDRecord>& part : Parts) records.insert(records.end(), part.begin(), part.end());
  return records;
}

// Record j of a run of k gets its second plus floor(1000 * j / k) milliseconds. For k = 3, that
// gives .333 and .666, and for k = 7, record 2 gets floor(2000 / 7) = 285. An invalid time ends
// the run and has no time, so the single record after 10:30:60 starts a run of its own. Records
// whose second is outside the representable years still count in their run, but they get no time.
TEST(RecordUtcTimes, RecordsOfOneClockSecondSpreadOverIt) {
  // This header has zone +2, so 10:30 local is 08:30Z.
  const TFlyLogHeader june = Header(2024, 6, 15, 10, 30, 0, 2);
  struct TCase {
    const char* Name;
    TFlyLogHeader Header;
    int32_t Version;
    std::vector<TFlyOSDRecord> Records;
    std::vector<std::string> Expected;
  } cases[] = {
      {"runs of one, two and three records", june, 2,
       Join({Same(1, 10, 30, 0), Same(2, 10, 30, 1), Same(3, 10, 30, 2)}),
       {"2024-06-15T08:30:00Z", "2024-06-15T08:30:01Z", "2024-06-15T08:30:01.500Z", "2024-06-15T08:30:02Z",
        "2024-06-15T08:30:02.333Z", "2024-06-15T08:30:02.666Z"}},
      {"milliseconds are rounded down", june, 2, Same(7, 10, 30, 0),
       {"2024-06-15T08:30:00Z", "2024-06-15T08:30:00.142Z", "2024-06-15T08:30:00.285Z", "2024-06-15T08:30:00.428Z",
        "2024-06-15T08:30:00.571Z", "2024-06-15T08:30:00.714Z", "2024-06-15T08:30:00.857Z"}},
      {"only consecutive records make a run", june, 2, {At(10, 30, 0), At(10, 30, 1), At(10, 30, 0)},
       {"2024-06-15T08:30:00Z", "2024-06-15T08:30:01Z", "2024-06-15T08:30:00Z"}},
      {"the same second of another minute or hour is another run", june, 2,
       {At(10, 30, 0), At(10, 31, 0), At(11, 31, 0)},
       {"2024-06-15T08:30:00Z", "2024-06-15T08:31:00Z", "2024-06-15T09:31:00Z"}},
      {"an impossible time of day ends the run", june, 2,
       Join({Same(2, 10, 30, 0), {At(10, 30, 60)}, Same(1, 10, 30, 0), Same(2, 99, 99, 99), Same(2, 10, 30, 1)}),
       {"2024-06-15T08:30:00Z", "2024-06-15T08:30:00.500Z", "-", "2024-06-15T08:30:00Z", "-", "-",
        "2024-06-15T08:30:01Z", "2024-06-15T08:30:01.500Z"}},
      {"the last record ends a run", june, 2, Join({Same(1, 10, 30, 0), Same(2, 10, 30, 1)}),
       {"2024-06-15T08:30:00Z", "2024-06-15T08:30:01Z", "2024-06-15T08:30:01.500Z"}},
      {"across midnight, into the next UTC day", Header(2024, 2, 28, 23, 59, 0, -1), 2,
       Join({Same(2, 23, 59, 59), Same(3, 0, 0, 0), Same(2, 0, 0, 1)}),
       {"2024-02-29T00:59:59Z", "2024-02-29T00:59:59.500Z", "2024-02-29T01:00:00Z", "2024-02-29T01:00:00.333Z",
        "2024-02-29T01:00:00.666Z", "2024-02-29T01:00:01Z", "2024-02-29T01:00:01.500Z"}},
      {"across midnight on New Year's Eve", Header(2023, 12, 31, 23, 59, 59, 0), 2,
       Join({Same(2, 23, 59, 59), Same(2, 0, 0, 0)}),
       {"2023-12-31T23:59:59Z", "2023-12-31T23:59:59.500Z", "2024-01-01T00:00:00Z", "2024-01-01T00:00:00.500Z"}},
      {"a log without a date", Header(2024, 6, 15, 10, 30, 0, 2), 1, Same(2, 10, 30, 0), {"-", "-"}},
      {"a time zone out of range", Header(2024, 6, 15, 10, 30, 0, 20), 2, Same(2, 10, 30, 0), {"-", "-"}},
      {"a run before the year 1 in UTC has no times", Header(1, 1, 1, 0, 0, 0, 1), 2,
       Join({Same(2, 0, 0, 0), Same(2, 1, 0, 0)}), {"-", "-", "0001-01-01T00:00:00Z", "0001-01-01T00:00:00.500Z"}},
      {"no records", june, 2, {}, {}},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(RecordUtcTexts(c.Header, c.Version, c.Records), c.Expected) << c.Name;
    // Jumping to any record, from the start or after the record before, gives it the same time.
    for (size_t i = 0; i < c.Records.size(); ++i) {
      // A fresh object jumps straight to record i, and the following Next must give record i + 1,
      // or nothing past the last record.
      TRecordUtcTimes jump(c.Header, c.Version, c.Records);
      EXPECT_EQ(UtcText(jump.At(i)), c.Expected[i]) << c.Name << ", record " << i;
      EXPECT_EQ(UtcText(jump.Next()), i + 1 < c.Records.size() ? c.Expected[i + 1] : "-") << c.Name << ", after " << i;
    }
    // Forward jumps on one object that skip a record each time, across runs and within them, must
    // give the same times as reading in order.
    TRecordUtcTimes everyOther(c.Header, c.Version, c.Records);
    for (size_t i = 1; i < c.Records.size(); i += 2)
      EXPECT_EQ(UtcText(everyOther.At(i)), c.Expected[i]) << c.Name << ", every other record, " << i;
  }
}

// Every record has its time from Records alone, not from records beyond the span; a call past the
// last record has none.
TEST(RecordUtcTimes, LooksNoFurtherThanItsRecords) {
  // All four records share one second, but only the first two are passed in. Reading beyond the
  // span would make a run of four and give the second record +250 ms instead of +500.
  const std::vector<TFlyOSDRecord> records = Same(4, 10, 30, 0);
  TRecordUtcTimes times(Header(2024, 6, 15, 10, 30, 0, 0), 2, std::span(records).first(2));
  // The base is the UTC second of 10:30:00 at zone 0, taken from the clock.
  const int64_t second = *TUtcClock(Header(2024, 6, 15, 10, 30, 0, 0), 2).Next(records[0]);
  EXPECT_EQ(times.Next(), second * 1000);
  EXPECT_EQ(times.Next(), second * 1000 + 500);
  // Past the end, Next keeps returning nothing, however often it is called.
  EXPECT_EQ(times.Next(), std::nullopt);
  EXPECT_EQ(times.Next(), std::nullopt);
  TRecordUtcTimes jump(Header(2024, 6, 15, 10, 30, 0, 0), 2, std::span(records).first(2));
  EXPECT_EQ(jump.At(1), second * 1000 + 500);
  // A jump beyond the span gives nothing, and so does the Next that follows it.
  EXPECT_EQ(jump.At(3), std::nullopt);
  EXPECT_EQ(jump.Next(), std::nullopt);
}

// Each text alone and in the order of the table through one maker, which keeps the last date.
TEST(FlightTime, UtcMillisecondsTexts) {
  struct TCase {
    int64_t Milliseconds;
    const char* Text;
  } cases[] = {
      {0, "1970-01-01T00:00:00Z"},
      {1, "1970-01-01T00:00:00.001Z"},
      {50, "1970-01-01T00:00:00.050Z"},
      {999, "1970-01-01T00:00:00.999Z"},
      {1718440200500, "2024-06-15T08:30:00.500Z"},
      {1735689599500, "2024-12-31T23:59:59.500Z"},
      {1735689600000, "2025-01-01T00:00:00Z"},
      {1735689599000, "2024-12-31T23:59:59Z"},
      {-1, "1969-12-31T23:59:59.999Z"},
      {-500, "1969-12-31T23:59:59.500Z"},
      {-62135596800000, "0001-01-01T00:00:00Z"},
      {253402300799999, "9999-12-31T23:59:59.999Z"},
  };
  TUtcTextMaker maker;
  for (const TCase& c : cases) {
    char text[kUtcMillisecondsTextLength];
    EXPECT_EQ(std::string(text, PutUtcMillisecondsText(text, c.Milliseconds)), c.Text) << c.Milliseconds;
    EXPECT_EQ(std::string(text, maker.Put(text, c.Milliseconds)), c.Text) << c.Milliseconds << " after the one before";
  }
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
