/*
 * Builds the logbook page as one HTML string, in this order: the head with the page's style and
 * its script's hash, the totals, the table, the failures section and the inline script. The
 * table's columns come from one static list. For each column, a sort function gives the exact
 * value, written as data-v, and the summary's reading of the same key gives the cell's text.
 * SaveLogbookPage builds the whole page first and only then writes it to the file.
 */
#include "export/logbookpage.h"

#include <algorithm>
#include <charconv>
#include <functional>
#include <iterator>
#include <optional>
#include <utility>
#include <vector>

#include "base/numtext.h"
#include "base/streams.h"
#include "export/htmltext.h"
#include "export/logbookpageassets.h"
#include "export/summarytext.h"
#include "export/valuetext.h"

namespace {

// The table's columns. The cell's text is the summary's line of the same key (the file name as a
// link to the flight's page for "file", the events' count for "events"); the sort value is the
// exact value behind it, or none when it is unknown.
struct TLogbookColumn {
  // Written as data-key on headings and cells, and matched against SummaryKeys to find a cell's
  // text; "file" and "events" are filled apart in AppendRow.
  std::string_view Key;
  std::string_view Heading;
  // Becomes data-type "number" or "text" on the column's heading.
  bool Numeric;
  // Returns nullopt when the value is unknown, which leaves data-v out of that cell.
  std::function<std::optional<std::string>(const TLogbookFlight&)> SortValue;
};

// The shortest text that reads back as the same double: the script sorts by the exact values.
std::optional<std::string> NumberOf(const std::optional<double>& Value) {
  if (!Value) return std::nullopt;
  char text[32];
  // to_chars without a precision writes the shortest form that reads back exactly, e.g. 0.1 as
  // "0.1"; 32 bytes hold any double written this way.
  const std::to_chars_result end = std::to_chars(std::begin(text), std::end(text), *Value);
  return std::string(text, end.ptr);
}

template <typename TInteger>
std::optional<std::string> IntegerOf(const std::optional<TInteger>& Value) {
  if (!Value) return std::nullopt;
  std::string text;
  // Widened to int64_t so one AppendInt serves every integer type, size_t included.
  AppendInt(text, static_cast<int64_t>(*Value));
  return text;
}

// The text of the summary's line of Key.
std::string LineText(const TFlightSummary& Summary, std::string_view Key) {
  // Rebuilds all summary lines and walks them in step with the keys; a key that is not found gives
  // an empty text.
  const auto lines = SummaryLines(Summary);
  const auto keys = SummaryKeys();
  for (size_t i = 0; i < keys.size() && i < lines.size(); ++i)
    if (keys[i] == Key) return lines[i].second;
  return {};
}

// Built once, on first use; the order of this list is the column order of both the headings and
// every row.
const std::vector<TLogbookColumn>& Columns() {
  static const std::vector<TLogbookColumn> columns = {
      {"file", "File", false, [](const TLogbookFlight& F) { return std::optional<std::string>(F.Summary.File); }},
      {"start_date", "Date", false,
       [](const TLogbookFlight& F) {
         // The ISO date sorts as text.
         return F.Summary.StartDate ? std::optional<std::string>(LineText(F.Summary, "start_date")) : std::nullopt;
       }},
      {"start_time", "Start", true, [](const TLogbookFlight& F) { return IntegerOf(F.Summary.StartTime); }},
      {"duration_s", "Duration", true, [](const TLogbookFlight& F) { return IntegerOf(F.Summary.DurationS); }},
      {"max_height_m", "Max height", true, [](const TLogbookFlight& F) { return NumberOf(F.Summary.MaxHeightM); }},
      {"max_distance_m", "Max distance", true,
       [](const TLogbookFlight& F) { return NumberOf(F.Summary.MaxDistanceM); }},
      {"path_length_m", "Path length", true, [](const TLogbookFlight& F) { return NumberOf(F.Summary.PathLengthM); }},
      {"consumed_mah", "Consumed", true, [](const TLogbookFlight& F) { return NumberOf(F.Summary.ConsumedMah); }},
      {"min_voltage_v", "Min voltage", true, [](const TLogbookFlight& F) { return NumberOf(F.Summary.MinVoltageV); }},
      {"events", "Events", true, [](const TLogbookFlight& F) { return IntegerOf(std::optional<size_t>(F.Events)); }},
  };
  return columns;
}

void AppendTotals(std::string& Out, std::span<const TLogbookFlight> Flights) {
  const TLogbookTotals totals = LogbookTotals(Flights);
  std::string flights;
  // Counts every flight, including those whose duration or path length is unknown.
  AppendInt(flights, static_cast<int64_t>(totals.Flights));
  const std::pair<std::string_view, std::string> items[] = {
      {"flights", flights},
      {"flight_time", HoursMinutesText(totals.DurationS)},
      {"path_length_km", FixedText(totals.PathLengthM / 1000, 2) + " km"},
  };
  // labels[i] names items[i]; the loop runs over items, so labels must keep the same order and at
  // least as many entries.
  const std::string_view labels[] = {"Flights", "Flight time", "Path length"};
  Out += "<dl class=\"totals\">\n";
  for (size_t i = 0; i < std::size(items); ++i) {
    Out += "<div data-key=\"";
    Out += items[i].first;
    Out += "\"><dt>";
    Out += labels[i];
    Out += "</dt><dd>";
    // Only the values are escaped; the keys and labels are literals and are written as they are.
    AppendHtmlText(Out, items[i].second);
    Out += "</dd></div>\n";
  }
  Out += "</dl>\n";
}

void AppendRow(std::string& Out, size_t Index, const TLogbookFlight& Flight) {
  const auto lines = SummaryLines(Flight.Summary);
  const auto keys = SummaryKeys();
  Out += "<tr data-i=\"";
  // data-i holds the row's index in Flights as given.
  AppendInt(Out, static_cast<int64_t>(Index));
  Out += "\">";
  for (const TLogbookColumn& column : Columns()) {
    Out += "<td data-key=\"";
    Out += column.Key;
    Out += '"';
    // The sort value is escaped into the attribute; a cell with no data-v marks an unknown value.
    if (const std::optional<std::string> value = column.SortValue(Flight)) {
      Out += " data-v=\"";
      AppendHtmlText(Out, *value);
      Out += '"';
    }
    Out += '>';
    // The href is percent-encoded by RelativeLink, so only the shown file name needs HTML
    // escaping.
    if (column.Key == "file") {
      Out += "<a href=\"";
      Out += RelativeLink(Flight.Page);
      Out += "\">";
      AppendHtmlText(Out, Flight.Summary.File);
      Out += "</a>";
    } else if (column.Key == "events") {
      AppendInt(Out, static_cast<int64_t>(Flight.Events));
    } else {
      // Other cells show the summary's reading of the same key; a column key that is missing from
      // SummaryKeys leaves the cell empty.
      for (size_t i = 0; i < keys.size() && i < lines.size(); ++i)
        if (keys[i] == column.Key) AppendHtmlText(Out, lines[i].second);
    }
    Out += "</td>";
  }
  Out += "</tr>\n";
}

void AppendTable(std::string& Out, std::span<const TLogbookFlight> Flights) {
  // With no flights there is no table, only the notice; the totals above still show 0 flights,
  // "0:00" and zero km.
  if (Flights.empty()) {
    Out += "<p class=\"empty\">No flights</p>\n";
    return;
  }
  Out += "<div class=\"table-box\">\n<table id=\"logbook\">\n<thead><tr>";
  for (const TLogbookColumn& column : Columns()) {
    Out += "<th scope=\"col\" data-key=\"";
    Out += column.Key;
    Out += "\" data-type=\"";
    Out += column.Numeric ? "number" : "text";
    Out += "\"><button type=\"button\">";
    Out += column.Heading;
    Out += "</button></th>";
  }
  Out += "</tr></thead>\n<tbody>\n";
  // Rows keep the order given, and index i becomes the row's data-i.
  for (size_t i = 0; i < Flights.size(); ++i) AppendRow(Out, i, Flights[i]);
  Out += "</tbody>\n</table>\n</div>\n";
}

void AppendFailures(std::string& Out, std::span<const TLogbookFailure> Failures) {
  // No failures means no section at all, rather than an empty list.
  if (Failures.empty()) return;
  Out += "<section class=\"failures\" aria-labelledby=\"failures-title\">\n"
         "<h2 id=\"failures-title\">Not in the logbook</h2>\n<ul>\n";
  for (const TLogbookFailure& failure : Failures) {
    Out += "<li><span class=\"log\">";
    AppendHtmlText(Out, failure.Log);
    Out += "</span>: <span class=\"reason\">";
    AppendHtmlText(Out, failure.Reason);
    Out += "</span></li>\n";
  }
  Out += "</ul>\n</section>\n";
}

}  // namespace

