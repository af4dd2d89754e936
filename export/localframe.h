// Metres east and north of a home position: the frame in which the path pane and the flight page
// draw a flight seen from above.
#pragma once

#include <cstdint>

#include "flightlog/flylog.h"

// Metres east and north of a home position, on the plane that touches the Earth there: exact
// enough for the few kilometres of a flight, and straight lines stay straight.
class TLocalFrame {
 public:
  explicit TLocalFrame(const TFlyOSDRecord& Home);
  // Record must have a position; the longitude goes the short way round the 180th meridian.
  void ToMetres(const TFlyOSDRecord& Record, double& East, double& North) const;

 private:
  int64_t FHomeLatitude;   // micro-degrees
  int64_t FHomeLongitude;
  double FMetresNorth;     // per micro-degree of latitude
  double FMetresEast;      // per micro-degree of longitude at home's latitude
};

// One record's metres from Home (both with a position).
void LocalMetres(const TFlyOSDRecord& Home, const TFlyOSDRecord& Record, double& East, double& North);
