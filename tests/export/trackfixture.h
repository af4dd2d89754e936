// Fixtures of the GPX and CSV tests: small decoded logs built in code, and the GPX document read
// back as the parts the tests look at.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "export/flight.h"
#include "flightlog/flylog.h"

// A flight named "f.r" holding Records.
TFlight MakeLog(std::vector<TFlyOSDRecord> Records, const TFlyLogHeader& Header, int32_t Version = 2);

// A version 2 header with this date, time of day and time zone (the software versions set).
TFlyLogHeader HeaderAt(int Year, int Month, int Day, int Hour, int Minute, int Second, int TimeZone);

// A record at this time of day, with a position near Zurich or, with Positioned false, latitude and
// longitude both 0 (what the device writes before it has a fix).
TFlyOSDRecord RecordAt(int Hour, int Minute, int Second, bool Positioned = true);

struct TGpxPoint {
  std::string Lat, Lon, Ele;
  std::string Time;  // empty when the point has no time element

  friend bool operator==(const TGpxPoint&, const TGpxPoint&) = default;
};

struct TGpxWaypoint {
  TGpxPoint Point;
  std::string Name, Type;

  friend bool operator==(const TGpxWaypoint&, const TGpxWaypoint&) = default;
};

// A GPX document as the tests look at it.
struct TGpxReading {
  std::string Problems;                          // the schema validator's messages; empty for a valid document
  std::string Name;                              // metadata name
  std::optional<std::string> Time;               // metadata time
  std::vector<TGpxWaypoint> Waypoints;
  int Tracks = 0;                                // number of trk elements
  std::string TrackName;                         // the first track's name
  std::vector<std::vector<TGpxPoint>> Segments;  // the first track's segments and their points
};

// Validates Document against the GPX 1.1 schema and reads it. A document that does not parse
// gives a reading with only Problems set.
TGpxReading ReadGpx(const std::string& Document);
