/*
 * Turns a flight summary into JSON, CSV and plain text from a single field table. Each field pairs
 * a key and a label with two functions: one gives its JSON value, the other its reading text.
 * SummaryJson and the CSV rows use the JSON values, so both forms agree and show an absent value
 * as null or an empty field. SummaryLines and SummaryText use the readings. The table's order is
 * the order of the JSON keys, the CSV columns and the text lines alike.
 */
#include "export/summarytext.h"

#include <algorithm>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string_view>

#include "base/numtext.h"
#include "export/flighttime.h"
#include "export/flyreport.h"
#include "export/valuetext.h"
#include "flightlog/flydisplay.h"

namespace {

using TJson = nlohmann::ordered_json;
using TSummary = TFlightSummary;

// The reading for every absent value.
constexpr std::string_view kUnknown = "unknown";

// ---- texts of single values

std::string DateText(std::chrono::year_month_day Date) {
  // Ten characters hold yyyy-mm-dd; PutIsoDate returns the end of what it wrote.
  char text[10];
  return std::string(text, PutIsoDate(text, Date));
}

std::string Duration(int64_t Seconds) {
  // Hours are not wrapped at 24: 93,784 s reads "26:03:04".
  return IntText(Seconds / 3600) + ":" + ZeroPadded(Seconds / 60 % 60, 2) + ":" + ZeroPadded(Seconds % 60, 2);
}

// The sign always shows: 0 reads "UTC+0" and -5 reads "UTC-5".
std::string TimeZoneText(int Hours) { return std::string("UTC") + (Hours < 0 ? "-" : "+") + IntText(Hours < 0 ? -Hours : Hours); }

template <typename T>
TJson JsonOf(const std::optional<T>& Value) {
  // Null stands for an unknown value in JSON; in CSV it becomes an empty field.
  return Value ? TJson(*Value) : TJson(nullptr);
}

template <typename T, typename TFormat>
TJson JsonOf(const std::optional<T>& Value, TFormat Format) {
  return Value ? TJson(Format(*Value)) : TJson(nullptr);
}

template <typename T, typename TFormat>
std::string Reading(const std::optional<T>& Value, TFormat Format) {
  return Value ? Format(*Value) : std::string(kUnknown);
}

auto WithDecimals(int Decimals, std::string_view Unit) {
  // The lambda captures Unit as a view, so it must point to text that outlives it; every use below
  // passes a literal.
  return [Decimals, Unit](double Value) { return FixedText(Value, Decimals) + std::string(Unit); };
}

// ---- the fields, in key order: one place for keys, labels and both kinds of text

struct TSummaryField {
  std::string_view Key;
  std::string_view Label;
  // These are plain function pointers, so the captureless lambdas below convert to them and the
  // table can be constexpr.
  TJson (*Json)(const TSummary&);
  std::string (*Reading)(const TSummary&);
};

// Home coordinates read with six decimals and a degree sign, and the consumed charge reads as
// whole mAh, e.g. 1234.6 as "1235 mAh".
constexpr TSummaryField kFields[] = {
    {"file", "File", [](const TSummary& S) { return TJson(S.File); },
     [](const TSummary& S) { return OneLineFileName(S.File); }},
    {"records", "Records", [](const TSummary& S) { return TJson(S.Records); },
     [](const TSummary& S) { return IntText(S.Records); }},
    {"version", "Log version", [](const TSummary& S) { return TJson(S.Version); },
     [](const TSummary& S) { return IntText(S.Version); }},
    {"start_date", "Start date", [](const TSummary& S) { return JsonOf(S.StartDate, DateText); },
     [](const TSummary& S) { return Reading(S.StartDate, DateText); }},
    {"start_time", "Start time", [](const TSummary& S) { return JsonOf(S.StartTime, TimeOfDayText); },
     [](const TSummary& S) { return Reading(S.StartTime, TimeOfDayText); }},
    {"time_zone", "Time zone", [](const TSummary& S) { return JsonOf(S.TimeZone); },
     [](const TSummary& S) { return Reading(S.TimeZone, TimeZoneText); }},
    {"duration_s", "Duration", [](const TSummary& S) { return JsonOf(S.DurationS); },
     [](const TSummary& S) { return Reading(S.DurationS, Duration); }},
    {"home_lat", "Home latitude", [](const TSummary& S) { return JsonOf(S.HomeLat); },
     [](const TSummary& S) { return Reading(S.HomeLat, WithDecimals(6, "°")); }},
    {"home_lon", "Home longitude", [](const TSummary& S) { return JsonOf(S.HomeLon); },
     [](const TSummary& S) { return Reading(S.HomeLon, WithDecimals(6, "°")); }},
    {"max_distance_m", "Max distance from home", [](const TSummary& S) { return JsonOf(S.MaxDistanceM); },
     [](const TSummary& S) { return Reading(S.MaxDistanceM, LengthText); }},
    {"path_length_m", "Distance flown", [](const TSummary& S) { return JsonOf(S.PathLengthM); },
     [](const TSummary& S) { return Reading(S.PathLengthM, LengthText); }},
    {"takeoff_altitude_m", "Take-off altitude", [](const TSummary& S) { return JsonOf(S.TakeoffAltitudeM); },
     [](const TSummary& S) { return Reading(S.TakeoffAltitudeM, AltitudeText); }},
    {"max_altitude_m", "Max altitude", [](const TSummary& S) { return JsonOf(S.MaxAltitudeM); },
     [](const TSummary& S) { return Reading(S.MaxAltitudeM, AltitudeText); }},
    {"max_height_m", "Max height above take-off", [](const TSummary& S) { return JsonOf(S.MaxHeightM); },
     [](const TSummary& S) { return Reading(S.MaxHeightM, AltitudeText); }},
    {"max_speed", "Max speed", [](const TSummary& S) { return JsonOf(S.MaxSpeed); },
     [](const TSummary& S) { return Reading(S.MaxSpeed, SpeedText); }},
    {"start_voltage_v", "Start voltage", [](const TSummary& S) { return JsonOf(S.StartVoltageV); },
     [](const TSummary& S) { return Reading(S.StartVoltageV, VoltageText); }},
    {"min_voltage_v", "Min voltage", [](const TSummary& S) { return JsonOf(S.MinVoltageV); },
     [](const TSummary& S) { return Reading(S.MinVoltageV, VoltageText); }},
    {"max_current_a", "Max current", [](const TSummary& S) { return JsonOf(S.MaxCurrentA); },
     [](const TSummary& S) { return Reading(S.MaxCurrentA, CurrentText); }},
    {"avg_current_a", "Average current", [](const TSummary& S) { return JsonOf(S.AvgCurrentA); },
     [](const TSummary& S) { return Reading(S.AvgCurrentA, CurrentText); }},
    {"consumed_mah", "Consumed", [](const TSummary& S) { return JsonOf(S.ConsumedMah); },
     [](const TSummary& S) { return Reading(S.ConsumedMah, WithDecimals(0, " mAh")); }},
    {"min_video_voltage_v", "Min video voltage", [](const TSummary& S) { return JsonOf(S.MinVideoVoltageV); },
     [](const TSummary& S) { return Reading(S.MinVideoVoltageV, VoltageText); }},
    {"min_temperature_c", "Min temperature", [](const TSummary& S) { return JsonOf(S.MinTemperatureC); },
     [](const TSummary& S) { return Reading(S.MinTemperatureC, TemperatureText); }},
    {"max_temperature_c", "Max temperature", [](const TSummary& S) { return JsonOf(S.MaxTemperatureC); },
     [](const TSummary& S) { return Reading(S.MaxTemperatureC, TemperatureText); }},
};
// This count must change along with the table, so that adding or dropping a field is a deliberate
// choice.
static_assert(std::size(kFields) == 23, "a summary has 23 keys");

// ---- CSV

std::string CsvValue(const TJson& Value) {
  if (Value.is_null()) return "";
  // String values (the file name, and the date and time texts) go through DisplayableFileName and
  // CSV quoting; numbers are written as the JSON dump writes them.
  if (Value.is_string()) return CsvField(DisplayableFileName(Value.get<std::string>()));
  return Value.dump();
}

}  // namespace

