#include "export/eventtext.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iterator>
#include <nlohmann/json.hpp>

#include "base/numtext.h"
#include "export/elapsedaxis.h"
#include "export/flyreport.h"
#include "export/valuetext.h"

namespace {

using TKind = TFlightEventKind;

// ---- the kinds, in kind order: one place for keys, sentences and which values a kind has

enum class TValues { None, Change, Battery, Extreme };

struct TKindText {
  TKind Kind;
  std::string_view Key;
  std::string_view Label;  // the sentence, or its start before the values
  TValues Values;
  std::string (*ValueText)(double);  // the extremes' value for reading
};

constexpr TKindText kKinds[] = {
    {TKind::Mode, "mode", "Flight mode", TValues::Change, nullptr},
    {TKind::State, "state", "State", TValues::Change, nullptr},
    {TKind::PositionLost, "position_lost", "Position lost", TValues::None, nullptr},
    {TKind::PositionRegained, "position_regained", "Position regained", TValues::None, nullptr},
    {TKind::BatteryLow, "battery_low", "Battery low", TValues::Battery, nullptr},
    {TKind::BatteryCritical, "battery_critical", "Battery critical", TValues::Battery, nullptr},
    {TKind::MaxAltitude, "max_altitude", "Max altitude", TValues::Extreme, AltitudeText},
    {TKind::MaxSpeed, "max_speed", "Max speed", TValues::Extreme, SpeedText},
    {TKind::MaxCurrent, "max_current", "Max current", TValues::Extreme, CurrentText},
    {TKind::MinVoltage, "min_voltage", "Min voltage", TValues::Extreme, VoltageText},
    {TKind::MaxDistance, "max_distance", "Max distance from home", TValues::Extreme, LengthText},
};
static_assert(std::size(kKinds) == kFlightEventKinds, "every kind has its texts");
static_assert(std::ranges::all_of(kKinds, [](const TKindText& K) { return &K - kKinds == static_cast<int>(K.Kind); }),
              "the table is in kind order");

const TKindText& TextOf(TKind Kind) { return kKinds[static_cast<size_t>(Kind)]; }

// ---- numbers for programs

// The shortest text that reads back as Value, a finite number, in fixed notation from 0.0001 to
// below 1e15 and in exponent notation outside, a whole number with ".0": what the summary's JSON
// writes.
void AppendNumber(std::string& Out, double Value) {
  const double magnitude = std::fabs(Value);
  const bool fixed = magnitude == 0 || (magnitude >= 1e-4 && magnitude < 1e15);
  char text[64];  // the shortest fixed text below 1e15 has at most 16 + 1 + 21 characters
  const std::to_chars_result result =
      std::to_chars(text, text + sizeof text, Value, fixed ? std::chars_format::fixed : std::chars_format::scientific);
  const std::string_view digits(text, static_cast<size_t>(result.ptr - text));
  Out += digits;
  if (digits.find_first_of(".e") == std::string_view::npos) Out += ".0";
}

// ---- the fields of an event, in order: one place for the keys of the JSON and the CSV

enum class TCell { Null, Number, Text };

struct TColumn {
  std::string_view Key;
  std::optional<TValues> Only;  // the column is a value of these kinds alone; nullopt: of every event
  TCell (*Put)(std::string& Out, const TFlightEvent& Event);  // appends the value's text
};

TCell PutInt(std::string& Out, int64_t Value) {
  AppendInt(Out, Value);
  return TCell::Number;
}

TCell PutNumber(std::string& Out, double Value) {
  if (!std::isfinite(Value)) return TCell::Null;  // no record gives one; JSON has no text for it
  AppendNumber(Out, Value);
  return TCell::Number;
}

TCell PutCoordinate(std::string& Out, const std::optional<TEventPosition>& Position, double TEventPosition::*Axis) {
  if (!Position) return TCell::Null;
  return PutNumber(Out, *Position.*Axis);
}

using TEvent = TFlightEvent;

constexpr TColumn kColumns[] = {
    {"record", std::nullopt, [](std::string& O, const TEvent& E) { return PutInt(O, E.Record); }},
    {"elapsed_s", std::nullopt, [](std::string& O, const TEvent& E) { return PutInt(O, E.ElapsedS); }},
    {"time", std::nullopt,
     [](std::string& O, const TEvent& E) {
       if (!E.TimeOfDay) return TCell::Null;
       AppendTimeOfDay(O, *E.TimeOfDay);
       return TCell::Text;
     }},
    {"kind", std::nullopt,
     [](std::string& O, const TEvent& E) {
       O += EventKindKey(E.Kind);
       return TCell::Text;
     }},
    {"from", TValues::Change, [](std::string& O, const TEvent& E) { return PutInt(O, E.From); }},
    {"to", TValues::Change, [](std::string& O, const TEvent& E) { return PutInt(O, E.To); }},
    {"cells", TValues::Battery, [](std::string& O, const TEvent& E) { return PutInt(O, E.Cells); }},
    {"voltage_v", TValues::Battery, [](std::string& O, const TEvent& E) { return PutNumber(O, E.VoltageV); }},
    {"threshold_v", TValues::Battery, [](std::string& O, const TEvent& E) { return PutNumber(O, E.ThresholdV); }},
    {"value", TValues::Extreme, [](std::string& O, const TEvent& E) { return PutNumber(O, E.Value); }},
    {"lat", std::nullopt,
     [](std::string& O, const TEvent& E) { return PutCoordinate(O, E.Position, &TEventPosition::Lat); }},
    {"lon", std::nullopt,
     [](std::string& O, const TEvent& E) { return PutCoordinate(O, E.Position, &TEventPosition::Lon); }},
};

bool Applies(const TColumn& Column, const TFlightEvent& Event) {
  return !Column.Only || *Column.Only == TextOf(Event.Kind).Values;
}

// Room for the texts of a list, so that a long one is not copied as it grows: about what an event
// takes in each form (a position, a time and a two-digit change).
constexpr size_t kJsonBytesPerEvent = 128;
constexpr size_t kCsvBytesPerEvent = 64;
constexpr size_t kLineBytesPerEvent = 48;

// ---- readable texts

// "m:ss", or "h:mm:ss" from an hour on.
void AppendElapsed(std::string& Out, int64_t Seconds) { ::AppendElapsed(Out, Seconds, Seconds >= 3600); }

void AppendTime(std::string& Out, std::optional<int32_t> TimeOfDay) {
  if (TimeOfDay) {
    AppendTimeOfDay(Out, *TimeOfDay);
  } else {
    Out += "--:--:--";
  }
}

void AppendSentence(std::string& Out, const TFlightEvent& Event) {
  const TKindText& kind = TextOf(Event.Kind);
  Out += kind.Label;
  switch (kind.Values) {
    case TValues::None:
      break;
    case TValues::Change:
      Out += ' ';
      AppendInt(Out, Event.From);
      Out += " -> ";
      AppendInt(Out, Event.To);
      break;
    case TValues::Battery:
      Out += ": " + VoltageText(Event.VoltageV) + " (";
      AppendInt(Out, Event.Cells);
      Out += Event.Cells == 1 ? " cell" : " cells";
      Out += ", below " + VoltageText(Event.ThresholdV) + ")";
      break;
    case TValues::Extreme:
      Out += ": " + kind.ValueText(Event.Value);
      break;
  }
}

// A readable line without its end, the elapsed time right-aligned to Width characters.
void AppendLine(std::string& Out, const TFlightEvent& Event, size_t Width) {
  const size_t start = Out.size();
  AppendElapsed(Out, Event.ElapsedS);
  const size_t length = Out.size() - start;
  if (length < Width) Out.insert(start, Width - length, ' ');
  Out += "  ";
  AppendTime(Out, Event.TimeOfDay);
  Out += "  ";
  AppendSentence(Out, Event);
}

}  // namespace

