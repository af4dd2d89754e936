// The flight's track in a local frame: metres east and north of home, the first record with a
// position. Records without a position stay in the track as gaps, so that record i of the log
// is point i of the track.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "app/nearestpointgrid.h"
#include "export/flightmeasures.h"
#include "export/localframe.h"
#include "flightlog/flylog.h"

// The mean Earth radius of the flight's distances.
inline constexpr double kEarthRadiusMetres = kEarthRadiusM;

struct TTrackExtent {
  double MinEast = 0;
  double MaxEast = 0;
  double MinNorth = 0;
  double MaxNorth = 0;
};

class TFlightTrack {
 public:
  TFlightTrack() = default;
  TFlightTrack(const TFlightTrack&) = delete;  // the grid points into the coordinates
  TFlightTrack& operator=(const TFlightTrack&) = delete;

  // Replaces the track with the records' (positions as HasPosition says).
  void Build(const TFlyOSDArray& Records);
  void Clear();

  size_t Count() const { return FEast.size(); }  // records, with or without a position
  bool HasPoint(size_t Index) const;
  double East(size_t Index) const { return FEast[Index]; }
  double North(size_t Index) const { return FNorth[Index]; }
  // Home (the first record with a position) and the last record with a position; -1 when no
  // record has one.
  ptrdiff_t Home() const { return FHome; }
  ptrdiff_t Last() const { return FLast; }
  // Home's position in degrees (0 without points): where the local frame touches the Earth.
  double HomeLatitude() const { return FHomeLatitude; }
  double HomeLongitude() const { return FHomeLongitude; }
  // The box around every point (all zero without points).
  const TTrackExtent& Extent() const { return FExtent; }

  // The record whose point is nearest to (East, North) metres, the earliest of equally near ones;
  // -1 without points.
  ptrdiff_t Nearest(double East, double North) const { return FGrid.Nearest(East, North); }

 private:
  // Single precision is centimetres at a hundred kilometres from home and halves the memory.
  std::vector<float> FEast;
  std::vector<float> FNorth;  // NaN in both for a record without a position
  ptrdiff_t FHome = -1;
  ptrdiff_t FLast = -1;
  double FHomeLatitude = 0;
  double FHomeLongitude = 0;
  TTrackExtent FExtent;
  TNearestPointGrid FGrid;
};
