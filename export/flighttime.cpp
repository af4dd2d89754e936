/*
 * Checks the times of day, date and time zone a log gives and turns them into UTC. TUtcClock
 * carries the local date from the header across midnights. TRecordUtcTimes groups consecutive
 * records with the same time of day into runs, asks the clock once per run and spreads each run
 * over its second in milliseconds. TUtcTextMaker writes those milliseconds as ISO 8601 text and
 * reuses the date part within a day. Next must be called in record order, and At may only move
 * forward.
 */
#include "export/flighttime.h"

#include <string_view>

#include "base/bytecopy.h"
#include "base/contract.h"

namespace {

using namespace std::chrono;

constexpr int kMinTimeZone = -12;
constexpr int kMaxTimeZone = 14;

// The seconds since the epoch that the years 1 to 9999 span.
const int64_t kFirstSecond = sys_seconds(sys_days(year(1) / January / 1)).time_since_epoch().count();
// The first second of year 10000: an exclusive bound for Next.
const int64_t kEndSecond = sys_seconds(sys_days(year(10000) / January / 1)).time_since_epoch().count();

// Writes exactly Width digits from the right, padding with zeros and dropping higher digits: 7 at
// width 2 gives "07".
char* PutDigits(char* Out, unsigned Value, int Width) {
  for (int i = Width - 1; i >= 0; --i) {
    Out[i] = static_cast<char>('0' + Value % 10);
    Value /= 10;
  }
  return Out + Width;
}

}  // namespace

bool IsValidTimeOfDay(int Hour, int Minute, int Second) {
  return Hour >= 0 && Hour <= 23 && Minute >= 0 && Minute <= 59 && Second >= 0 && Second <= 59;
}

std::optional<int32_t> SecondsOfDay(const TFlyOSDRecord& Record) {
  if (!IsValidTimeOfDay(Record.Hour, Record.Minute, Record.Second)) return std::nullopt;
  return Record.Hour * 3600 + Record.Minute * 60 + Record.Second;
}

std::optional<int32_t> HeaderSecondsOfDay(const TFlyLogHeader& Header) {
  const int hour = Header.Hour, minute = Header.Minute, second = Header.Second;
  if (!IsValidTimeOfDay(hour, minute, second)) return std::nullopt;
  return hour * 3600 + minute * 60 + second;
}

std::optional<year_month_day> HeaderDate(const TFlyLogHeader& Header, int32_t Version) {
  // Only a version 2 log has a header.
  if (Version != 2) return std::nullopt;
  const int y = Header.Year, m = Header.Month, d = Header.Day;
  // The ranges keep the values valid for the chrono constructors; date.ok() then rejects days that
  // do not exist, such as February 30.
  if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1 || d > 31) return std::nullopt;
  const year_month_day date{year(y), month(static_cast<unsigned>(m)), day(static_cast<unsigned>(d))};
  if (!date.ok()) return std::nullopt;
  return date;
}

std::optional<int> HeaderTimeZone(const TFlyLogHeader& Header, int32_t Version) {
  const int zone = Header.TimeZone;
  if (Version != 2 || zone < kMinTimeZone || zone > kMaxTimeZone) return std::nullopt;
  return zone;
}

char* PutIsoDate(char* Out, year_month_day Date) {
  Out = PutDigits(Out, static_cast<unsigned>(static_cast<int>(Date.year())), 4);
  *Out++ = '-';
  Out = PutDigits(Out, static_cast<unsigned>(Date.month()), 2);
  *Out++ = '-';
  return PutDigits(Out, static_cast<unsigned>(Date.day()), 2);
}

TUtcClock::TUtcClock(const TFlyLogHeader& Header, int32_t Version) {
  const std::optional<year_month_day> date = HeaderDate(Header, Version);
  const std::optional<int> zone = HeaderTimeZone(Header, Version);
  if (!date || !zone) return;
  FDate = sys_days(*date);
  FTimeZone = *zone;
  FLastSeconds = HeaderSecondsOfDay(Header);
}

