// The texts of flight summaries (export/flightsummary.h): JSON and a CSV logbook for programs, and
// labelled lines for reading. Every form lists the same 23 values in the same order, under these
// keys: file, records, version, start_date, start_time, time_zone, duration_s, home_lat, home_lon,
// max_distance_m, path_length_m, takeoff_altitude_m, max_altitude_m, max_height_m, max_speed,
// start_voltage_v, min_voltage_v, max_current_a, avg_current_a, consumed_mah,
// min_video_voltage_v, min_temperature_c, max_temperature_c.
//
// Number texts never depend on the locale.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "export/flightsummary.h"

// A JSON array with one object per summary, each with exactly the keys above in that order, on
// one line, followed by LF. start_date is "YYYY-MM-DD", start_time "HH:MM:SS"; records, version,
// time_zone, duration_s and the temperatures are integers (whole by their nature); the other
// numbers are the shortest text that reads back as the same double ("12.5", "100.0"). A value
// that is not known is null. Bytes of the file name that are not UTF-8 become U+FFFD.
std::string SummaryJson(const std::vector<TFlightSummary>& Summaries);

// A CSV logbook, RFC 4180 with CR LF line ends: the header row of the keys, then one row per
// summary with every number exactly as in the JSON and an unknown value as an empty field. The
// file name is shown as in the report (DisplayableFileName: bytes that are not UTF-8 and control
// characters other than tab, CR and LF become U+FFFD) and quoted when it holds a comma, a quote,
// CR or LF. Each returns its row with the line end.
std::string SummaryCsvHeader();
std::string SummaryCsvRow(const TFlightSummary& Summary);

// One line per value, label and value for reading, in key order: lengths in metres to 0.1 m, from
// 1 km on in kilometres to 0.01 km ("1.23 km"); altitudes, speed, volts and amperes to one
// decimal; mAh whole; coordinates to six decimals (what the log stores); the duration as h:mm:ss;
// the time zone as "UTC+2"; an unknown value as "unknown". The file name as in the CSV, with tab,
// CR and LF shown as U+FFFD too so that it stays one line.
std::vector<std::pair<std::string, std::string>> SummaryLines(const TFlightSummary& Summary);
// The keys above, in key order: the key of each line of SummaryLines.
std::vector<std::string_view> SummaryKeys();

// The lines of SummaryLines as one block, "Label: value" with the values aligned, each line
// ending in LF.
std::string SummaryText(const TFlightSummary& Summary);
