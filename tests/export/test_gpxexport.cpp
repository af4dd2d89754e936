// The GPX track of a log: its exact layout, the segments around records without a position, the
// coordinates in plain decimal notation, the names taken from the log's file name, and a long
// generated flight whose times increase by half a second a point. Every document written is
// validated against the GPX 1.1 schema.
#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "base/version.h"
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

// A log of one positioned record, for the tests of the names.
TFlight OnePoint() { return MakeLog({RecordAt(10, 30, 0)}, HeaderAt(2024, 6, 15, 10, 30, 0, 2)); }

}  // namespace

TEST(GpxExport, DocumentByteForByte) {
  TFlyOSDRecord south = RecordAt(10, 30, 1);  // the second record of its clock second
  south.Latitude = -33868800;
  south.Longitude = 151209300;
  south.MSL_Altitude = -5;
  TFlight log = MakeLog({RecordAt(10, 30, 0), RecordAt(10, 30, 1, false), south}, HeaderAt(2024, 6, 15, 10, 30, 0, 2));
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
