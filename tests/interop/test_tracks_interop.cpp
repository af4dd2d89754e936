// The GPX and CSV of a generated flight in the programs their users feed them to: GDAL's ogrinfo
// and gpsbabel read the track and the waypoints of the flight's events, LibreOffice Calc opens the
// CSV. The flight runs past local midnight
// on New Year's Eve west of UTC (its times are right only when the date moved on with the clock)
// and loses its position for a while, so the track has two segments. It has two records a clock
// second, so every second record's time has milliseconds. A reader that is not installed makes its
// test skip.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "export/csvexport.h"
#include "export/eventtext.h"
#include "export/flight.h"
#include "export/flightevents.h"
#include "export/flighttime.h"
#include "export/gpxexport.h"
#include "tests/common/files.h"
#include "tests/common/readers.h"
#include "tests/common/xmldoc.h"
#include "tools/flightgen.h"

namespace {

namespace fs = std::filesystem;
using testsupport::FindOnPath;
using testsupport::ReadBytes;
using testsupport::RunProgram;
using testsupport::TRunResult;
using testsupport::TTempDir;

const std::vector<std::string> kUtf8Env = {"LC_ALL=C.UTF-8"};

constexpr const char* kLogName = "logs/Flug über den Säntis.r";

// Records without a fix: from here, this many.
constexpr size_t kGapStart = 100;
constexpr size_t kGapLength = 20;

// The flight every test reads, with the UTC time of each record.
struct TTrackFlight {
  TFlight Log;
  std::vector<std::string> Utc;  // "YYYY-MM-DDTHH:MM:SSZ" or "YYYY-MM-DDTHH:MM:SS.mmmZ"

