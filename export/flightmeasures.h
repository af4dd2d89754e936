// The measures that the summary of a flight (export/flightsummary.h) and its events
// (export/flightevents.h) both take over the records, in one place so that both give the same
// values: the elapsed time over the records' times of day and the distances of the track.
// Header-only: both callers run them once per record, and the loops must be able to inline them.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <optional>

#include "export/flighttime.h"
#include "flightlog/flylog.h"

// The mean radius of the Earth (IUGG), metres.
inline constexpr double kEarthRadiusM = 6371008.8;

// Elapsed time over the records' valid times of day. Each step d between consecutive valid times
// (plus one day when d is less than minus twelve hours: the flight passed midnight) counts when
// 0 <= d <= 60 seconds; a step back or a jump forward of more than a minute counts 0. A record
// with an impossible time of day takes no part.
class TFlightClock {
 public:
  // Adds the next record; returns its time of day in seconds since midnight, nullopt when it is
  // impossible.
  std::optional<int32_t> Add(const TFlyOSDRecord& Record) {
    const std::optional<int32_t> seconds = SecondsOfDay(Record);
    if (!seconds) return seconds;
    if (!FFirst) {
      FFirst = seconds;
    } else {
      int32_t step = *seconds - FLast;
      if (step < -kHalfDaySeconds) step += kDaySeconds;
      if (step >= 0 && step <= kMaxCountedStepSeconds) FElapsed += step;
    }
    FLast = *seconds;
    return seconds;
  }

  // The first valid time of day; nullopt while there is none.
  std::optional<int32_t> FirstTime() const { return FFirst; }
  // The counted seconds up to the last record added: the elapsed time at that record, and the
  // duration of the flight once every record is added.
  int64_t Elapsed() const { return FElapsed; }

 private:
  static constexpr int32_t kDaySeconds = 2 * kHalfDaySeconds;
  static constexpr int32_t kMaxCountedStepSeconds = 60;

  std::optional<int32_t> FFirst;
  int32_t FLast = 0;
  int64_t FElapsed = 0;
};

// Haversine distances of a track on a sphere of radius kEarthRadiusM: of each point from the
// first (home), and along the track. Positions are whole micro-degrees, so differences are taken
// exactly in integers before they become radians.
//
// Where the time goes: the trigonometry of the points is most of a summary's cost (bench_summary).
// A point costs one cosine (its latitude's, kept for the next point), two sines of half
// differences per distance, and one square root and arcsine for the path step; the distance from
// home needs no arcsine per point, because the distance grows with the haversine term, so only
// the largest term is kept and turned into metres once. A point where the position did not change
// costs nothing.
class TTrackMeter {
 public:
  // Whether PathLength is measured: it costs an arcsine per point, which a caller that needs only
  // the distance from home leaves out.
  enum class TPath { Measured, Skipped };

  explicit TTrackMeter(TPath Path) : FMeasurePath(Path == TPath::Measured) {}

  bool HasHome() const { return FHasHome; }

  // Adds the next point. Returns true when it lies farther from home than every point before it
  // (never for home itself, nor for a point as far as an earlier one).
  bool Add(int32_t Latitude, int32_t Longitude) {
    if (FHasHome && Latitude == FLast.Latitude && Longitude == FLast.Longitude) return false;
    const TPoint point{Latitude, Longitude, std::cos(Latitude * kRadiansPerMicroDegree)};
    if (!FHasHome) {
      FHasHome = true;
      FHome = FLast = point;
      return false;
    }
    if (FMeasurePath) FPathAngle += std::asin(std::sqrt(Haversine(FLast, point)));
    FLast = point;
    const double fromHome = Haversine(FHome, point);
    if (!(fromHome > FMaxFromHome)) return false;
    FMaxFromHome = fromHome;
    return true;
  }

  // The largest distance of a point from home, metres; 0 without points.
  double MaxDistance() const { return 2 * kEarthRadiusM * std::asin(std::sqrt(FMaxFromHome)); }
  // The length of the track, metres; 0 when the path is skipped.
  double PathLength() const { return 2 * kEarthRadiusM * FPathAngle; }

 private:
  static constexpr double kRadiansPerMicroDegree = std::numbers::pi / 180e6;

  struct TPoint {
    int32_t Latitude;  // micro-degrees
    int32_t Longitude;
    double CosLatitude;
  };

  static double HalfAngleSine(int64_t MicroDegrees) {
    return std::sin(static_cast<double>(MicroDegrees) * (kRadiansPerMicroDegree / 2));
  }

  // sin^2(dlat / 2) + cos(lat1) cos(lat2) sin^2(dlon / 2), kept within [0, 1] against rounding.
  static double Haversine(const TPoint& A, const TPoint& B) {
    const double latitude = HalfAngleSine(int64_t{B.Latitude} - A.Latitude);
    const double longitude = HalfAngleSine(int64_t{B.Longitude} - A.Longitude);
    const double term = latitude * latitude + A.CosLatitude * B.CosLatitude * longitude * longitude;
    return std::clamp(term, 0.0, 1.0);
  }

  bool FMeasurePath;
  bool FHasHome = false;
  TPoint FHome{};
  TPoint FLast{};
  double FMaxFromHome = 0;  // the largest haversine term from home
  double FPathAngle = 0;    // the sum of the steps' half central angles, radians
};
