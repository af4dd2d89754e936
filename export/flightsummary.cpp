/*
 * Builds a flight's summary in one pass over its records. Each record feeds a TFlightClock for the
 * time rules and, when it has a position, a TTrackMeter for home and distances, while running
 * extremes and current sums stay in stored integers. After the loop the extremes become shown
 * values and the consumed charge is derived from the pair sum of currents. An empty log returns
 * early with only the header's date and time zone filled in.
 */
#include "export/flightsummary.h"

#include <algorithm>

#include "export/flightmeasures.h"
#include "export/flightposition.h"
#include "export/flighttime.h"
#include "flightlog/flydisplay.h"

namespace {

using namespace std::chrono;

constexpr double kRecordIntervalSeconds = 0.5;

// The local date of the first valid time of day (see the header).
std::optional<year_month_day> StartDate(const TFlyLogHeader& Header, int32_t Version, std::optional<int32_t> FirstTime) {
  const std::optional<year_month_day> date = HeaderDate(Header, Version);
  const std::optional<int32_t> headerTime = HeaderSecondsOfDay(Header);
  // The header's date stands unless the header's time is more than twelve hours after the first
  // valid record time: header 23:50:00 (85800) and first record 00:05:00 (300) give 85500 > 43200,
  // so the day after.
  if (!date || !FirstTime || !headerTime || *headerTime - *FirstTime <= kHalfDaySeconds) return date;
  const year_month_day next{sys_days(*date) + days(1)};
  // The day after 9999-12-31 falls outside the allowed years, so there is no date.
  if (next.year() > year(9999)) return std::nullopt;
  return next;
}

// Stored tenths to the shown value, e.g. 1234 gives 123.4.
double Tenths(int64_t Raw) { return ShownQuotient(Raw, kTenthsDivisor); }

}  // namespace

TFlightSummary SummarizeFlight(const TFlight& Flight, const std::string& FileName) {
  const TFlyOSDArray& records = Flight.Records;
  TFlightSummary summary;
  summary.File = FileName;
  summary.Records = static_cast<int64_t>(records.size());
  summary.Version = Flight.Version;
  summary.TimeZone = HeaderTimeZone(Flight.Header, Flight.Version);
  if (records.empty()) {
    summary.StartDate = HeaderDate(Flight.Header, Flight.Version);
    return summary;
  }

  const TFlyOSDRecord& first = records.front();
  TFlightClock clock;
  TTrackMeter track(TTrackMeter::TPath::Measured);
  // Starts at the first record's altitude so that a log without any position still has a takeoff
  // altitude; the home record's altitude replaces it in the loop.
  int32_t takeoffAltitude = first.MSL_Altitude;
  int32_t maxAltitude = first.MSL_Altitude;
  uint16_t maxSpeed = first.Speed;
  uint16_t minVoltage = first.SYSBatVol;
  uint16_t minVideoVoltage = first.SYSBatVideo;
  uint16_t maxCurrent = first.SYSBatCur;
  int minTemperature = ShownTemperature(first);
  int maxTemperature = minTemperature;
  int64_t currentSum = 0;      // tenths of an ampere
  int64_t currentPairSum = 0;  // I[i-1] + I[i] over consecutive records, tenths
  uint16_t previousCurrent = first.SYSBatCur;

  for (const TFlyOSDRecord& record : records) {
    clock.Add(record);
    // The fields are packed: read into values before std::min/std::max take references.
    const int32_t altitude = record.MSL_Altitude;
    const uint16_t speed = record.Speed, voltage = record.SYSBatVol, videoVoltage = record.SYSBatVideo;
    const uint16_t current = record.SYSBatCur;
    maxAltitude = std::max(maxAltitude, altitude);
    maxSpeed = std::max(maxSpeed, speed);
    minVoltage = std::min(minVoltage, voltage);
    minVideoVoltage = std::min(minVideoVoltage, videoVoltage);
    maxCurrent = std::max(maxCurrent, current);
    if (HasPosition(record)) {
      // Only the first positioned record sets home, because HasHome turns true after its Add.
      if (!track.HasHome()) {
        summary.HomeLat = ShownLatitude(record);
        summary.HomeLon = ShownLongitude(record);
        takeoffAltitude = altitude;
      }
      track.Add(record.Latitude, record.Longitude);
    }
    currentSum += current;
    // previousCurrent starts as the first record's current, so the first pass adds it twice, which
    // the subtraction after the loop removes: currents 10, 12, 14 give 20 + 22 + 26 = 68, minus 20
    // = 48 = (10 + 12) + (12 + 14).
    currentPairSum += previousCurrent + current;
    previousCurrent = current;
    const int temperature = ShownTemperature(record);
    minTemperature = std::min(minTemperature, temperature);
    maxTemperature = std::max(maxTemperature, temperature);
  }
  currentPairSum -= 2 * int64_t{first.SYSBatCur};  // the loop paired the first record with itself

  summary.StartDate = StartDate(Flight.Header, Flight.Version, clock.FirstTime());
  summary.StartTime = clock.FirstTime();
  summary.DurationS = clock.Elapsed();
  if (track.HasHome()) {
    summary.MaxDistanceM = track.MaxDistance();
    summary.PathLengthM = track.PathLength();
  }
  summary.TakeoffAltitudeM = Tenths(takeoffAltitude);
  summary.MaxAltitudeM = Tenths(maxAltitude);
  // Widened to 64 bits so that the difference of two 32-bit altitudes cannot overflow.
  summary.MaxHeightM = Tenths(int64_t{maxAltitude} - takeoffAltitude);
  summary.MaxSpeed = Tenths(maxSpeed);
  summary.StartVoltageV = Tenths(first.SYSBatVol);
  summary.MinVoltageV = Tenths(minVoltage);
  summary.MaxCurrentA = Tenths(maxCurrent);
  // Records is above 0 here, since an empty log returned early.
  summary.AvgCurrentA = ShownQuotient(currentSum, kTenthsDivisor * summary.Records);
  summary.MinVideoVoltageV = Tenths(minVideoVoltage);
  summary.MinTemperatureC = minTemperature;
  summary.MaxTemperatureC = maxTemperature;

  // mAh = sum (I[i-1] + I[i]) / 2 * dt / 3.6 with I = tenths / 10: the pair sum * dt / 72.
  const int64_t steps = summary.Records - 1;
  // dt spreads the duration evenly over the steps, e.g. 101 records over 50 s give 0.5 s; with one
  // record the pair sum is 0, so the fallback interval does not matter.
  const long double dt = steps > 0 && *summary.DurationS > 0
                             ? static_cast<long double>(*summary.DurationS) / static_cast<long double>(steps)
                             : static_cast<long double>(kRecordIntervalSeconds);
  // The pair sum is in tenths, so mAh = sum / 10 / 2 * dt / 3.6 = sum * dt / 72: a pair sum of 48
  // with dt 0.5 gives 0.333 mAh.
  summary.ConsumedMah = static_cast<double>(static_cast<long double>(currentPairSum) * dt / 72.0L);
  return summary;
}