std::string SummaryJson(const std::vector<TFlightSummary>& Summaries) {
  TJson array = TJson::array();
  for (const TFlightSummary& summary : Summaries) {
    TJson object = TJson::object();
    for (const TSummaryField& field : kFields) object[std::string(field.Key)] = field.Json(summary);
    array.push_back(std::move(object));
  }
  // dump(-1) writes everything on one line. The replace handler turns invalid UTF-8, for example
  // in a file name, into replacement characters instead of throwing.
  return array.dump(-1, ' ', false, TJson::error_handler_t::replace) + "\n";
}

std::string SummaryCsvHeader() {
  std::string row;
  for (const TSummaryField& field : kFields) {
    // The keys are plain identifiers, so the header needs no quoting.
    if (!row.empty()) row += ',';
    row += field.Key;
  }
  // Header and rows both end in CR LF.
  return row + "\r\n";
}

std::string SummaryCsvRow(const TFlightSummary& Summary) {
  std::string row;
  for (const TSummaryField& field : kFields) {
    // The comma depends on the field's position rather than on row.empty(), because an empty first
    // value would otherwise drop the separator after it.
    if (&field != std::begin(kFields)) row += ',';
    row += CsvValue(field.Json(Summary));
  }
  return row + "\r\n";
}

std::vector<std::pair<std::string, std::string>> SummaryLines(const TFlightSummary& Summary) {
  std::vector<std::pair<std::string, std::string>> lines;
  // The pairs follow the table's order, which SummaryKeys shares, so callers can match a key to
  // its line by index.
  for (const TSummaryField& field : kFields) lines.emplace_back(field.Label, field.Reading(Summary));
  return lines;
}

std::vector<std::string_view> SummaryKeys() {
  std::vector<std::string_view> keys;
  for (const TSummaryField& field : kFields) keys.push_back(field.Key);
  return keys;
}

std::string SummaryText(const TFlightSummary& Summary) {
  const std::vector<std::pair<std::string, std::string>> lines = SummaryLines(Summary);
  size_t width = 0;
  // Every value starts in one column: the longest label, "Max height above take-off" (25
  // characters), gets one space after its colon, and "File" gets 22.
  for (const auto& [label, value] : lines) width = std::max(width, label.size());
  std::string text;
  for (const auto& [label, value] : lines) {
    text += label;
    text += ':';
    text.append(width - label.size() + 1, ' ');
    text += value;
    text += '\n';
  }
  return text;
}