std::string_view EventKindKey(TFlightEventKind Kind) { return TextOf(Kind).Key; }

std::string ElapsedText(int64_t Seconds) {
  std::string text;
  AppendElapsed(text, Seconds);
  return text;
}

std::string EventTimeText(std::optional<int32_t> TimeOfDay) {
  std::string text;
  AppendTime(text, TimeOfDay);
  return text;
}

std::string EventSentence(const TFlightEvent& Event) {
  std::string text;
  AppendSentence(text, Event);
  return text;
}

std::string EventLine(const TFlightEvent& Event) {
  std::string line;
  AppendLine(line, Event, 0);
  return line;
}

std::string EventsText(const TLogEvents& Log) {
  std::string text = "File: " + OneLineFileName(Log.File) + "\n";
  if (Log.Events.empty()) return text + "No events\n";
  text.reserve(text.size() + Log.Events.size() * kLineBytesPerEvent);
  int64_t longest = 0;
  for (const TFlightEvent& event : Log.Events) longest = std::max(longest, event.ElapsedS);
  const size_t width = ElapsedText(longest).size();  // the text grows with the time
  for (const TFlightEvent& event : Log.Events) {
    AppendLine(text, event, width);
    text += '\n';
  }
  return text;
}

std::string EventsJson(std::span<const TLogEvents> Logs) {
  using TJson = nlohmann::ordered_json;
  size_t events = 0;
  for (const TLogEvents& log : Logs) events += log.Events.size();
  std::string out = "[";
  out.reserve(events * kJsonBytesPerEvent);
  for (const TLogEvents& log : Logs) {
    if (&log != &Logs.front()) out += ',';
    // The name alone goes through the JSON library: it escapes it and replaces bytes that are not
    // UTF-8. The events are written here, in one pass: a library tree of 100,000 events costs
    // ten times as much.
    out += "{\"file\":";
    out += TJson(log.File).dump(-1, ' ', false, TJson::error_handler_t::replace);
    out += ",\"events\":[";
    for (const TFlightEvent& event : log.Events) {
      if (&event != &log.Events.front()) out += ',';
      out += '{';
      bool first = true;
      for (const TColumn& column : kColumns) {
        if (!Applies(column, event)) continue;
        if (!first) out += ',';
        first = false;
        out += '"';
        out += column.Key;
        out += "\":";
        const size_t start = out.size();
        switch (column.Put(out, event)) {
          case TCell::Null:
            out += "null";
            break;
          case TCell::Number:
            break;
          case TCell::Text:  // keys and times: nothing to escape
            out.insert(start, 1, '"');
            out += '"';
            break;
        }
      }
      out += '}';
    }
    out += "]}";
  }
  out += "]\n";
  return out;
}

std::string EventsCsvHeader() {
  std::string row = "file";
  for (const TColumn& column : kColumns) {
    row += ',';
    row += column.Key;
  }
  return row + "\r\n";
}

std::string EventsCsvRows(const TLogEvents& Log) {
  const std::string file = CsvField(DisplayableFileName(Log.File));
  std::string rows;
  rows.reserve(Log.Events.size() * (file.size() + kCsvBytesPerEvent));
  for (const TFlightEvent& event : Log.Events) {
    rows += file;
    for (const TColumn& column : kColumns) {
      rows += ',';
      if (Applies(column, event)) column.Put(rows, event);  // a null appends nothing
    }
    rows += "\r\n";
  }
  return rows;
}
