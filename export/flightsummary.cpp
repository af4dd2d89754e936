#include "export/flightsummary.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "export/flightposition.h"
#include "export/flighttime.h"
#include "flightlog/flydisplay.h"

namespace {

using namespace std::chrono;

constexpr int32_t kDaySeconds = 2 * kHalfDaySeconds;
constexpr int32_t kMaxCountedStepSeconds = 60;
constexpr double kRecordIntervalSeconds = 0.5;
constexpr double kRadiansPerMicroDegree = std::numbers::pi / 180e6;

// Elapsed time over the records' valid times of day.
class TFlightClock {
 public:
  void Add(const TFlyOSDRecord& Record) {
    const std::optional<int32_t> seconds = SecondsOfDay(Record);
    if (!seconds) return;
    if (!FFirst) {
      FFirst = seconds;
    } else {
      int32_t step = *seconds - FLast;
      if (step < -kHalfDaySeconds) step += kDaySeconds;
      if (step >= 0 && step <= kMaxCountedStepSeconds) FDuration += step;
    }
    FLast = *seconds;
  }

  std::optional<int32_t> FirstTime() const { return FFirst; }
  int64_t Duration() const { return FDuration; }

 private:
  std::optional<int32_t> FFirst;
  int32_t FLast = 0;
  int64_t FDuration = 0;
};

// The local date of the first valid time of day (see the header).
std::optional<year_month_day> StartDate(const TFlyLogHeader& Header, int32_t Version, std::optional<int32_t> FirstTime) {
  const std::optional<year_month_day> date = HeaderDate(Header, Version);
  const std::optional<int32_t> headerTime = HeaderSecondsOfDay(Header);
  if (!date || !FirstTime || !headerTime || *headerTime - *FirstTime <= kHalfDaySeconds) return date;
  const year_month_day next{sys_days(*date) + days(1)};
  if (next.year() > year(9999)) return std::nullopt;
  return next;
}

// Haversine distances of a track: from its first point (home) and along it. Positions are whole
// micro-degrees, so differences are taken exactly in integers before they become radians.
//
// Where the time goes: the trigonometry of the points is most of a summary's cost (bench_summary:
// 36 ms of CPU for 1,000,000 generated records, 16 ms of it without positions). A point costs one
// cosine (its latitude's, kept for the next point), two sines of half differences per distance,
// and one square root and arcsine for the path step; the distance from home needs no arcsine per
// point, because the distance grows with the haversine term, so only the largest term is kept and
// turned into metres once. The plain way, with both cosines and an arcsine for every distance,
// takes 52 ms for the distances alone. A point where the position did not change costs nothing.
class TTrackMeter {
 public:
  bool HasHome() const { return FHasHome; }

  void Add(int32_t Latitude, int32_t Longitude) {
    if (FHasHome && Latitude == FLast.Latitude && Longitude == FLast.Longitude) return;
    const TPoint point{Latitude, Longitude, std::cos(Latitude * kRadiansPerMicroDegree)};
    if (!FHasHome) {
      FHasHome = true;
      FHome = FLast = point;
      return;
    }
    FMaxFromHome = std::max(FMaxFromHome, Haversine(FHome, point));
    FPathAngle += std::asin(std::sqrt(Haversine(FLast, point)));
    FLast = point;
  }

  double MaxDistance() const { return 2 * kSummaryEarthRadiusM * std::asin(std::sqrt(FMaxFromHome)); }
  double PathLength() const { return 2 * kSummaryEarthRadiusM * FPathAngle; }

 private:
  struct TPoint {
    int32_t Latitude;  // micro-degrees
    int32_t Longitude;
    double CosLatitude;
  };

  static double HalfAngleSine(int64_t MicroDegrees) { return std::sin(static_cast<double>(MicroDegrees) * (kRadiansPerMicroDegree / 2)); }

  // sin^2(dlat / 2) + cos(lat1) cos(lat2) sin^2(dlon / 2), kept within [0, 1] against rounding.
  static double Haversine(const TPoint& A, const TPoint& B) {
    const double latitude = HalfAngleSine(int64_t{B.Latitude} - A.Latitude);
    const double longitude = HalfAngleSine(int64_t{B.Longitude} - A.Longitude);
    const double term = latitude * latitude + A.CosLatitude * B.CosLatitude * longitude * longitude;
    return std::clamp(term, 0.0, 1.0);
  }

  bool FHasHome = false;
  TPoint FHome{};
  TPoint FLast{};
  double FMaxFromHome = 0;  // the largest haversine term from home
  double FPathAngle = 0;    // the sum of the steps' half central angles, radians
};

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
  TTrackMeter track;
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
      if (!track.HasHome()) {
        summary.HomeLat = ShownLatitude(record);
        summary.HomeLon = ShownLongitude(record);
        takeoffAltitude = altitude;
      }
      track.Add(record.Latitude, record.Longitude);
    }
    currentSum += current;
    currentPairSum += previousCurrent + current;
    previousCurrent = current;
    const int temperature = ShownTemperature(record);
    minTemperature = std::min(minTemperature, temperature);
    maxTemperature = std::max(maxTemperature, temperature);
  }
  currentPairSum -= 2 * int64_t{first.SYSBatCur};  // the loop paired the first record with itself

  summary.StartDate = StartDate(Flight.Header, Flight.Version, clock.FirstTime());
  summary.StartTime = clock.FirstTime();
  summary.DurationS = clock.Duration();
  if (track.HasHome()) {
    summary.MaxDistanceM = track.MaxDistance();
    summary.PathLengthM = track.PathLength();
  }
  summary.TakeoffAltitudeM = Tenths(takeoffAltitude);
  summary.MaxAltitudeM = Tenths(maxAltitude);
  summary.MaxHeightM = Tenths(int64_t{maxAltitude} - takeoffAltitude);
  summary.MaxSpeed = Tenths(maxSpeed);
  summary.StartVoltageV = Tenths(first.SYSBatVol);
  summary.MinVoltageV = Tenths(minVoltage);
  summary.MaxCurrentA = Tenths(maxCurrent);
  summary.AvgCurrentA = ShownQuotient(currentSum, kTenthsDivisor * summary.Records);
  summary.MinVideoVoltageV = Tenths(minVideoVoltage);
  summary.MinTemperatureC = minTemperature;
  summary.MaxTemperatureC = maxTemperature;

  // mAh = sum (I[i-1] + I[i]) / 2 * dt / 3.6 with I = tenths / 10: the pair sum * dt / 72.
  const int64_t steps = summary.Records - 1;
  const long double dt = steps > 0 && *summary.DurationS > 0
                             ? static_cast<long double>(*summary.DurationS) / static_cast<long double>(steps)
                             : static_cast<long double>(kRecordIntervalSeconds);
  summary.ConsumedMah = static_cast<double>(static_cast<long double>(currentPairSum) * dt / 72.0L);
  return summary;
}