std::optional<int64_t> TUtcClock::Next(const TFlyOSDRecord& Record) {
  if (!FDate) return std::nullopt;
  const std::optional<int32_t> seconds = SecondsOfDay(Record);
  if (!seconds) return std::nullopt;
  // Crossing midnight: last 23:59:59 (86399), now 00:00:00 (0), and 86399 > 43200, so the date
  // moves on a day.
  if (FLastSeconds && *FLastSeconds - *seconds > kHalfDaySeconds) *FDate += days(1);
  FLastSeconds = seconds;
  // Local time minus the zone: at zone +2, 01:00 local on day D is 23:00 UTC on day D-1.
  const int64_t utc = sys_seconds(*FDate).time_since_epoch().count() + *seconds - int64_t{FTimeZone} * 3600;
  if (utc < kFirstSecond || utc >= kEndSecond) return std::nullopt;
  return utc;
}

TRecordUtcTimes::TRecordUtcTimes(const TFlyLogHeader& Header, int32_t Version, std::span<const TFlyOSDRecord> Records)
    : FClock(Header, Version), FRecords(Records) {}

std::optional<int64_t> TRecordUtcTimes::Next() {
  // Without a date no record has a time: no run needs measuring.
  if (FNext >= FRecords.size() || !FClock.DateKnown()) {
    ++FNext;
    return std::nullopt;
  }
  // A record past the current run starts a new run, which measures the new run's length.
  if (FNext >= FRunEnd) StartRun();
  const size_t k = FNext++ - FRunStart;
  if (!FRunUtc) return std::nullopt;
  const size_t n = FRunEnd - FRunStart;
  // k lies in [0, n): with n = 3 and k = 2 this adds 666 milliseconds.
  return *FRunUtc * 1000 + static_cast<int64_t>(1000 * k / n);
}

std::optional<int64_t> TRecordUtcTimes::At(size_t Record) {
  VENTOREL_ASSERT(Record >= FNext);
  if (Record >= FRecords.size() || !FClock.DateKnown()) {
    FNext = Record;
    return Next();
  }
  // Runs wholly before Record are started one by one, so that the clock still sees each run's
  // first record and keeps the midnight rule; those records are handed no time.
  while (FRunEnd <= Record) {
    FNext = FRunEnd;
    StartRun();
  }
  // Record now lies in the current run, and Next takes its offset from FRunStart.
  FNext = Record;
  return Next();
}

// Measures the run that starts at the next record. The clock sees its first record only: the
// others have the same time of day, which moves neither the clock's date nor its last time.
void TRecordUtcTimes::StartRun() {
  const TFlyOSDRecord& first = FRecords[FNext];
  FRunStart = FNext;
  FRunEnd = FNext + 1;
  FRunUtc = FClock.Next(first);
  if (!SecondsOfDay(first)) return;  // an impossible time of day is a run of its own, without a time
  while (FRunEnd < FRecords.size() && FRecords[FRunEnd].Second == first.Second &&
         FRecords[FRunEnd].Minute == first.Minute && FRecords[FRunEnd].Hour == first.Hour)
    ++FRunEnd;
}

char* PutUtcMillisecondsText(char* Out, int64_t UtcMilliseconds) {
  return TUtcTextMaker().Put(Out, UtcMilliseconds);
}

char* TUtcTextMaker::Put(char* Out, int64_t UtcMilliseconds) {
  const sys_time<milliseconds> time{milliseconds(UtcMilliseconds)};
  // floor rounds toward earlier days, so a time before 1970 still falls on its own date.
  const sys_days day = floor<days>(time);
  if (day != FDay) {
    PutIsoDate(FDateText, year_month_day(day));
    // The cached text ends in 'T', so all 11 bytes are copied at once.
    FDateText[10] = 'T';
    FDay = day;
  }
  Out = PutBytes(Out, std::string_view(FDateText, sizeof FDateText));
  // Milliseconds since midnight stay below 86,400,000, so they fit in 32 bits.
  const auto ofDay = static_cast<uint32_t>((time - day).count());  // milliseconds since midnight
  const uint32_t second = ofDay / 1000;
  Out = PutDigits(Out, second / 3600, 2);
  *Out++ = ':';
  Out = PutDigits(Out, second / 60 % 60, 2);
  *Out++ = ':';
  Out = PutDigits(Out, second % 60, 2);
  // A whole second is written without a fraction.
  if (const uint32_t fraction = ofDay % 1000; fraction != 0) {
    *Out++ = '.';
    Out = PutDigits(Out, fraction, 3);
  }
  *Out++ = 'Z';
  return Out;
}
