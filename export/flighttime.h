// Times of a flight: what the device writes is a local time of day per record and, in a version 2
// log's header, the local date and time the log was started and the time zone in whole hours east
// of UTC. This unit says when those are valid and turns them into calendar dates and UTC times.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>

#include "flightlog/flylog.h"

// Hour 0..23, minute 0..59, second 0..59. A time of day outside that is impossible and takes no
// part in any date rule.
bool IsValidTimeOfDay(int Hour, int Minute, int Second);
// Seconds since midnight; nullopt for an impossible time of day.
std::optional<int32_t> SecondsOfDay(const TFlyOSDRecord& Record);
std::optional<int32_t> HeaderSecondsOfDay(const TFlyLogHeader& Header);

// The header's date when the log has a header (version 2) and the date exists in the calendar
// with a year from 1 to 9999; nullopt otherwise.
std::optional<std::chrono::year_month_day> HeaderDate(const TFlyLogHeader& Header, int32_t Version);
// The header's time zone when the log has a header (version 2) and it lies within -12..+14 hours.
std::optional<int> HeaderTimeZone(const TFlyLogHeader& Header, int32_t Version);

// Twelve hours: a time of day more than this far before the one before it has passed midnight.
inline constexpr int32_t kHalfDaySeconds = 12 * 3600;

// "YYYY-MM-DD" of Date, which has a year from 1 to 9999; Out has room for 10 bytes. Returns the end.
char* PutIsoDate(char* Out, std::chrono::year_month_day Date);

// The UTC times of a log's records, in record order. The date is known when the log has a header
// with a valid date (HeaderDate) and time zone (HeaderTimeZone). It starts as the header's date at
// the header's time of day and advances by one day whenever a record's time of day is more than
// twelve hours before the one before it (the header's for the first record): the log ran past
// midnight. A record with an impossible time of day gets no time and takes no part; neither does
// an impossible header time. UTC is the local date and time minus the time zone.
class TUtcClock {
 public:
  TUtcClock(const TFlyLogHeader& Header, int32_t Version);

  bool DateKnown() const { return FDate.has_value(); }
  // Seconds since 1970-01-01T00:00:00Z of the next record; nullopt when the date is not known,
  // the record's time of day is impossible or the time falls outside the years 1 to 9999.
  std::optional<int64_t> Next(const TFlyOSDRecord& Record);

 private:
  std::optional<std::chrono::sys_days> FDate;  // the local date of the last valid time of day
  int FTimeZone = 0;
  std::optional<int32_t> FLastSeconds;         // the last valid time of day
};

// The UTC times in milliseconds that the track and row outputs (GPX, CSV) give a log's records.
// The device writes two records per clock second, so TUtcClock alone gives a track two points with
// the same time, and a program that derives speed from the track divides by a zero time step.
// Here a run of n consecutive records with the same valid time of day spreads over its second:
// its k-th record (k = 0 .. n-1) gets the run's UTC second (TUtcClock) plus floor(1000 k / n)
// milliseconds, so 000, 500 for two records and 000, 333, 666 for three. Every record counts, with
// a position or without; a record with an impossible time of day has no time and ends the run.
// When TUtcClock gives a record no time (no known date, a time outside the years 1 to 9999), the
// whole run has none. The date rules are TUtcClock's: a run never spans two clock seconds, so it
// never spans a midnight either. More than 1,000 records in one second (only a damaged log has
// them) give some records the same millisecond.
//
// Next hands out the times in record order, once per record. A run's length is known only at its
// end: at a run's first record Next looks ahead to its last, so each time of day is read twice.
// At jumps ahead to a later record for the time of a few records (a document's head): the records
// passed over take part in the date rules run by run, without a time each.
class TRecordUtcTimes {
 public:
  // Records must outlive this object.
  TRecordUtcTimes(const TFlyLogHeader& Header, int32_t Version, std::span<const TFlyOSDRecord> Records);

  // Milliseconds since 1970-01-01T00:00:00Z of the next record; nullopt when it has no time or
  // every record has been handed out.
  std::optional<int64_t> Next();
  // The time of Records[Record], which must not come before the record Next would hand out; Next
  // then goes on after it.
  std::optional<int64_t> At(size_t Record);

 private:
  void StartRun();

  TUtcClock FClock;
  std::span<const TFlyOSDRecord> FRecords;
  size_t FNext = 0;                 // the record Next hands out
  size_t FRunStart = 0;             // the current run: [FRunStart, FRunEnd)
  size_t FRunEnd = 0;
  std::optional<int64_t> FRunUtc;   // the current run's UTC second
};

// "YYYY-MM-DDTHH:MM:SS.mmmZ" of a UTC time in milliseconds (TRecordUtcTimes, or TUtcClock's
// seconds times 1000), with three digits of milliseconds; "YYYY-MM-DDTHH:MM:SSZ" on a whole
// second. Out has room for kUtcMillisecondsTextLength bytes.
inline constexpr size_t kUtcMillisecondsTextLength = 24;
char* PutUtcMillisecondsText(char* Out, int64_t UtcMilliseconds);

// PutUtcMillisecondsText for the many times of a track: the date's text is made once per day.
class TUtcTextMaker {
 public:
  char* Put(char* Out, int64_t UtcMilliseconds);

 private:
  std::optional<std::chrono::sys_days> FDay;  // the day of FDateText
  char FDateText[11] = {};                     // "YYYY-MM-DDT"
};