  bool Positioned(size_t Index) const { return Index < kGapStart || Index >= kGapStart + kGapLength; }
};

const TTrackFlight& Flight() {
  static const TTrackFlight flight = [] {
    TFlightGenOptions options;
    options.Records = 600;
    options.Year = 2024;
    options.Month = 12;
    options.Day = 31;
    options.Hour = 23;
    options.Minute = 57;
    options.Second = 0;
    options.TimeZone = -3;
    options.GroundAltitude = -15;
    TTrackFlight f;
    f.Log.Name = kLogName;
    f.Log.Records = GenerateFlightRecords(options);
    for (size_t i = kGapStart; i < kGapStart + kGapLength; ++i) {
      f.Log.Records[i].Latitude = 0;
      f.Log.Records[i].Longitude = 0;
    }
    f.Log.Header = GenerateFlightHeader(options);
    f.Log.Version = 2;
    TRecordUtcTimes times(f.Log.Header, f.Log.Version, f.Log.Records);
    for (size_t i = 0; i < f.Log.Records.size(); ++i) {
      char text[kUtcMillisecondsTextLength];
      f.Utc.emplace_back(text, PutUtcMillisecondsText(text, times.Next().value()));
    }
    return f;
  }();
  return flight;
}

constexpr const char* kTrackName = "Flug über den Säntis";

double Degrees(int32_t Raw) { return Raw / 1e6; }
double Metres(int32_t Raw) { return Raw / 10.0; }

// A waypoint as a reader shows it.
struct TReadWaypoint {
  double Lat = NAN, Lon = NAN, Ele = NAN;
  std::string Time, Name, Type;  // Time as Utc holds it
};

// The flight's events with a position, each as a reader must show it.
std::vector<TReadWaypoint> ExpectedWaypoints(const TTrackFlight& Flight) {
  std::vector<TReadWaypoint> waypoints;
  for (const TFlightEvent& event : FindFlightEvents(Flight.Log.Records)) {
    if (!event.Position) continue;
    const size_t index = static_cast<size_t>(event.Record);
    const TFlyOSDRecord& record = Flight.Log.Records[index];
    waypoints.push_back({Degrees(record.Latitude), Degrees(record.Longitude), Metres(record.MSL_Altitude),
                         Flight.Utc[index], EventSentence(event), std::string(EventKindKey(event.Kind))});
  }
  return waypoints;
}

// Compares what a reader shows (Type empty where it does not show one) with the expected
// waypoints, up to the first waypoint that differs.
void ExpectWaypoints(const std::vector<TReadWaypoint>& Read, const std::vector<TReadWaypoint>& Expected) {
  ASSERT_EQ(Read.size(), Expected.size());
  for (size_t i = 0; i < Read.size(); ++i) {
    SCOPED_TRACE("waypoint " + std::to_string(i) + ", " + Expected[i].Name);
    EXPECT_NEAR(Read[i].Lat, Expected[i].Lat, 1e-9);
    EXPECT_NEAR(Read[i].Lon, Expected[i].Lon, 1e-9);
    EXPECT_NEAR(Read[i].Ele, Expected[i].Ele, 1e-9);
    EXPECT_EQ(Read[i].Time, Expected[i].Time);
    EXPECT_EQ(Read[i].Name, Expected[i].Name);
    if (!Read[i].Type.empty()) {
      EXPECT_EQ(Read[i].Type, Expected[i].Type);
    }
    if (::testing::Test::HasFailure()) break;
  }
}

#define SKIP_WITHOUT(program) \
  if (FindOnPath(program).empty()) GTEST_SKIP() << "'" << (program) << "' is not installed; not checked"

// ------------------------------------------------------------------------------------------ GDAL

struct TOgrPoint {
  double X = NAN, Y = NAN, Ele = NAN;
  std::string Time;
  int Segment = -1;
};

// The features of ogrinfo's listing of a track_points layer.
std::vector<TOgrPoint> ParseOgrPoints(const std::string& Listing) {
  static const std::regex point(R"(^\s*POINT \(([-0-9.e]+) ([-0-9.e]+)\))");
  static const std::regex ele(R"(^\s*ele \(Real\) = (\S+))");
  static const std::regex time(R"(^\s*time \(DateTime\) = (.+)$)");
  static const std::regex segment(R"(^\s*track_seg_id \(Integer\) = (\d+))");
  std::vector<TOgrPoint> points;
  size_t start = 0;
  while (start < Listing.size()) {
    size_t end = Listing.find('\n', start);
    if (end == std::string::npos) end = Listing.size();
    const std::string line = Listing.substr(start, end - start);
    start = end + 1;
    std::smatch m;
    if (line.rfind("OGRFeature(track_points)", 0) == 0) {
      points.emplace_back();
    } else if (points.empty()) {
      continue;
    } else if (std::regex_search(line, m, point)) {
      points.back().X = std::stod(m[1]);
      points.back().Y = std::stod(m[2]);
    } else if (std::regex_search(line, m, ele)) {
      points.back().Ele = std::stod(m[1]);
    } else if (std::regex_search(line, m, time)) {
      points.back().Time = m[1];
    } else if (std::regex_search(line, m, segment)) {
      points.back().Segment = std::stoi(m[1]);
    }
  }
  return points;
}

// "2024-06-15T08:30:00.500Z" as ogrinfo shows a UTC time: "2024/06/15 08:30:00.500+00".
std::string OgrTime(std::string Utc) {
  Utc[4] = Utc[7] = '/';
  Utc[10] = ' ';
  Utc.pop_back();
  return Utc + "+00";
}

TEST(TracksInterop, GdalReadsTheTrackAndEveryTrackPoint) {
  SKIP_WITHOUT("ogrinfo");
  const TTrackFlight& flight = Flight();
  TTempDir dir;
  const std::string gpx = (dir / "f.gpx").string();
  SaveFlightGpx(gpx, flight.Log);

  const TRunResult summary = RunProgram({"ogrinfo", "-ro", "-so", gpx, "tracks", "track_points"}, {}, kUtf8Env);
  ASSERT_EQ(summary.ExitCode, 0) << summary.Err;
  const size_t pointsLayer = summary.Out.find("Layer name: track_points");
  ASSERT_NE(pointsLayer, std::string::npos) << summary.Out;
  EXPECT_NE(summary.Out.substr(0, pointsLayer).find("Feature Count: 1\n"), std::string::npos) << "one track";
  EXPECT_NE(
      summary.Out.find("Feature Count: " + std::to_string(flight.Log.Records.size() - kGapLength) + "\n", pointsLayer),
      std::string::npos)
      << summary.Out;

  const TRunResult tracks = RunProgram({"ogrinfo", "-ro", "-q", gpx, "tracks"}, {}, kUtf8Env);
  ASSERT_EQ(tracks.ExitCode, 0) << tracks.Err;
  EXPECT_NE(tracks.Out.find(std::string("name (String) = ") + kTrackName), std::string::npos) << tracks.Out;
  EXPECT_NE(tracks.Out.find("MULTILINESTRING (("), std::string::npos);
  EXPECT_NE(tracks.Out.find("),("), std::string::npos) << "two segments";

  const TRunResult listing = RunProgram({"ogrinfo", "-ro", "-q", gpx, "track_points"}, {}, kUtf8Env);
  ASSERT_EQ(listing.ExitCode, 0) << listing.Err;
  const std::vector<TOgrPoint> points = ParseOgrPoints(listing.Out);
  ASSERT_EQ(points.size(), flight.Log.Records.size() - kGapLength);
  size_t p = 0;
  for (size_t i = 0; i < flight.Log.Records.size(); ++i) {
    if (!flight.Positioned(i)) continue;
    SCOPED_TRACE("record " + std::to_string(i));
    const TFlyOSDRecord& record = flight.Log.Records[i];
    const TOgrPoint& point = points[p++];
    EXPECT_NEAR(point.X, Degrees(record.Longitude), 1e-9);
    EXPECT_NEAR(point.Y, Degrees(record.Latitude), 1e-9);
    EXPECT_NEAR(point.Ele, Metres(record.MSL_Altitude), 1e-9);
    EXPECT_EQ(point.Time, OgrTime(flight.Utc[i]));
    EXPECT_EQ(point.Segment, i < kGapStart ? 0 : 1);
    if (::testing::Test::HasFailure()) break;  // one record's differences tell enough
  }
  for (size_t q = 1; q < points.size(); ++q)
    ASSERT_NE(points[q].Time, points[q - 1].Time) << "point " << q << " has the time of the point before";
}

// The flight's events with a position, the position regained after the gap among them, are the
// waypoints layer: where, when and what, in record order.
TEST(TracksInterop, GdalReadsTheWaypointsOfTheEvents) {
  SKIP_WITHOUT("ogrinfo");
  const TTrackFlight& flight = Flight();
  TTempDir dir;
  const std::string gpx = (dir / "f.gpx").string();
  SaveFlightGpx(gpx, flight.Log);

  const TRunResult listing = RunProgram({"ogrinfo", "-ro", "-q", gpx, "waypoints"}, {}, kUtf8Env);
  ASSERT_EQ(listing.ExitCode, 0) << listing.Err;
  static const std::regex point(R"(^\s*POINT \(([-0-9.e]+) ([-0-9.e]+)\))");
  static const std::regex field(R"(^\s*(ele|time|name|type) \((?:Real|DateTime|String)\) = (.*)$)");
  std::vector<TReadWaypoint> read;
  std::istringstream lines(listing.Out);
  for (std::string line; std::getline(lines, line);) {
    std::smatch m;
    if (line.rfind("OGRFeature(waypoints)", 0) == 0) {
      read.emplace_back();
    } else if (read.empty()) {
      continue;
    } else if (std::regex_search(line, m, point)) {
      read.back().Lon = std::stod(m[1]);
      read.back().Lat = std::stod(m[2]);
    } else if (std::regex_search(line, m, field)) {
      const std::string value = m[2];
      if (m[1] == "ele") read.back().Ele = std::stod(value);
      if (m[1] == "time") read.back().Time = value;
      if (m[1] == "name") read.back().Name = value;
      if (m[1] == "type") read.back().Type = value;
    }
  }
  std::vector<TReadWaypoint> expected = ExpectedWaypoints(flight);
  for (TReadWaypoint& waypoint : expected) waypoint.Time = OgrTime(waypoint.Time);
  ASSERT_TRUE(std::ranges::any_of(expected, [](const TReadWaypoint& W) { return W.Type == "position_regained"; }));
  ExpectWaypoints(read, expected);
}

// -------------------------------------------------------------------------------------- gpsbabel

std::string Fixed(double Value, int Decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", Decimals, Value);
  return text;
}

// The flight's GPX as gpsbabel reads it, written out as its unicsv table (UTC times): What says
// what is read ("-t" the track, "-w" the waypoints); Filters (such as "-x", "track,speed") act on
// it after the read.
testsupport::TTable GpsbabelTable(const TTrackFlight& Flight, const TTempDir& Dir, const std::string& What,
                                  const std::vector<std::string>& Filters = {}) {
  const std::string gpx = (Dir / "f.gpx").string();
  SaveFlightGpx(gpx, Flight.Log);
  const std::string csv = (Dir / "f.csv").string();
  std::vector<std::string> command = {"gpsbabel", What, "-i", "gpx", "-f", gpx};
  command.insert(command.end(), Filters.begin(), Filters.end());
  command.insert(command.end(), {"-o", "unicsv,utc=0", "-F", csv});
  const TRunResult convert = RunProgram(command, {}, kUtf8Env);
  EXPECT_EQ(convert.ExitCode, 0) << convert.Err;
  return testsupport::ParseCsv(ReadBytes(csv));
}

TEST(TracksInterop, GpsbabelConvertsEveryTrackPoint) {
  SKIP_WITHOUT("gpsbabel");
  const TTrackFlight& flight = Flight();
  TTempDir dir;
  const std::string gpx = (dir / "f.gpx").string();
  // unicsv: No,Latitude,Longitude,Altitude,Date,Time with six decimals for degrees, one for metres.
  const testsupport::TTable rows = GpsbabelTable(flight, dir, "-t");
  ASSERT_FALSE(HasFailure());
  ASSERT_EQ(rows.size(), flight.Log.Records.size() - kGapLength + 1);
  EXPECT_EQ(rows[0], (std::vector<std::string>{"No", "Latitude", "Longitude", "Altitude", "Date", "Time"}));
  size_t row = 1;
  for (size_t i = 0; i < flight.Log.Records.size(); ++i) {
    if (!flight.Positioned(i)) continue;
    SCOPED_TRACE("record " + std::to_string(i));
    const TFlyOSDRecord& record = flight.Log.Records[i];
    std::string date = flight.Utc[i].substr(0, 10);
    date[4] = date[7] = '/';
    const std::string time = flight.Utc[i].substr(11, flight.Utc[i].size() - 12);  // without the Z
    EXPECT_EQ(rows[row],
              (std::vector<std::string>{std::to_string(row), Fixed(Degrees(record.Latitude), 6),
                                        Fixed(Degrees(record.Longitude), 6), Fixed(Metres(record.MSL_Altitude), 1),
                                        date, time}));
    ++row;
    if (::testing::Test::HasFailure()) break;
  }

  // Its own GPX keeps the track's name and both segments.
  const std::string again = (dir / "again.gpx").string();
  const TRunResult rewrite =
      RunProgram({"gpsbabel", "-t", "-i", "gpx", "-f", gpx, "-o", "gpx", "-F", again}, {}, kUtf8Env);
  ASSERT_EQ(rewrite.ExitCode, 0) << rewrite.Err;
  std::string errors;
  const testsupport::TXmlDoc doc = testsupport::ParseXmlFile(again, errors);
  ASSERT_TRUE(doc) << errors;
  const testsupport::TXmlNamespaces ns = {{"g", "http://www.topografix.com/GPX/1/1"}};
  const std::vector<xmlNode*> names = testsupport::FindNodes(doc.get(), "/g:gpx/g:trk/g:name", ns);
  ASSERT_EQ(names.size(), 1u);
  EXPECT_EQ(testsupport::NodeText(names[0]), kTrackName);
  EXPECT_EQ(testsupport::CountNodes(doc.get(), "/g:gpx/g:trk/g:trkseg", ns), 2);
}

// gpsbabel reads the waypoints (it has no column for their type) and leaves the track alone.
TEST(TracksInterop, GpsbabelConvertsTheWaypointsOfTheEvents) {
  SKIP_WITHOUT("gpsbabel");
  const TTrackFlight& flight = Flight();
  TTempDir dir;
  const testsupport::TTable rows = GpsbabelTable(flight, dir, "-w");
  ASSERT_FALSE(HasFailure());
  ASSERT_FALSE(rows.empty());
  ASSERT_EQ(rows[0], (std::vector<std::string>{"No", "Latitude", "Longitude", "Name", "Altitude", "Date", "Time"}));
  std::vector<TReadWaypoint> read;
  for (size_t row = 1; row < rows.size(); ++row) {
    ASSERT_EQ(rows[row].size(), 7u) << "row " << row;
    std::string utc = rows[row][5] + "T" + rows[row][6] + "Z";
    utc[4] = utc[7] = '-';
    read.push_back({std::stod(rows[row][1]), std::stod(rows[row][2]), std::stod(rows[row][4]), utc, rows[row][3], ""});
  }
  ExpectWaypoints(read, ExpectedWaypoints(flight));
}

// The symptom of a track with two points per time: gpsbabel derives no speed for a zero time step.
// Here every point after the first gets one, and none is beyond what the generated aircraft flies
// (about 16 m/s, with the noise of its positions) by far.
TEST(TracksInterop, GpsbabelDerivesASpeedForEveryTrackPoint) {
  SKIP_WITHOUT("gpsbabel");
  const TTrackFlight& flight = Flight();
  TTempDir dir;
  const testsupport::TTable rows = GpsbabelTable(flight, dir, "-t", {"-x", "track,speed"});
  ASSERT_FALSE(HasFailure());
  ASSERT_EQ(rows.size(), flight.Log.Records.size() - kGapLength + 1);
  ASSERT_EQ(rows[0].size(), 7u);
  ASSERT_EQ(rows[0][4], "Speed");
  for (size_t row = 2; row < rows.size(); ++row) {
    SCOPED_TRACE("row " + std::to_string(row) + ", " + rows[row][6]);
    ASSERT_EQ(rows[row].size(), 7u);
    ASSERT_FALSE(rows[row][4].empty()) << "no speed: the same time as the point before";
    EXPECT_LT(std::stod(rows[row][4]), 40.0) << "metres a second";
  }
}

// ----------------------------------------------------------------------------------- LibreOffice

constexpr const char* kOfficeNs = "urn:oasis:names:tc:opendocument:xmlns:office:1.0";
constexpr const char* kTableNs = "urn:oasis:names:tc:opendocument:xmlns:table:1.0";
constexpr const char* kTextNs = "urn:oasis:names:tc:opendocument:xmlns:text:1.0";

struct TCalcCell {
  std::string Type;   // office:value-type; empty for an empty cell
  std::string Value;  // office:value of a number
  std::string Text;   // the cell's paragraphs
};

// The first table of a flat ODS document, by rows and columns, repeated cells expanded.
std::vector<std::vector<TCalcCell>> CalcGrid(xmlDoc* Doc) {
  const testsupport::TXmlNamespaces ns = {{"office", kOfficeNs}, {"table", kTableNs}, {"text", kTextNs}};
  const std::vector<xmlNode*> tables = testsupport::FindNodes(Doc, "//office:spreadsheet/table:table", ns);
  std::vector<std::vector<TCalcCell>> grid;
  if (tables.empty()) return grid;
  for (xmlNode* row : testsupport::FindNodes(Doc, "table:table-row", ns, tables[0])) {
    std::vector<TCalcCell>& cells = grid.emplace_back();
    for (xmlNode* cell : testsupport::FindNodes(Doc, "table:table-cell", ns, row)) {
      const std::string repeat = testsupport::Attr(cell, "number-columns-repeated", kTableNs);
      // A row ends with a run of empty cells to the sheet's last column; only the first counts.
      const int count = std::min(repeat.empty() ? 1 : std::stoi(repeat), 32);
      TCalcCell value = {testsupport::Attr(cell, "value-type", kOfficeNs), testsupport::Attr(cell, "value", kOfficeNs),
                         ""};
      for (xmlNode* paragraph : testsupport::FindNodes(Doc, "text:p", ns, cell))
        value.Text += testsupport::NodeText(paragraph);
      cells.insert(cells.end(), static_cast<size_t>(count), value);
    }
  }
  return grid;
}

// What Calc must show in columns 3 to 14 of a record's row.
std::vector<double> CalcValues(const TFlyOSDRecord& R) {
  const int temperature = R.Temperature <= 200 ? R.Temperature : R.Temperature - 255;
  return {double(R.State),    Degrees(R.Latitude),  Degrees(R.Longitude), Metres(R.MSL_Altitude),
          R.Speed / 10.0,     R.Azimuth / 10.0,     double(temperature),  double(R.RotateSpeed),
          R.SYSBatVol / 10.0, R.SYSBatVideo / 10.0, R.SYSBatCur / 10.0,   double(R.FlyMode)};
}

TEST(TracksInterop, LibreOfficeOpensTheCsvWithTheRightValues) {
  SKIP_WITHOUT("soffice");
  const TTrackFlight& flight = Flight();
  TTempDir dir;
  const fs::path csv = dir / "flight.csv";
  SaveFlightCsv(csv.string(), flight.Log);

  // No import filter given: LibreOffice opens the file as a user's double click does.
  const TRunResult run = testsupport::LibreOfficeConvert({csv}, "fods", dir / "out", dir / "profile");
  const fs::path fods = dir / "out" / "flight.fods";
  ASSERT_TRUE(fs::exists(fods)) << "soffice exit " << run.ExitCode << ":\n" << run.Err;
  std::string errors;
  const testsupport::TXmlDoc doc = testsupport::ParseXmlFile(fods, errors);
  ASSERT_TRUE(doc) << errors;
  const std::vector<std::vector<TCalcCell>> grid = CalcGrid(doc.get());

  ASSERT_GE(grid.size(), flight.Log.Records.size() + 1);
  ASSERT_GE(grid[0].size(), 15u);
  EXPECT_EQ(grid[0][2].Text, "utc");
  EXPECT_EQ(grid[0][14].Text, "fly_mode");
  for (size_t i = 0; i < flight.Log.Records.size(); ++i) {
    SCOPED_TRACE("record " + std::to_string(i));
    const std::vector<TCalcCell>& row = grid[i + 1];
    ASSERT_GE(row.size(), 15u);
    const TFlyOSDRecord& record = flight.Log.Records[i];
    EXPECT_EQ(row[0].Type, "float");
    EXPECT_EQ(row[0].Value, std::to_string(i));
    char time[16];
    std::snprintf(time, sizeof time, "%02d:%02d:%02d", record.Hour, record.Minute, record.Second);
    EXPECT_EQ(row[1].Text, time);
    EXPECT_EQ(row[2].Text, flight.Utc[i]);
    const std::vector<double> values = CalcValues(record);
    for (size_t c = 0; c < values.size(); ++c) {
      EXPECT_EQ(row[c + 3].Type, "float") << "column " << c + 3;
      EXPECT_NEAR(std::stod(row[c + 3].Value.empty() ? "nan" : row[c + 3].Value), values[c],
                  1e-9 * std::max(1.0, std::fabs(values[c])))
          << "column " << c + 3;
    }
    if (::testing::Test::HasFailure()) break;
  }
}

}  // namespace
