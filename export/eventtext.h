// The texts of a flight's events (export/flightevents.h): a readable line per event, and JSON and
// CSV for programs. The kinds go by these keys: mode, state, position_lost, position_regained,
// battery_low, battery_critical, max_altitude, max_speed, max_current, min_voltage, max_distance.
// The fields of an event, in this order: record, elapsed_s, time, kind, the values of its kind
// (from, to for mode and state; cells, voltage_v, threshold_v for the battery; value for the
// extremes), lat, lon.
//
// Every text of a list is built in one pass into one string: a log can have as many events as
// records. Number texts never depend on the locale.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "export/flightevents.h"

// The events of one log, under the log's name as the caller gave it (bytes unchanged).
struct TLogEvents {
  std::string File;
  std::vector<TFlightEvent> Events;
};

// The key of a kind: "mode", "battery_low", ...
std::string_view EventKindKey(TFlightEventKind Kind);

// The elapsed time for reading: "m:ss" below an hour ("0:05", "59:59"), "h:mm:ss" from an hour on
// ("1:00:00").
std::string ElapsedText(int64_t Seconds);
// The time of day "hh:mm:ss"; "--:--:--" for an impossible one.
std::string EventTimeText(std::optional<int32_t> TimeOfDay);
// The short sentence of an event, with the summary's units and decimals: "Flight mode 2 -> 3",
// "State 0 -> 1", "Position lost", "Position regained", "Battery low: 10.4 V (3 cells, below
// 10.5 V)", "Battery critical: 9.8 V (3 cells, below 9.9 V)", "Max altitude: 512.3 m", "Max speed:
// 23.4", "Max current: 35.2 A", "Min voltage: 9.8 V", "Max distance from home: 1.23 km".
std::string EventSentence(const TFlightEvent& Event);
// One line for reading, without a line end: the elapsed time, the time of day and the sentence,
// two spaces apart ("0:05  10:30:05  Flight mode 2 -> 3").
std::string EventLine(const TFlightEvent& Event);

// The readable list of one log: a line "File: <name>" (the name on one line, as the summary shows
// it), then one EventLine per event with the elapsed times aligned to the right, or "No events".
// Each line ends in LF.
std::string EventsText(const TLogEvents& Log);

// A JSON array with one object per log, {"file": ..., "events": [...]}, on one line followed by
// LF. Each event is an object with its fields in the order above: record and elapsed_s as
// integers, time "HH:MM:SS" or null, kind its key, from, to and cells integers, the other numbers
// the shortest text that reads back as the same double (a whole number with ".0": "100.0"), lat
// and lon null without a position. Bytes of a file name that are not UTF-8 become U+FFFD.
std::string EventsJson(std::span<const TLogEvents> Logs);

// CSV, RFC 4180 with CR LF line ends: the header row
// file,record,elapsed_s,time,kind,from,to,cells,voltage_v,threshold_v,value,lat,lon
// and one row per event, every number as in the JSON; a value the kind does not have, a missing
// time of day and a missing position are empty fields. The file name is shown as in the summary's
// CSV (DisplayableFileName, quoted when it holds a comma, a quote, CR or LF).
std::string EventsCsvHeader();
std::string EventsCsvRows(const TLogEvents& Log);
