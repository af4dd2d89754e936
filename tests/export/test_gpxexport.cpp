// The GPX track of a log: its exact layout, the segments around records without a position, the
// coordinates in plain decimal notation, the names taken from the log's file name, a long
// generated flight whose times increase by half a second a point, and the waypoints of the
// flight's events. Every document written is
// validated against the GPX 1.1 schema.
#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "base/version.h"
#include "export/eventtext.h"
#include "export/flightevents.h"
#include "export/flightposition.h"
#include "export/gpxexport.h"
#include "tests/export/exportfixture.h"
#include "tests/export/trackfixture.h"
#include "tools/flightgen.h"

namespace {

// Saves the GPX of Log under LogName and reads it back; the document must be valid.
TGpxReading SaveAndRead(TFlight Log, const std::string& LogName = "flight.r") {
  TTempDir dir;
  Log.Name = LogName;
  SaveFlightGpx((dir / "f.gpx").string(), Log);
  TGpxReading reading = ReadGpx(ReadBytes(dir / "f.gpx"));
  EXPECT_EQ(reading.Problems, "") << LogName;
  return reading;
}

// Milliseconds since 1970 of a GPX time "YYYY-MM-DDTHH:MM:SS[.mmm]Z"; nullopt for another form.
std::optional<int64_t> GpxMilliseconds(const std::string& Time) {
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, ms = 0, used = 0;
  if (std::sscanf(Time.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%n", &y, &mo, &d, &h, &mi, &s, &used) != 6) return std::nullopt;
  std::string rest = Time.substr(static_cast<size_t>(used));
  if (rest.size() == 5 && rest[0] == '.' && std::sscanf(rest.c_str(), ".%3d", &ms) == 1) rest = rest.substr(4);
  if (rest != "Z") return std::nullopt;
  using namespace std::chrono;
  const sys_days day{year(y) / month(static_cast<unsigned>(mo)) / static_cast<unsigned>(d)};
  return (day.time_since_epoch() + hours(h) + minutes(mi) + seconds(s)) / milliseconds(1) + ms;
}

// A waypoint at the southern point of DocumentByteForByte.
std::string SouthWaypoint(const std::string& Name, const std::string& Type) {
  return " <wpt lat=\"-33.8688\" lon=\"151.2093\">\r\n"
         "  <ele>-0.5</ele>\r\n"
         "  <time>2024-06-15T08:30:01.500Z</time>\r\n"
         "  <name>" + Name + "</name>\r\n"
         "  <type>" + Type + "</type>\r\n"
         " </wpt>\r\n";
}

// A log of one positioned record, for the tests of the names.
TFlight OnePoint() { return MakeLog({RecordAt(10, 30, 0)}, HeaderAt(2024, 6, 15, 10, 30, 0, 2)); }

}  // namespace

// The events of the flight: the highest point at the first record; the position lost, and the
// highest current, at the second, which has no position and so no waypoint; the mode change, the
// position regained and three extremes at the third.
TEST(GpxExport, DocumentByteForByte) {
  TFlyOSDRecord first = RecordAt(10, 30, 0);
  first.FlyMode = 2;
  first.SYSBatVol = 120;
  first.SYSBatCur = 10;
  first.Speed = 50;
  TFlyOSDRecord lost = RecordAt(10, 30, 1, false);
  lost.FlyMode = 2;
  lost.SYSBatVol = 118;
  lost.SYSBatCur = 300;
  TFlyOSDRecord south = RecordAt(10, 30, 1);  // the second record of its clock second
  south.Latitude = -33868800;
  south.Longitude = 151209300;
  south.MSL_Altitude = -5;
  south.FlyMode = 3;
  south.SYSBatVol = 115;
  south.SYSBatCur = 20;
  south.Speed = 80;
  TFlight log = MakeLog({first, lost, south}, HeaderAt(2024, 6, 15, 10, 30, 0, 2));
  log.Name = "flights/Flight 1.r";
  TTempDir dir;
  SaveFlightGpx((dir / "f.gpx").string(), log);
  const std::string expected =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
      "<gpx version=\"1.1\" creator=\"Ventorel " + std::string(kVentorelVersion) +
      "\" xmlns=\"http://www.topografix.com/GPX/1/1\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
      "xsi:schemaLocation=\"http://www.topografix.com/GPX/1/1 http://www.topografix.com/GPX/1/1/gpx.xsd\">\r\n"
      " <metadata>\r\n"
      "  <name>Flight 1.r</name>\r\n"
      "  <time>2024-06-15T08:30:00Z</time>\r\n"
      " </metadata>\r\n"
      " <wpt lat=\"47.397742\" lon=\"8.545594\">\r\n"
      "  <ele>430</ele>\r\n"
      "  <time>2024-06-15T08:30:00Z</time>\r\n"
      "  <name>Max altitude: 430.0 m</name>\r\n"
      "  <type>max_altitude</type>\r\n"
      " </wpt>\r\n"
      + SouthWaypoint("Flight mode 2 -&gt; 3", "mode") + SouthWaypoint("Position regained", "position_regained") +
      SouthWaypoint("Max speed: 8.0", "max_speed") + SouthWaypoint("Min voltage: 11.5 V", "min_voltage") +
      SouthWaypoint("Max distance from home: 16567.02 km", "max_distance") +
      " <trk>\r\n"
      "  <name>Flight 1</name>\r\n"
      "  <trkseg>\r\n"
      "   <trkpt lat=\"47.397742\" lon=\"8.545594\"><ele>430</ele><time>2024-06-15T08:30:00Z</time></trkpt>\r\n"
      "  </trkseg>\r\n"
      "  <trkseg>\r\n"
      "   <trkpt lat=\"-33.8688\" lon=\"151.2093\"><ele>-0.5</ele><time>2024-06-15T08:30:01.500Z</time></trkpt>\r\n"
      "  </trkseg>\r\n"
      " </trk>\r\n"
      "</gpx>\r\n";
  const std::string document = ReadBytes(dir / "f.gpx");
  EXPECT_EQ(document, expected);
  EXPECT_EQ(ReadGpx(document).Problems, "");
}

// Each letter is a record: P has a position, 0 has none. Record i is i + 1 metres high, so that the
// points show which records they are.
TEST(GpxExport, OneSegmentPerRunOfRecordsWithAPosition) {
  struct TCase {
    const char* Name;
    std::string Records;
    std::vector<std::vector<int>> Segments;
  } cases[] = {
      {"a gap in the middle", "PP0PP", {{0, 1}, {3, 4}}},
      {"positions only at the ends", "P000P", {{0}, {4}}},
      {"one positioned record between others", "00P00", {{2}}},
      {"a single positioned record", "P", {{0}}},
      {"every record", "PPPP", {{0, 1, 2, 3}}},
      {"no record has a position", "000", {}},
      {"no record at all", "", {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    std::vector<TFlyOSDRecord> records;
    for (size_t i = 0; i < c.Records.size(); ++i) {
      TFlyOSDRecord record = RecordAt(10, 30, static_cast<int>(i), c.Records[i] == 'P');
      record.MSL_Altitude = 10 * (static_cast<int32_t>(i) + 1);
      records.push_back(record);
    }
    const TGpxReading gpx = SaveAndRead(MakeLog(records, HeaderAt(2024, 6, 15, 10, 30, 0, 2)));
    EXPECT_EQ(gpx.Tracks, c.Segments.empty() ? 0 : 1) << "a track only when something has a position";
    std::vector<std::vector<int>> segments;
    for (const std::vector<TGpxPoint>& segment : gpx.Segments) {
      std::vector<int>& indexes = segments.emplace_back();
      for (const TGpxPoint& point : segment) indexes.push_back(std::stoi(point.Ele) - 1);
    }
    EXPECT_EQ(segments, c.Segments);
  }
}

TEST(GpxExport, CoordinatesAndAltitudesAreExactPlainDecimals) {
  struct TCase {
    int32_t Latitude, Longitude, Altitude;
    const char* Lat;  // nullptr: the record has no position and gives no point
    const char* Lon;
    const char* Ele;
  } cases[] = {
      {1, 8545594, 0, "0.000001", "8.545594", "0"},
      {-1, 8545594, 5, "-0.000001", "8.545594", "0.5"},
      {50, -50, -5, "0.00005", "-0.00005", "-0.5"},
      {0, 1, 10, "0", "0.000001", "1"},
      {1, 0, -10, "0.000001", "0", "-1"},
      {-33868800, 151209300, 585, "-33.8688", "151.2093", "58.5"},
      {90000000, -180000000, -12345, "90", "-180", "-1234.5"},
      {-90000000, 179999999, 88888, "-90", "179.999999", "8888.8"},
      {10000000, 100000, INT32_MAX, "10", "0.1", "214748364.7"},
      {-10000000, -100000, INT32_MIN, "-10", "-0.1", "-214748364.8"},
      {0, 0, 100, nullptr, nullptr, nullptr},
      {90000001, 8545594, 100, nullptr, nullptr, nullptr},
      {-90000001, 8545594, 100, nullptr, nullptr, nullptr},
      {47397742, 180000000, 100, nullptr, nullptr, nullptr},
      {47397742, -180000001, 100, nullptr, nullptr, nullptr},
      {INT32_MIN, INT32_MAX, 100, nullptr, nullptr, nullptr},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.Latitude) + ", " + std::to_string(c.Longitude) + ", " + std::to_string(c.Altitude));
    TFlyOSDRecord record = RecordAt(10, 30, 0);
    record.Latitude = c.Latitude;
    record.Longitude = c.Longitude;
    record.MSL_Altitude = c.Altitude;
    const TGpxReading gpx = SaveAndRead(MakeLog({record}, HeaderAt(2024, 6, 15, 10, 30, 0, 2)));
    if (!c.Lat) {
      EXPECT_EQ(gpx.Tracks, 0);
      continue;
    }
    ASSERT_EQ(gpx.Segments.size(), 1u);
    ASSERT_EQ(gpx.Segments[0].size(), 1u);
    const TGpxPoint& point = gpx.Segments[0][0];
    EXPECT_EQ(point.Lat, c.Lat);
    EXPECT_EQ(point.Lon, c.Lon);
    EXPECT_EQ(point.Ele, c.Ele);
  }
}

TEST(GpxExport, NamesComeFromTheLogsFileName) {
  const std::string replacement = "\xEF\xBF\xBD";  // U+FFFD
  struct TCase {
    std::string LogName;
    std::string Name;       // metadata
    std::string TrackName;  // trk
  } cases[] = {
      {"Flight 1.r", "Flight 1.r", "Flight 1"},
      {"logs/2024/Flight.r", "Flight.r", "Flight"},
      {"/media/card/FLIGHT.R", "FLIGHT.R", "FLIGHT"},
      {"logs.r/flight", "flight", "flight"},
      {"flight.rr", "flight.rr", "flight.rr"},
      {"flight.r.bak", "flight.r.bak", "flight.r.bak"},
      {".r", ".r", ".r"},
      {"Flüge/Säntis.r", "Säntis.r", "Säntis"},
      {"a&b <c> \"d\" 'e' ]]>.r", "a&b <c> \"d\" 'e' ]]>.r", "a&b <c> \"d\" 'e' ]]>"},
      {"&amp;.r", "&amp;.r", "&amp;"},
      {"caf\xE9.r", "caf" + replacement + ".r", "caf" + replacement},
      {"bell\x07.R", "bell" + replacement + ".R", "bell" + replacement},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.LogName);
    const TGpxReading gpx = SaveAndRead(OnePoint(), c.LogName);
    EXPECT_EQ(gpx.Name, c.Name);
    EXPECT_EQ(gpx.TrackName, c.TrackName);
  }
}

// Thousands of points cross the writer's buffer many times over: every positioned record of a
// generated flight is there, in order, with its coordinates.
TEST(GpxExport, LongGeneratedFlightKeepsEveryPoint) {
  TFlightGenOptions options;
  options.Records = 5000;
  const std::vector<TFlyOSDRecord> records = GenerateFlightRecords(options);
  const TGpxReading gpx = SaveAndRead(MakeLog(records, GenerateFlightHeader(options)));
  std::vector<TGpxPoint> points;
  for (const std::vector<TGpxPoint>& segment : gpx.Segments)
    points.insert(points.end(), segment.begin(), segment.end());
  ASSERT_EQ(points.size(), records.size());
  for (size_t i = 0; i < records.size(); i += 997) {
    SCOPED_TRACE(i);
    EXPECT_DOUBLE_EQ(std::stod(points[i].Lat), records[i].Latitude / 1e6);
    EXPECT_DOUBLE_EQ(std::stod(points[i].Lon), records[i].Longitude / 1e6);
    EXPECT_DOUBLE_EQ(std::stod(points[i].Ele), records[i].MSL_Altitude / 10.0);
  }
  // Two records a second: every point is half a second after the one before it.
  for (size_t i = 1; i < points.size(); ++i) {
    const std::optional<int64_t> before = GpxMilliseconds(points[i - 1].Time), time = GpxMilliseconds(points[i].Time);
    ASSERT_TRUE(before && time) << "point " << i << ": " << points[i].Time;
    ASSERT_EQ(*time - *before, 500) << "point " << i << ": " << points[i - 1].Time << ", " << points[i].Time;
  }
  EXPECT_EQ(gpx.Time, points.front().Time);
}

// Each event with a position is a waypoint on its record's track point (the same coordinates,
// altitude and time, also where the time has milliseconds), in record order; an event without a
// position has none. A generated flight with its position lost for a while, the flight mode changed
// on a positioned record, inside the gap and back again, and the state changed on the track.
TEST(GpxExport, WaypointsLieOnTheTrackPointsOfTheirEvents) {
  constexpr size_t kGapStart = 100, kGapEnd = 120;
  TFlightGenOptions options;
  options.Records = 600;
  std::vector<TFlyOSDRecord> records = GenerateFlightRecords(options);
  for (size_t i = kGapStart; i < kGapEnd; ++i) records[i].Latitude = records[i].Longitude = 0;
  for (size_t i = 0; i < records.size(); ++i) {
    records[i].FlyMode = i < 51 ? 1 : i < 110 ? 2 : i < 201 ? 3 : 1;
    records[i].State = i < 300 ? 1 : 3;
  }
  struct TCase {
    const char* Name;
    int32_t Version;  // 1: no date, no times
  } cases[] = {{"a dated log", 2}, {"a log without a date", 1}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const TGpxReading gpx = SaveAndRead(MakeLog(records, GenerateFlightHeader(options), c.Version));
    // The track point of each positioned record.
    std::vector<TGpxPoint> pointOf(records.size());
    size_t next = 0;
    for (const std::vector<TGpxPoint>& segment : gpx.Segments)
      for (const TGpxPoint& point : segment) {
        while (!HasPosition(records[next])) ++next;
        pointOf[next++] = point;
      }
    std::vector<TGpxWaypoint> expected;
    std::vector<std::string> withoutPosition;
    for (const TFlightEvent& event : FindFlightEvents(records)) {
      const std::string kind(EventKindKey(event.Kind));
      if (event.Position) {
        expected.push_back({pointOf[static_cast<size_t>(event.Record)], EventSentence(event), kind});
      } else {
        withoutPosition.push_back(kind + " " + std::to_string(event.Record));
      }
    }
    EXPECT_EQ(withoutPosition, (std::vector<std::string>{"position_lost 100", "mode 110"}));
    ASSERT_GE(expected.size(), 6u);  // 3 changes, the position regained and the extremes
    EXPECT_EQ(gpx.Waypoints, expected);
    EXPECT_EQ(gpx.Waypoints[0].Name, "Flight mode 1 -> 2");
    EXPECT_EQ(gpx.Waypoints[0].Point, pointOf[51]);
    for (const TGpxWaypoint& waypoint : gpx.Waypoints) EXPECT_EQ(waypoint.Point.Time.empty(), c.Version == 1);
    if (c.Version == 2) {
      EXPECT_EQ(gpx.Waypoints[0].Point.Time.substr(19), ".500Z") << "record 51: the second of its clock second";
    }
  }
}

// No position anywhere: the events have none, and the document neither waypoint nor track.
TEST(GpxExport, NoWaypointsWithoutPositions) {
  std::vector<TFlyOSDRecord> records;
  for (int i = 0; i < 6; ++i) {
    TFlyOSDRecord record = RecordAt(10, 30, i, false);
    record.FlyMode = static_cast<uint8_t>(i % 2);
    record.MSL_Altitude = 100 * i;
    records.push_back(record);
  }
  ASSERT_GE(FindFlightEvents(records).size(), 5u);
  const TGpxReading gpx = SaveAndRead(MakeLog(records, HeaderAt(2024, 6, 15, 10, 30, 0, 2)));
  EXPECT_TRUE(gpx.Waypoints.empty());
  EXPECT_EQ(gpx.Tracks, 0);
}
