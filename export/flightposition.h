// Where a record was: whether it carries a position at all.
#pragma once

#include <cstdint>

#include "flightlog/flylog.h"

// A record has a position when latitude and longitude are not both 0 (what the device writes
// before it has a fix), the latitude lies in [-90, 90] degrees and the longitude in [-180, 180).
constexpr bool HasPosition(const TFlyOSDRecord& Record) {
  const int32_t latitude = Record.Latitude;
  const int32_t longitude = Record.Longitude;
  return (latitude != 0 || longitude != 0) && latitude >= -90'000'000 && latitude <= 90'000'000 &&
         longitude >= -180'000'000 && longitude < 180'000'000;
}
