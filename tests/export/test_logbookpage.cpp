// The logbook page: its totals, the texts of its links and times, and what its table and its list
// of failed logs hold. Sorting in a real browser is tested in tests/interop/test_flightpage_browser.py.
#include <gtest/gtest.h>

#include <iterator>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "export/logbookpage.h"

namespace {

// Every flight gets ten records and version 2. Its page is File with its last two characters
// replaced by ".html", so "a.r" links to "a.html".
TLogbookFlight FlightOf(const std::string& File, std::optional<int64_t> DurationS, std::optional<double> PathLengthM) {
  TLogbookFlight flight;
  flight.Summary.File = File;
  flight.Summary.Records = 10;
  flight.Summary.Version = 2;
  flight.Summary.DurationS = DurationS;
  flight.Summary.PathLengthM = PathLengthM;
  flight.Page = File.substr(0, File.size() - 2) + ".html";
  return flight;
}

// The cells of the row that links to Page: data-key, data-v (or "-" for none) and text.
std::vector<std::vector<std::string>> CellsOfRow(const std::string& Html, const std::string& Page) {
  const size_t link = Html.find("href=\"" + Page + "\"");
  if (link == std::string::npos) return {};
  // The row is cut from the nearest "<tr" before the link to the first "</tr>" after it, leaving
  // the closing tag out; the link must therefore sit inside a row.
  const size_t start = Html.rfind("<tr", link), end = Html.find("</tr>", link);
  const std::string row = Html.substr(start, end - start);
  // Each match is a td with a lowercase data-key, an optional data-v and a text taken lazily up to
  // the first </td>.
  static const std::regex cell(R"re(<td data-key="([a-z_]+)"(?: data-v="([^"]*)")?>(.*?)</td>)re");
  std::vector<std::vector<std::string>> cells;
  for (auto it = std::sregex_iterator(row.begin(), row.end(), cell); it != std::sregex_iterator(); ++it)
    cells.push_back({(*it)[1], (*it)[2].matched ? (*it)[2].str() : "-", (*it)[3]});
  return cells;
}

// Compiles Pattern on every call and counts its non-overlapping matches in Text.
size_t CountMatches(const std::string& Text, const std::string& Pattern) {
  const std::regex pattern(Pattern);
  return static_cast<size_t>(std::distance(std::sregex_iterator(Text.begin(), Text.end(), pattern), std::sregex_iterator()));
}

// Seconds round to the nearest minute with halves going up: 29 s is 0:00, 30 s is 0:01 and 59:30
// becomes 1:00. Hours are not capped, and a negative duration shows as 0:00.
TEST(LogbookTexts, FlightTimeAsHoursAndMinutes) {
  const std::pair<int64_t, const char*> cases[] = {
      {0, "0:00"},     {29, "0:00"},     {30, "0:01"},     {59 * 60 + 29, "0:59"},
      {59 * 60 + 30, "1:00"}, {3600 * 12 + 5 * 60, "12:05"}, {130 * 3600 + 59 * 60, "130:59"}, {-5, "0:00"},
  };
  for (const auto& [seconds, text] : cases) EXPECT_EQ(HoursMinutesText(seconds), text) << seconds;
}

// Letters, digits, "-", "_", "~", "." and "/" stay as they are. Every other byte becomes "%" and
// two uppercase hex digits, including "%" itself, ":", "\\", each byte of a UTF-8 sequence, and a
// byte that is not valid UTF-8.
TEST(LogbookTexts, RelativeLinksKeepEveryFileName) {
  const std::pair<std::string, std::string> cases[] = {
      {"flight.html", "flight.html"},
      {"../pages/a-b_c~1.html", "../pages/a-b_c~1.html"},
      {"my flight #2?.html", "my%20flight%20%232%3F.html"},
      {"100%.html", "100%25.html"},
      {"a&b\"<c>'.html", "a%26b%22%3Cc%3E%27.html"},
      {"Fl\xC3\xBCg.html", "Fl%C3%BCg.html"},
      {"bad\xFF.html", "bad%FF.html"},
      {"c:x\\y.html", "c%3Ax%5Cy.html"},
  };
  for (const auto& [path, link] : cases) EXPECT_EQ(RelativeLink(path), link) << path;
}

// Totals skip unknown values: durations of 600 + 3000 = 3600 s show as 1:00, and path lengths of
// 1500.5 + 250.25 = 1750.75 m show as 1.75 km. The flight count still includes all three flights.
TEST(LogbookTotals, SumTheKnownDurationsAndPathLengths) {
  const std::vector<TLogbookFlight> flights = {FlightOf("a.r", 600, 1500.5), FlightOf("b.r", std::nullopt, 250.25),
                                               FlightOf("c.r", 3000, std::nullopt)};
  const TLogbookTotals totals = LogbookTotals(flights);
  EXPECT_EQ(totals.Flights, 3u);
  EXPECT_EQ(totals.DurationS, 3600);
  EXPECT_DOUBLE_EQ(totals.PathLengthM, 1750.75);
  const std::string html = LogbookHtml(flights, {});
  EXPECT_NE(html.find("<div data-key=\"flights\"><dt>Flights</dt><dd>3</dd></div>"), std::string::npos);
  EXPECT_NE(html.find("<div data-key=\"flight_time\"><dt>Flight time</dt><dd>1:00</dd></div>"), std::string::npos);
  EXPECT_NE(html.find("<div data-key=\"path_length_km\"><dt>Path length</dt><dd>1.75 km</dd></div>"),
            std::string::npos);

  // With no flights the totals are zero, the time shows as 0:00, and a "No flights" paragraph
  // takes the place of the table.
  const TLogbookTotals none = LogbookTotals({});
  EXPECT_EQ(none.Flights, 0u);
  const std::string empty = LogbookHtml({}, {});
  EXPECT_NE(empty.find("<dd>0:00</dd>"), std::string::npos);
  EXPECT_NE(empty.find("<p class=\"empty\">No flights</p>"), std::string::npos);
  EXPECT_EQ(empty.find("<table"), std::string::npos);
}

// One flight has every reading set except the minimum voltage, and a bare flight keeps the
// defaults of FlightOf; the first row's cells must match exactly and in column order.
TEST(LogbookPage, ARowPerFlightWithItsReadingsAndExactSortValues) {
  TLogbookFlight flight = FlightOf("day <1> & \"x\".r", 3725, 12345.678);
  flight.Page = "pages/day <1> & \"x\".html";
  flight.Summary.StartDate = std::chrono::year{2024} / 6 / 15;
  flight.Summary.StartTime = 10 * 3600 + 30 * 60 + 5;
  flight.Summary.MaxHeightM = 135.8;
  flight.Summary.MaxDistanceM = 999.94;
  flight.Summary.ConsumedMah = 1274.688;
  flight.Summary.MinVoltageV = std::nullopt;
  flight.Events = 17;
  TLogbookFlight bare = FlightOf("bare.r", std::nullopt, std::nullopt);
  const std::vector<TLogbookFlight> flights = {flight, bare};
  const std::string html = LogbookHtml(flights, {});

  // data-v holds the exact value for sorting, while the text is rounded for reading: 37805 s is
  // 10:30:05, 3725 s is 1:02:05, 12345.678 m is 12.35 km and 1274.688 mAh is 1275 mAh. The file
  // name is HTML-escaped in both places and percent-escaped in the link.
  const std::vector<std::vector<std::string>> expected = {
      {"file", "day &lt;1&gt; &amp; &quot;x&quot;.r", "<a href=\"pages/day%20%3C1%3E%20%26%20%22x%22.html\">day &lt;1&gt; &amp; &quot;x&quot;.r</a>"},
      {"start_date", "2024-06-15", "2024-06-15"},
      {"start_time", "37805", "10:30:05"},
      {"duration_s", "3725", "1:02:05"},
      {"max_height_m", "135.8", "135.8 m"},
      {"max_distance_m", "999.94", "999.9 m"},
      {"path_length_m", "12345.678", "12.35 km"},
      {"consumed_mah", "1274.688", "1275 mAh"},
      {"min_voltage_v", "-", "unknown"},
      {"events", "17", "17"},
  };
  EXPECT_EQ(CellsOfRow(html, "pages/day%20%3C1%3E%20%26%20%22x%22.html"), expected);
  const auto bareCells = CellsOfRow(html, "bare.html");
  ASSERT_EQ(bareCells.size(), expected.size());
  // Index 0 is the file cell and the last index is events, so the loop covers only the readings;
  // for the bare flight each has no data-v and reads "unknown".
  for (size_t i = 1; i + 1 < bareCells.size(); ++i) {
    EXPECT_EQ(bareCells[i][1], "-") << bareCells[i][0];
    EXPECT_EQ(bareCells[i][2], "unknown") << bareCells[i][0];
  }
  // Events are a count, so a bare flight shows 0 rather than unknown.
  EXPECT_EQ(bareCells.back(), (std::vector<std::string>{"events", "0", "0"}));
  // The rows in the order given, numbered for the script's stable sort.
  EXPECT_LT(html.find(R"(<tr data-i="0"><td data-key="file" data-v="day)"),
            html.find(R"(<tr data-i="1"><td data-key="file" data-v="bare.r")"));
  // Every column sorts: a heading button per column, numbers or texts.
  EXPECT_EQ(CountMatches(html, R"re(<th scope="col" data-key="[a-z_]+" data-type="(number|text)"><button type="button">)re"),
            10u);
}

// Failures are listed after the table in the order given, one li per log, with both the log name
// and the reason HTML-escaped. Without failures the whole section is left out.
TEST(LogbookPage, FailedLogsAreListedUnderTheTableWithTheirReasons) {
  const std::vector<TLogbookFlight> flights = {FlightOf("good.r", 60, 10)};
  const std::vector<TLogbookFailure> failures = {{"empty.r", "no flight records: the file is empty"},
                                                 {"<odd>.r", "cannot read: \"<odd>.r\" & more"}};
  const std::string html = LogbookHtml(flights, failures);
  const size_t table = html.find("</table>"), list = html.find("<h2 id=\"failures-title\">Not in the logbook</h2>");
  ASSERT_NE(list, std::string::npos);
  EXPECT_LT(table, list);
  EXPECT_NE(html.find("<li><span class=\"log\">empty.r</span>: <span class=\"reason\">no flight records: the file is "
                      "empty</span></li>\n<li><span class=\"log\">&lt;odd&gt;.r</span>: <span class=\"reason\">cannot "
                      "read: &quot;&lt;odd&gt;.r&quot; &amp; more</span></li>"),
            std::string::npos)
      << html;
  EXPECT_EQ(LogbookHtml(flights, {}).find("<section class=\"failures\""), std::string::npos);
  // The only script is the page's own, allowed by its hash; nothing loads from elsewhere.
  EXPECT_EQ(CountMatches(html, "<script"), 1u);
  EXPECT_NE(html.find("default-src 'none'"), std::string::npos);
  EXPECT_NE(html.find("script-src 'sha256-"), std::string::npos);
}

}  // namespace
