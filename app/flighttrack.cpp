/*
 * Turns the log's records into metres east and north of home, one slot per record, then indexes
 * the points for nearest-record lookups. Build clears first, converts each positioned record from
 * home on through a local frame centred on home, and keeps the box and the last positioned record.
 * The grid is built last, over the finished arrays.
 */
#include "app/flighttrack.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "export/flightposition.h"

// Build writes both coordinates of a record together, so a NaN east alone marks a gap.
bool TFlightTrack::HasPoint(size_t Index) const { return !std::isnan(FEast[Index]); }

void TFlightTrack::Clear() {
  FGrid.Clear();
  FEast.clear();
  FNorth.clear();
  FHome = FLast = -1;
  FHomeLatitude = FHomeLongitude = 0;
  FExtent = {};
}

void TFlightTrack::Build(const TFlyOSDArray& Records) {
  Clear();
  constexpr float kGap = std::numeric_limits<float>::quiet_NaN();
  FEast.assign(Records.size(), kGap);
  FNorth.assign(Records.size(), kGap);
  const auto home = std::find_if(Records.begin(), Records.end(),
                                 [](const TFlyOSDRecord& Record) { return HasPosition(Record); });
  // With no position anywhere the arrays stay all gaps, and home, last and the box keep the values
  // Clear gave them.
  if (home == Records.end()) return;
  FHome = home - Records.begin();
  FHomeLatitude = home->Latitude / 1e6;
  FHomeLongitude = home->Longitude / 1e6;
  TTrackExtent extent{std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                      std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
  const TLocalFrame frame(*home);
  for (size_t i = static_cast<size_t>(FHome); i < Records.size(); ++i) {
    if (!HasPosition(Records[i])) continue;
    double east, north;
    frame.ToMetres(Records[i], east, north);
    FEast[i] = static_cast<float>(east);
    FNorth[i] = static_cast<float>(north);
    extent.MinEast = std::min(extent.MinEast, static_cast<double>(FEast[i]));
    extent.MaxEast = std::max(extent.MaxEast, static_cast<double>(FEast[i]));
    extent.MinNorth = std::min(extent.MinNorth, static_cast<double>(FNorth[i]));
    extent.MaxNorth = std::max(extent.MaxNorth, static_cast<double>(FNorth[i]));
    FLast = static_cast<ptrdiff_t>(i);
  }
  FExtent = extent;
  // This comes last because the grid reads these two arrays through pointers.
  FGrid.Build(FEast, FNorth);
}
