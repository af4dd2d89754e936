// The summary of a flight: when it started and how long it lasted, where home was and how far the
// aircraft went, altitudes, speed, battery and temperatures, from a decoded log in one pass over
// its records. The texts of a summary (JSON, CSV, readable lines) are in export/summarytext.h.
//
// Every value is computed from the values as they are shown (export/flydisplay.h: tenths, micro-
// degrees, the temperature byte) and is exactly what the rules below give for them; a value that
// a log cannot give (no records, no position, no header) is nullopt. A summary of any log is well
// defined, however odd its records: impossible times of day, jumps of the clock, positions out of
// range and warnings of the reader all have a rule.
//
// Times. A record's time of day is valid when hour <= 23, minute <= 59 and second <= 59
// (IsValidTimeOfDay); a record with an impossible one takes no part in any time rule, exactly as
// if it were not there: the elapsed time steps from the last valid time to the next.
// - StartTime: the time of day of the first record with a valid one.
// - StartDate: only when the log has a header with a valid date (HeaderDate). The local date of
//   that first valid time: the header's date, or the day after when the header's valid time of
//   day is more than twelve hours after it (the header was written just before midnight). With
//   no records, or none with a valid time, the header's date. nullopt if the day after leaves the
//   years 1 to 9999.
// - TimeZone: the header's (HeaderTimeZone).
// - DurationS: each step d between consecutive valid times of day (plus one day when d is less
//   than minus twelve hours: the flight passed midnight) counts when 0 <= d <= 60 seconds; a step
//   back or a jump forward of more than a minute (a pause in recording, a clock glitch) counts 0.
//   The sum of the counted steps; 0 when there is one record or no valid time.
//
// Positions (HasPosition). Home is the first record with a position. Distances are great-circle
// distances by the haversine formula on a sphere of radius kEarthRadiusM: MaxDistanceM is the
// largest distance of a positioned record from home, PathLengthM the sum of the distances
// between each positioned record and the positioned record before it; records without a position
// are passed over. No record with a position: home and both distances are nullopt.
//
// Altitude, metres: TakeoffAltitudeM is the home record's altitude (the first record's when no
// record has a position); MaxHeightM = MaxAltitudeM - TakeoffAltitudeM.
//
// Battery: StartVoltageV is the first record's; AvgCurrentA is the mean over all records.
// ConsumedMah sums (I[i-1] + I[i]) / 2 * dt / 3.6 over consecutive records (I in amperes, dt in
// seconds), with dt = DurationS / (Records - 1) when that is above 0 (the records evenly spread
// over the flight's duration), else the recording interval of half a second; 0 for one record.
// The sums are exact integers of tenths; the mean and the mAh are computed from them in extended
// precision and rounded to double at the end.
//
// No records: only File, Records, Version, StartDate and TimeZone have values.
//
// The elapsed time and the distances are measured in export/flightmeasures.h, which the flight's
// events (export/flightevents.h) share.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "export/flight.h"

struct TFlightSummary {
  std::string File;  // the log's name as the caller gave it, bytes unchanged
  int64_t Records = 0;
  int32_t Version = 0;
  std::optional<std::chrono::year_month_day> StartDate;  // local date
  std::optional<int32_t> StartTime;                      // local time of day, seconds since midnight
  std::optional<int> TimeZone;                           // whole hours east of UTC
  std::optional<int64_t> DurationS;
  std::optional<double> HomeLat;  // degrees
  std::optional<double> HomeLon;  // degrees
  std::optional<double> MaxDistanceM;
  std::optional<double> PathLengthM;
  std::optional<double> TakeoffAltitudeM;
  std::optional<double> MaxAltitudeM;
  std::optional<double> MaxHeightM;
  std::optional<double> MaxSpeed;  // the log's own unit, which the format does not name
  std::optional<double> StartVoltageV;
  std::optional<double> MinVoltageV;
  std::optional<double> MaxCurrentA;
  std::optional<double> AvgCurrentA;
  std::optional<double> ConsumedMah;
  std::optional<double> MinVideoVoltageV;
  std::optional<int> MinTemperatureC;
  std::optional<int> MaxTemperatureC;
};

// The summary of Flight's records and header. FileName is kept as given (the window shows the
// file name alone; the command line the name as typed).
TFlightSummary SummarizeFlight(const TFlight& Flight, const std::string& FileName);
