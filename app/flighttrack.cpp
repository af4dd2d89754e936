#include "app/flighttrack.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>

#include "export/flightposition.h"

void LocalMetres(const TFlyOSDRecord& Home, const TFlyOSDRecord& Record, double& East, double& North) {
  constexpr double kRadiansPerMicroDegree = std::numbers::pi / 180 / 1e6;
  const int64_t homeLatitude = Home.Latitude;
  int64_t longitudeStep = static_cast<int64_t>(Record.Longitude) - Home.Longitude;
  // The shorter way round across the 180th meridian.
  if (longitudeStep >= 180'000'000) longitudeStep -= 360'000'000;
  if (longitudeStep < -180'000'000) longitudeStep += 360'000'000;
  const double latitudeStep = static_cast<double>(static_cast<int64_t>(Record.Latitude) - homeLatitude);
  North = latitudeStep * kRadiansPerMicroDegree * kEarthRadiusMetres;
  East = static_cast<double>(longitudeStep) * kRadiansPerMicroDegree * kEarthRadiusMetres *
         std::cos(static_cast<double>(homeLatitude) * kRadiansPerMicroDegree);
}

bool TFlightTrack::HasPoint(size_t Index) const { return !std::isnan(FEast[Index]); }

void TFlightTrack::Clear() {
  FGrid.Clear();
  FEast.clear();
  FNorth.clear();
  FHome = FLast = -1;
  FExtent = {};
}

void TFlightTrack::Build(const TFlyOSDArray& Records) {
  Clear();
  constexpr float kGap = std::numeric_limits<float>::quiet_NaN();
  FEast.assign(Records.size(), kGap);
  FNorth.assign(Records.size(), kGap);
  const auto home = std::find_if(Records.begin(), Records.end(),
                                 [](const TFlyOSDRecord& Record) { return HasPosition(Record); });
  if (home == Records.end()) return;
  FHome = home - Records.begin();
  TTrackExtent extent{std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                      std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
  for (size_t i = static_cast<size_t>(FHome); i < Records.size(); ++i) {
    if (!HasPosition(Records[i])) continue;
    double east, north;
    LocalMetres(*home, Records[i], east, north);
    FEast[i] = static_cast<float>(east);
    FNorth[i] = static_cast<float>(north);
    extent.MinEast = std::min(extent.MinEast, static_cast<double>(FEast[i]));
    extent.MaxEast = std::max(extent.MaxEast, static_cast<double>(FEast[i]));
    extent.MinNorth = std::min(extent.MinNorth, static_cast<double>(FNorth[i]));
    extent.MaxNorth = std::max(extent.MaxNorth, static_cast<double>(FNorth[i]));
    FLast = static_cast<ptrdiff_t>(i);
  }
  FExtent = extent;
  FGrid.Build(FEast, FNorth);
}
