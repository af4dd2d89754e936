// The flight page: how a flight of any length is reduced for it (columns that keep every extreme,
// the path in decimetres with its gaps, event marks at most one a column), how its texts are
// escaped, and what the written page holds. The page in a real browser is tested in
// tests/interop/test_flightpage_browser.py.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "export/flightconversion.h"
#include "export/flightformat.h"
#include "export/flightpage.h"
#include "export/flightpagedata.h"
#include "export/htmltext.h"
#include "export/localframe.h"
#include "tabulon/tabulon.h"
#include "tests/export/exportfixture.h"
#include "tests/export/trackfixture.h"
#include "tools/flightgen.h"

namespace {

// Records at one place with a flat altitude: a canvas for the shapes of the tests.
std::vector<TFlyOSDRecord> Flat(size_t Count) {
  std::vector<TFlyOSDRecord> records(Count, RecordAt(10, 0, 0));
  for (size_t i = 0; i < Count; ++i) {
    records[i].Second = static_cast<uint8_t>(i / 2 % 60);
    records[i].Minute = static_cast<uint8_t>(i / 120 % 60);
    records[i].SYSBatVol = 126;
  }
  return records;
}

size_t Count(const std::string& Text, const std::string& Piece) {
  size_t count = 0;
  for (size_t at = Text.find(Piece); at != std::string::npos; at = Text.find(Piece, at + Piece.size())) ++count;
  return count;
}

TEST(PageColumns, EveryRecordFallsInTheColumnThatStartsAtOrBeforeIt) {
  struct TCase {
    size_t Records, Max, Count;
  } cases[] = {{1, 2000, 1}, {7, 2000, 7}, {2000, 2000, 2000}, {2001, 2000, 2000}, {4001, 2000, 2000},
               {1000003, 2000, 2000}, {10, 3, 3}, {10, 0, 1}};
  for (const TCase& c : cases) {
    const TPageColumns columns(c.Records, c.Max);
    ASSERT_EQ(columns.Count(), c.Count) << c.Records;
    EXPECT_EQ(columns.First(0), 0u);
    EXPECT_EQ(columns.First(columns.Count()), c.Records);
    const size_t step = c.Records > 10000 ? 97 : 1;
    for (size_t r = 0; r < c.Records; r += step) {
      const size_t column = columns.ColumnOf(r);
      ASSERT_LT(column, columns.Count());
      ASSERT_LE(columns.First(column), r) << c.Records << " " << r;
      ASSERT_LT(r, columns.First(column + 1)) << c.Records << " " << r;
    }
  }
  EXPECT_EQ(TPageColumns(0).Count(), 0u);
}

// A spike or a dip of a single record in a long flight survives the reduction to columns.
TEST(PageSeries, ColumnsKeepEveryExtremeOfTheirRecords) {
  std::vector<TFlyOSDRecord> records = Flat(100001);
  for (auto& record : records) record.MSL_Altitude = 1000;
  records[54321].MSL_Altitude = 9000;
  records[77777].SYSBatCur = 999;
  records[100].Temperature = 250;  // -5 °C
  records.back().Speed = 77;
  const TPageColumns columns(records.size());
  const auto series = PageSeries(records, columns);
  ASSERT_EQ(columns.Count(), kPageColumns);
  const TPageSeries& altitude = series[0];
  EXPECT_EQ(altitude.Field, TRecordField::Altitude);
  EXPECT_EQ(altitude.Max, 9000);
  EXPECT_EQ(altitude.Min, 1000);
  EXPECT_EQ(altitude.High[columns.ColumnOf(54321)], 9000);
  EXPECT_EQ(altitude.Low[columns.ColumnOf(54321)], 1000);
  EXPECT_EQ(std::count(altitude.High.begin(), altitude.High.end(), 9000), 1);
  EXPECT_EQ(series[3].Field, TRecordField::BatCur);
  EXPECT_EQ(series[3].High[columns.ColumnOf(77777)], 999);
  EXPECT_EQ(series[5].Field, TRecordField::Temperature);
  EXPECT_EQ(series[5].Min, -5);
  EXPECT_EQ(series[1].Last, 77);
  for (size_t c = 0; c < columns.Count(); c += 111) {
    const int64_t first = records[columns.First(c)].MSL_Altitude;  // a copy: the record's fields are packed
    EXPECT_EQ(altitude.Start[c], first) << c;
  }
}

// Points of a known shape: a record d metres north and e metres east of home.
TFlyOSDRecord At(const TFlyOSDRecord& Home, double North, double East) {
  TFlyOSDRecord record = Home;
  const double metresPerMicroDegree = 6371008.8 * 3.14159265358979323846 / 180 / 1e6;
  record.Latitude = Home.Latitude + static_cast<int32_t>(std::lround(North / metresPerMicroDegree));
  record.Longitude =
      Home.Longitude +
      static_cast<int32_t>(std::lround(East / metresPerMicroDegree / std::cos(Home.Latitude * 3.14159265358979323846 / 180e6)));
  return record;
}

TPagePoint ExpectedPoint(const TFlyOSDRecord& Home, const TFlyOSDRecord& Record) {
  double east, north;
  LocalMetres(Home, Record, east, north);
  return {std::llround(east * 10), std::llround(-north * 10)};
}

TEST(PagePath, VerticesInDecimetresBrokenWhereRecordsHaveNoPosition) {
  std::vector<TFlyOSDRecord> records = Flat(9);
  const TFlyOSDRecord home = records[0];
  records[0].Latitude = records[0].Longitude = 0;  // no position before home
  records[1] = At(home, 0, 0);
  records[2] = At(home, 100, 0);
  records[3] = At(home, 100, 0);  // the same point: one vertex
  records[4] = At(home, 100, 50);
  records[5].Latitude = records[5].Longitude = 0;  // a gap
  records[6] = At(home, -20, 50);
  records[7].Latitude = records[7].Longitude = 0;
  records[8] = At(home, -30, -40);
  const TPagePath path = PagePath(records, TPageColumns(records.size()));
  ASSERT_TRUE(path.Home && path.Last);
  EXPECT_EQ(*path.Home, (TPagePoint{0, 0}));
  const std::vector<std::pair<size_t, bool>> expected = {{1, false}, {2, true}, {4, true}, {6, false}, {8, false}};
  ASSERT_EQ(path.Vertices.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(path.Vertices[i].Point, ExpectedPoint(records[1], records[expected[i].first])) << i;
    EXPECT_EQ(path.Vertices[i].Joined, expected[i].second) << i;
  }
  EXPECT_EQ(path.Vertices[1].Point, (TPagePoint{0, -1000}));  // 100 m north is up
  EXPECT_EQ(*path.Last, ExpectedPoint(records[1], records[8]));
  EXPECT_EQ(path.Low, (TPagePoint{-400, -1000}));
  EXPECT_EQ(path.High, (TPagePoint{500, 300}));
  ASSERT_EQ(path.Columns.size(), 9u);
  EXPECT_FALSE(path.Columns[0]);
  EXPECT_FALSE(path.Columns[5]);
  EXPECT_EQ(path.Columns[4], path.Vertices[2].Point);
}

// A long flight keeps at most six vertices a column, among them a glitch of one record far away,
// and its gaps still break the line.
TEST(PagePath, ALongFlightKeepsTheExtremesOfEachColumn) {
  TFlightGenOptions options;
  options.Records = 60000;
  std::vector<TFlyOSDRecord> records = GenerateFlightRecords(options);
  const TFlyOSDRecord home = records[0];
  records[30001] = At(home, 5000, 0);  // 5 km north for one record
  for (size_t i = 45000; i < 45100; ++i) records[i].Latitude = records[i].Longitude = 0;
  const TPageColumns columns(records.size());
  const TPagePath path = PagePath(records, columns);
  EXPECT_LE(path.Vertices.size(), 6 * columns.Count());
  EXPECT_GT(path.Vertices.size(), columns.Count());
  const TPagePoint glitch = ExpectedPoint(home, records[30001]);
  EXPECT_EQ(path.Low.Y, glitch.Y);
  EXPECT_TRUE(std::any_of(path.Vertices.begin(), path.Vertices.end(),
                          [&](const TPagePathVertex& v) { return v.Point == glitch; }));
  // Exactly one break: after the gap.
  EXPECT_EQ(std::count_if(path.Vertices.begin() + 1, path.Vertices.end(), [](const TPagePathVertex& v) { return !v.Joined; }),
            1);
  const auto after = std::find_if(path.Vertices.begin() + 1, path.Vertices.end(),
                                  [](const TPagePathVertex& v) { return !v.Joined; });
  EXPECT_EQ(after->Point, ExpectedPoint(home, records[45100]));
}

TEST(PageEventMarks, AtMostOneMarkOfAKindAColumn) {
  std::vector<TFlyOSDRecord> records = Flat(20000);
  for (size_t i = 0; i < records.size(); ++i) records[i].FlyMode = static_cast<uint8_t>(i % 2);
  for (size_t i = 15000; i < records.size(); ++i) records[i].SYSBatVol = 60;  // low and critical
  const std::vector<TFlightEvent> events = FindFlightEvents(records);
  const TPageColumns columns(records.size());
  const TPageEventMarks marks = PageEventMarks(records, events, columns);
  EXPECT_EQ(marks.ModeRecords.size(), columns.Count());
  std::set<size_t> modeColumns;
  for (const size_t record : marks.ModeRecords) modeColumns.insert(columns.ColumnOf(record));
  EXPECT_EQ(modeColumns.size(), marks.ModeRecords.size());
  ASSERT_EQ(marks.BatteryRecords.size(), 1u);  // low and critical start on one record
  EXPECT_EQ(marks.BatteryRecords[0], 15000u);
  EXPECT_EQ(marks.PathPoints.size(), columns.Count());  // every record is at home
  for (const TPagePoint& point : marks.PathPoints) EXPECT_EQ(point, (TPagePoint{0, 0}));
  // Without a position, no mark on the path.
  for (auto& record : records) record.Latitude = record.Longitude = 0;
  EXPECT_TRUE(PageEventMarks(records, FindFlightEvents(records), columns).PathPoints.empty());
}

TEST(HtmlText, EscapesMarkupAndReplacesWhatHtmlForbids) {
  struct TCase {
    std::string In, Out;
  } cases[] = {
      {"plain name.r", "plain name.r"},
      {"<script>&\"'x'", "&lt;script&gt;&amp;&quot;&#39;x&#39;"},
      {"tab\there", "tab\there"},
      {std::string("nul\0x", 5), "nul\xEF\xBF\xBDx"},
      {"bell\x07 del\x7F", "bell\xEF\xBF\xBD del\xEF\xBF\xBD"},
      {"c1 \xC2\x85 nbsp \xC2\xA0", "c1 \xEF\xBF\xBD nbsp \xC2\xA0"},
      {"non \xEF\xB7\x90 \xEF\xBF\xBF \xF0\x9F\xBF\xBE", "non \xEF\xBF\xBD \xEF\xBF\xBD \xEF\xBF\xBD"},
      {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x9B\xA9", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x9B\xA9"},
      {"latin1 caf\xE9", "latin1 caf\xE9"},  // not UTF-8: the caller's to clean
  };
  for (const TCase& c : cases) EXPECT_EQ(HtmlText(c.In), c.Out) << c.In;
}

TEST(HtmlText, DataBlocksCannotEndTheirElement) {
  std::string out;
  AppendJsonData(out, "d", R"({"a":"</script><!--"})");
  EXPECT_EQ(out, "<script type=\"application/json\" id=\"d\">{\"a\":\"\\u003c/script>\\u003c!--\"}</script>\n");
}

TEST(PageLogName, TheFileNameAloneOnOneLine) {
  EXPECT_EQ(PageLogName("flights/june/2024-06-15.r"), "2024-06-15.r");
  EXPECT_EQ(PageLogName("/abs/a<b>.r"), "a<b>.r");
  EXPECT_EQ(PageLogName("plain.r"), "plain.r");
  EXPECT_EQ(PageLogName("two\nlines\xE9.r"), "two\xEF\xBF\xBDlines\xEF\xBF\xBD.r");
}

TFlight Flight(std::vector<TFlyOSDRecord> Records, std::string Name = "folder/flight.r") {
  TFlight flight = MakeLog(std::move(Records), HeaderAt(2024, 6, 15, 10, 0, 0, 2));
  flight.Name = std::move(Name);
  return flight;
}

// What the page holds: its policy, its name escaped, its summary, charts, path and events, and the
// script's data; nothing that loads from elsewhere.
TEST(FlightPage, HoldsEveryPartAndLoadsNothing) {
  TFlightGenOptions options;
  options.Records = 600;
  const TFlight flight = Flight(GenerateFlightRecords(options), "logs/a<b>&\"c\".r");
  const std::string page = FlightPageHtml(flight);
  EXPECT_TRUE(page.starts_with("<!DOCTYPE html>\n<html lang=\"en\">"));
  EXPECT_NE(page.find("default-src 'none'"), std::string::npos);
  EXPECT_TRUE(std::regex_search(page, std::regex("script-src 'sha256-[A-Za-z0-9+/]{43}='")));
  EXPECT_NE(page.find("<h1>a&lt;b&gt;&amp;&quot;c&quot;.r</h1>"), std::string::npos);
  EXPECT_NE(page.find("<title>a&lt;b&gt;&amp;&quot;c&quot;.r - flight page</title>"), std::string::npos);
  EXPECT_EQ(page.find("logs/"), std::string::npos);  // the folders stay private
  EXPECT_NE(page.find("<span>Start: 2024-06-15 10:30:00 UTC+2</span> \xC2\xB7 <span>Duration: 0:04:59</span>"),
            std::string::npos);
  EXPECT_NE(page.find("<div data-key=\"records\"><dt>Records</dt><dd>600</dd></div>"), std::string::npos);
  EXPECT_EQ(Count(page, "<div data-key="), 23u);
  EXPECT_EQ(Count(page, "<div class=\"chart s"), 6u);
  EXPECT_NE(page.find("<span>MSL Altitude (m)</span>"), std::string::npos);
  EXPECT_NE(page.find("<span>Temperature (\xC2\xB0" "C)</span>"), std::string::npos);
  EXPECT_NE(page.find("<svg id=\"path-view\""), std::string::npos);
  EXPECT_NE(page.find("<script type=\"application/json\" id=\"flight-data\">{\"n\":600,\"c\":600,"), std::string::npos);
  // Nothing names a place outside the page: no source, no link but to its own parts.
  EXPECT_FALSE(std::regex_search(page, std::regex(R"(\bsrc=|url\(|@import|href="[^#])")));
  EXPECT_FALSE(std::regex_search(page, std::regex(R"(https?:|//[a-z])")));
  EXPECT_EQ(Count(page, "<script>"), 1u);
}

TEST(FlightPage, ListsTheFirstThousandEventsAndSaysHowManyMore) {
  // The flat records have four events of their own: the extremes, at the first record.
  constexpr size_t kExtremes = 4;
  struct TCase {
    size_t Events;
    size_t Listed;
    std::string ScreenMore, PrintMore;
  } cases[] = {{kExtremes, kExtremes, "", ""},
               {40, 40, "", ""},
               {41, 41, "", "... 1 more"},
               {1000, 1000, "", "... 960 more"},
               {2501, 1000, "... 1501 more", "... 2461 more"}};
  for (const TCase& c : cases) {
    const size_t modes = c.Events - kExtremes;
    std::vector<TFlyOSDRecord> records = Flat(modes + 1);
    for (size_t i = 1; i <= modes; ++i) records[i].FlyMode = static_cast<uint8_t>(i % 2);
    const std::string page = FlightPageHtml(Flight(records));
    ASSERT_EQ(FindFlightEvents(records).size(), c.Events);
    EXPECT_EQ(Count(page, "<li data-r="), c.Listed) << c.Events;
    const auto more = [&](const char* Class) {
      const std::regex pattern(std::string("<p class=\"more ") + Class + "\">([^<]*)</p>");
      std::smatch match;
      return std::regex_search(page, match, pattern) ? match[1].str() : std::string();
    };
    EXPECT_EQ(more("more-screen"), c.ScreenMore) << c.Events;
    EXPECT_EQ(more("more-print"), c.PrintMore) << c.Events;
    EXPECT_EQ(page.find("No events"), std::string::npos);
  }
  EXPECT_NE(FlightPageHtml(Flight({})).find("<p class=\"empty\">No events</p>"), std::string::npos);
  std::vector<TFlyOSDRecord> records = Flat(3);
  records[2].FlyMode = 5;
  EXPECT_NE(FlightPageHtml(Flight(records)).find("<li data-r=\"2\" data-k=\"mode\"><button type=\"button\">"
                                                 "<span class=\"et\">0:01</span> <span class=\"ed\">10:00:01</span> "
                                                 "<span class=\"es\">Flight mode 0 -&gt; 5</span></button></li>"),
            std::string::npos);
}

// Logs the page must still describe: no record, one record, no position at all.
TEST(FlightPage, OddLogsGiveAPageThatSaysWhatIsMissing) {
  const std::string empty = FlightPageHtml(Flight({}));
  EXPECT_NE(empty.find("No records."), std::string::npos);
  EXPECT_NE(empty.find("No record has a position."), std::string::npos);
  EXPECT_NE(empty.find("\"c\":0"), std::string::npos);
  const std::string one = FlightPageHtml(Flight(Flat(1)));
  EXPECT_EQ(Count(one, "<div class=\"chart s"), 6u);
  EXPECT_NE(one.find("<span style=\"left:0.00%\">0:00</span>"), std::string::npos);
  std::vector<TFlyOSDRecord> lost = Flat(10);
  for (auto& record : lost) record.Latitude = record.Longitude = 0;
  EXPECT_NE(FlightPageHtml(Flight(lost)).find("No record has a position."), std::string::npos);
}

// The time axis reads as the window's: m:ss below an hour, h:mm:ss from an hour on.
TEST(FlightPage, TimeAxisLabelsAsElapsedTime) {
  const std::string minutes = FlightPageHtml(Flight(Flat(1201)));  // 10 minutes
  EXPECT_NE(minutes.find(">2:00</span>"), std::string::npos);
  EXPECT_NE(minutes.find(">10:00</span>"), std::string::npos);
  const std::string hours = FlightPageHtml(Flight(Flat(2 * 3600 * 2 + 1)));  // 2 hours
  EXPECT_NE(hours.find(">0:30:00</span>"), std::string::npos);
  EXPECT_NE(hours.find(">2:00:00</span>"), std::string::npos);
  EXPECT_NE(hours.find("\"h\":1"), std::string::npos);
}

TEST(FlightPage, TextsIgnoreTheLocale) {
  TFlightGenOptions options;
  options.Records = 300;
  const TFlight flight = Flight(GenerateFlightRecords(options));
  const std::string page = FlightPageHtml(flight);
  if (!std::setlocale(LC_ALL, "de_DE.UTF-8") && !std::setlocale(LC_ALL, "fr_FR.UTF-8"))
    GTEST_SKIP() << "no locale with a decimal comma is installed";
  const std::string there = FlightPageHtml(flight);
  std::setlocale(LC_ALL, "C");
  EXPECT_EQ(there, page);
}

// The page goes through the one conversion like every format, found by its extension; a save that
// fails leaves nothing behind.
TEST(FlightPage, WrittenThroughTheConversionAndSavedWhole) {
  EXPECT_EQ(FlightFormatOfFile("out/Flight.HTML"), TFlightFormat::Html);
  EXPECT_EQ(FlightFormatOfKey("html"), TFlightFormat::Html);
  EXPECT_EQ(FlightFormatOfFile("page.htm"), std::nullopt);
  EXPECT_FALSE(FlightFormatInfo(TFlightFormat::Html).NeedsReport);
  TTempDir dir;
  TTABULON workbook(nullptr);
  TFlightReport report(workbook);
  TFlightGenOptions options;
  options.Records = 200;
  const TFlight flight = Flight(GenerateFlightRecords(options));
  const std::string good = (dir.Path() / "page.html").string();
  const TFlightOutput outputs[] = {{TFlightFormat::Html, good},
                                   {TFlightFormat::Html, (dir.Path() / "missing" / "page.html").string()}};
  const auto results = WriteFlightOutputs(flight, outputs, report);
  ASSERT_EQ(results.size(), 2u);
  EXPECT_EQ(results[0].Status, TOutputResult::TStatus::Written);
  EXPECT_EQ(results[1].Status, TOutputResult::TStatus::Failed);
  EXPECT_NE(results[1].Reason.find("missing"), std::string::npos);
  EXPECT_EQ(ReadBytes(good), FlightPageHtml(flight));
  EXPECT_FALSE(report.Built());  // the page needs no spreadsheet report
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);  // no temporary file left
}

}  // namespace