TLogbookTotals LogbookTotals(std::span<const TLogbookFlight> Flights) {
  TLogbookTotals totals;
  totals.Flights = Flights.size();
  for (const TLogbookFlight& flight : Flights) {
    // value_or(0) makes an unknown duration or path length add nothing, while the flight is still
    // counted.
    totals.DurationS += flight.Summary.DurationS.value_or(0);
    totals.PathLengthM += flight.Summary.PathLengthM.value_or(0);
  }
  return totals;
}

std::string HoursMinutesText(int64_t Seconds) {
  // Negative times count as zero, and the +30 rounds half up: 7,529 s gives (7529 + 30) / 60 = 125
  // minutes, which reads "2:05".
  const int64_t minutes = (std::max<int64_t>(Seconds, 0) + 30) / 60;
  std::string text;
  AppendInt(text, minutes / 60);
  text += ':';
  // Minutes are padded to two digits; hours are not padded and are not wrapped at 24.
  if (minutes % 60 < 10) text += '0';
  AppendInt(text, minutes % 60);
  return text;
}

std::string RelativeLink(std::string_view Path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string link;
  link.reserve(Path.size());
  for (const char c : Path) {
    // Each byte is taken as unsigned so that bytes above 127 become two hex digits; a space
    // becomes %20 and "#" becomes %23.
    const auto byte = static_cast<unsigned char>(c);
    if ((byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') ||
        c == '-' || c == '.' || c == '_' || c == '~' || c == '/') {
      link += c;
    } else {
      link += '%';
      link += kHex[byte >> 4];
      link += kHex[byte & 15];
    }
  }
  return link;
}

std::string LogbookHtml(std::span<const TLogbookFlight> Flights, std::span<const TLogbookFailure> Failures) {
  std::string out;
  // This is only an estimate of the page's size to cut down reallocation; the string grows past it
  // when needed.
  out.reserve(4096 + Flights.size() * 1024);
  const std::string_view styles[] = {kLogbookPageStyle};
  // The script's hash goes into the head so that the page's policy allows the inline script
  // written near the end.
  const std::string_view scripts[] = {kLogbookPageScriptHash};
  AppendHtmlHead(out, {"Flight logbook", styles, scripts});
  out += "<header>\n<h1>Flight logbook</h1>\n";
  AppendTotals(out, Flights);
  out += "</header>\n<main>\n";
  AppendTable(out, Flights);
  AppendFailures(out, Failures);
  out += "</main>\n";
  // The script is written after the table and the failures, so those elements are already parsed
  // when it runs.
  AppendInlineScript(out, kLogbookPageScript);
  AppendHtmlEnd(out);
  return out;
}

void SaveLogbookPage(const std::string& FileName, std::span<const TLogbookFlight> Flights,
                     std::span<const TLogbookFailure> Failures) {
  // The page is built in full before the file is opened.
  const std::string page = LogbookHtml(Flights, Failures);
  // An uncommitted stream removes its temporary file, so a failure leaves the target as it was.
  TSafeFileStream file(FileName);
  file.Write(page.data(), static_cast<int64_t>(page.size()));
  file.Commit();
}
