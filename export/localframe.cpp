/*
 * Projects micro-degree positions to metres east and north of a home record. The constructor fixes
 * the metres per micro-degree once, and ToMetres scales each record's offset from home.
 */
#include "export/localframe.h"

#include <cmath>
#include <numbers>

#include "export/flightmeasures.h"

TLocalFrame::TLocalFrame(const TFlyOSDRecord& Home)
    : FHomeLatitude(Home.Latitude), FHomeLongitude(Home.Longitude) {
  constexpr double kRadiansPerMicroDegree = std::numbers::pi / 180 / 1e6;
  FMetresNorth = kRadiansPerMicroDegree * kEarthRadiusM;
  // A micro-degree of longitude spans fewer metres the further home is from the equator: at 60°
  // latitude it is half a micro-degree of latitude.
  FMetresEast = FMetresNorth * std::cos(static_cast<double>(FHomeLatitude) * kRadiansPerMicroDegree);
}

void TLocalFrame::ToMetres(const TFlyOSDRecord& Record, double& East, double& North) const {
  int64_t longitudeStep = static_cast<int64_t>(Record.Longitude) - FHomeLongitude;
  // Wraps the step into [-180°, 180°): home at 179.9° and a record at -179.9° give -359.8°, which
  // becomes +0.2° east.
  if (longitudeStep >= 180'000'000) longitudeStep -= 360'000'000;
  if (longitudeStep < -180'000'000) longitudeStep += 360'000'000;
  North = static_cast<double>(static_cast<int64_t>(Record.Latitude) - FHomeLatitude) * FMetresNorth;
  East = static_cast<double>(longitudeStep) * FMetresEast;
}

void LocalMetres(const TFlyOSDRecord& Home, const TFlyOSDRecord& Record, double& East, double& North) {
  TLocalFrame(Home).ToMetres(Record, East, North);
}
