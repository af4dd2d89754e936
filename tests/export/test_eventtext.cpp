// The texts of flight events: sentences and readable lines, JSON and CSV.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "export/eventtext.h"
#include "export/flightevents.h"

namespace {

using TKind = TFlightEventKind;

// Builds an event with optional time of day and position left absent by default. The helpers below
// start from it and set only their own kind's values.
TFlightEvent Event(TKind Kind, int64_t Record = 0, int64_t Elapsed = 0, std::optional<int32_t> Time = std::nullopt,
                   std::optional<TEventPosition> Position = std::nullopt) {
  TFlightEvent event;
  event.Kind = Kind;
  event.Record = Record;
  event.ElapsedS = Elapsed;
  event.TimeOfDay = Time;
  event.Position = Position;
  return event;
}

TFlightEvent Change(TKind Kind, int From, int To) {
  TFlightEvent event = Event(Kind);
  event.From = From;
  event.To = To;
  return event;
}

TFlightEvent Battery(TKind Kind, int Cells, double Volts, double Threshold) {
  TFlightEvent event = Event(Kind);
  event.Cells = Cells;
  event.VoltageV = Volts;
  event.ThresholdV = Threshold;
  return event;
}

TFlightEvent Extreme(TKind Kind, double Value) {
  TFlightEvent event = Event(Kind);
  event.Value = Value;
  return event;
}

// A short name for EventsJson, used by the JSON tests below.
std::string Json(const std::vector<TLogEvents>& Logs) { return EventsJson(Logs); }

TEST(EventText, KindKeys) {
  const std::vector<std::string> keys = {"mode", "state", "position_lost", "position_regained", "battery_low",
                                         "battery_critical", "max_altitude", "max_speed", "max_current",
                                         "min_voltage", "max_distance"};
  // The key list needs one entry per kind, in enum order. The size check makes a kind added
  // without a key fail here instead of indexing past the list.
  ASSERT_EQ(keys.size(), static_cast<size_t>(kFlightEventKinds));
  for (int kind = 0; kind < kFlightEventKinds; ++kind)
    EXPECT_EQ(EventKindKey(static_cast<TKind>(kind)), keys[static_cast<size_t>(kind)]);
}

TEST(EventText, Sentences) {
  const struct {
    TFlightEvent Event;
    std::string Sentence;
  } cases[] = {
      {Change(TKind::Mode, 2, 3), "Flight mode 2 -> 3"},
      {Change(TKind::State, 0, 255), "State 0 -> 255"},
      {Event(TKind::PositionLost), "Position lost"},
      {Event(TKind::PositionRegained), "Position regained"},
      {Battery(TKind::BatteryLow, 3, 10.4, 10.5), "Battery low: 10.4 V (3 cells, below 10.5 V)"},
      {Battery(TKind::BatteryCritical, 1, 2.5, 3.3), "Battery critical: 2.5 V (1 cell, below 3.3 V)"},
      {Battery(TKind::BatteryLow, 2, 0, 7), "Battery low: 0.0 V (2 cells, below 7.0 V)"},
      {Extreme(TKind::MaxAltitude, 512.3), "Max altitude: 512.3 m"},
      {Extreme(TKind::MaxAltitude, -2), "Max altitude: -2.0 m"},
      {Extreme(TKind::MaxAltitude, 2500), "Max altitude: 2500.0 m"},  // an altitude never turns into km
      {Extreme(TKind::MaxSpeed, 23.4), "Max speed: 23.4"},
      {Extreme(TKind::MaxCurrent, 35.2), "Max current: 35.2 A"},
      {Extreme(TKind::MinVoltage, 9.8), "Min voltage: 9.8 V"},
      {Extreme(TKind::MaxDistance, 1234.5), "Max distance from home: 1.23 km"},
      {Extreme(TKind::MaxDistance, 157.25359), "Max distance from home: 157.3 m"},
      {Extreme(TKind::MaxDistance, 999.95), "Max distance from home: 1.00 km"},
      {Extreme(TKind::MaxDistance, 0.01), "Max distance from home: 0.0 m"},
  };
  // Voltages show one decimal in each case, 0 as 0.0, and one cell is singular. Distances below a
  // kilometre are in metres with one decimal, otherwise in km with two: 1234.5 gives 1.23 km, and
  // 999.95 is expected as 1.00 km, not 1000.0 m.
  for (const auto& c : cases) EXPECT_EQ(EventSentence(c.Event), c.Sentence);
}

TEST(EventText, ElapsedAndTimeOfDay) {
  const struct {
    int64_t Seconds;
    std::string Text;
  } elapsed[] = {{0, "0:00"},        {5, "0:05"},       {59, "0:59"},       {60, "1:00"},
                 {754, "12:34"},     {3599, "59:59"},   {3600, "1:00:00"},  {3661, "1:01:01"},
                 {36000, "10:00:00"}, {360000, "100:00:00"}};
  // Under an hour the form is m:ss. From 3600 seconds on it is h:mm:ss, and hours keep growing
  // past 99 instead of wrapping into days.
  for (const auto& c : elapsed) EXPECT_EQ(ElapsedText(c.Seconds), c.Text) << c.Seconds;

  // The argument is seconds since midnight: 37805 is 10*3600 + 30*60 + 5, so 10:30:05. A missing
  // time gives dashes of the same width.
  EXPECT_EQ(EventTimeText(0), "00:00:00");
  EXPECT_EQ(EventTimeText(37805), "10:30:05");
  EXPECT_EQ(EventTimeText(86399), "23:59:59");
  EXPECT_EQ(EventTimeText(std::nullopt), "--:--:--");

  TFlightEvent mode = Change(TKind::Mode, 2, 3);
  mode.ElapsedS = 5;
  mode.TimeOfDay = 37805;
  // A line is the elapsed text, the time text and the sentence joined by two spaces, with no
  // padding at this level.
  EXPECT_EQ(EventLine(mode), "0:05  10:30:05  Flight mode 2 -> 3");
  EXPECT_EQ(EventLine(Event(TKind::PositionLost, 9, 3600)), "1:00:00  --:--:--  Position lost");
}

// A mode change with a position, a record with an impossible time that lost its position, the
// battery low and the farthest point: one event of each group of values.
TLogEvents Fixture(std::string File = "my \"best\", flight.r") {
  // Times follow the elapsed seconds. The battery event comes 60 s after the mode change, so 37805
  // + 60 = 37865 reads 10:31:05. The farthest point at 3600 s is 41400, which reads 11:30:00. The
  // position-lost event has neither a time nor a position, so every output must handle both being
  // absent.
  TFlightEvent mode = Change(TKind::Mode, 2, 3);
  mode.Record = 10;
  mode.ElapsedS = 5;
  mode.TimeOfDay = 37805;
  mode.Position = TEventPosition{-33.8688, 151.2093};
  TFlightEvent battery = Battery(TKind::BatteryLow, 3, 10.4, 10.5);
  battery.Record = 130;
  battery.ElapsedS = 65;
  battery.TimeOfDay = 37865;
  TFlightEvent distance = Extreme(TKind::MaxDistance, 1234.5);
  distance.Record = 7200;
  distance.ElapsedS = 3600;
  distance.TimeOfDay = 41400;
  distance.Position = TEventPosition{-33.8, 151.0};
  return {std::move(File), {mode, Event(TKind::PositionLost, 11, 5), battery, distance}};
}

TEST(EventText, ReadableList) {
  // The elapsed column is right-aligned to its widest entry, here the seven characters of 1:00:00,
  // so 0:05 gets three leading spaces.
  EXPECT_EQ(EventsText(Fixture()),
            "File: my \"best\", flight.r\n"
            "   0:05  10:30:05  Flight mode 2 -> 3\n"
            "   0:05  --:--:--  Position lost\n"
            "   1:05  10:31:05  Battery low: 10.4 V (3 cells, below 10.5 V)\n"
            "1:00:00  11:30:00  Max distance from home: 1.23 km\n");
  // The name stays on one line; no events say so.
  EXPECT_EQ(EventsText({"two\r\nlines\t.r", {}}), "File: two\xEF\xBF\xBD\xEF\xBF\xBDlines\xEF\xBF\xBD.r\nNo events\n");
}

TEST(EventText, JsonWhole) {
  // Quotes in the file name are backslash-escaped. An absent time and an absent position both
  // become null, and a log without events keeps an empty array. The output ends with a newline,
  // and so does an empty list.
  EXPECT_EQ(Json({Fixture(), {"empty.r", {}}}),
            "[{\"file\":\"my \\\"best\\\", flight.r\",\"events\":["
            "{\"record\":10,\"elapsed_s\":5,\"time\":\"10:30:05\",\"kind\":\"mode\",\"from\":2,\"to\":3,"
            "\"lat\":-33.8688,\"lon\":151.2093},"
            "{\"record\":11,\"elapsed_s\":5,\"time\":null,\"kind\":\"position_lost\",\"lat\":null,\"lon\":null},"
            "{\"record\":130,\"elapsed_s\":65,\"time\":\"10:31:05\",\"kind\":\"battery_low\",\"cells\":3,"
            "\"voltage_v\":10.4,\"threshold_v\":10.5,\"lat\":null,\"lon\":null},"
            "{\"record\":7200,\"elapsed_s\":3600,\"time\":\"11:30:00\",\"kind\":\"max_distance\",\"value\":1234.5,"
            "\"lat\":-33.8,\"lon\":151.0}]},"
            "{\"file\":\"empty.r\",\"events\":[]}]\n");
  EXPECT_EQ(Json({}), "[]\n");
}

// Each kind has the common keys and its own values, in order; it parses as JSON.
TEST(EventText, JsonKeysOfEachKind) {
  const std::vector<std::string> change = {"record", "elapsed_s", "time", "kind", "from", "to", "lat", "lon"};
  const std::vector<std::string> bare = {"record", "elapsed_s", "time", "kind", "lat", "lon"};
  const std::vector<std::string> battery = {"record",    "elapsed_s",   "time", "kind", "cells",
                                            "voltage_v", "threshold_v", "lat",  "lon"};
  const std::vector<std::string> extreme = {"record", "elapsed_s", "time", "kind", "value", "lat", "lon"};
  // Indexed by kind in enum order, matching the KindKeys list: two changes, two bare position
  // events, two battery events and five extremes.
  const std::vector<std::string> keys[] = {change,  change,  bare,    bare,    battery, battery,
                                           extreme, extreme, extreme, extreme, extreme};
  TLogEvents log{"keys.r", {}};
  // Each event's record is its kind's index, so the record check below also proves the events come
  // out in the order given.
  for (int kind = 0; kind < kFlightEventKinds; ++kind) log.Events.push_back(Event(static_cast<TKind>(kind), kind));
  // ordered_json keeps keys in the order they appear in the text, so found lists them exactly as
  // written.
  const nlohmann::ordered_json json = nlohmann::ordered_json::parse(Json({log}));
  ASSERT_EQ(json.size(), 1u);
  EXPECT_EQ(json[0]["file"], "keys.r");
  const nlohmann::ordered_json& events = json[0]["events"];
  ASSERT_EQ(events.size(), static_cast<size_t>(kFlightEventKinds));
  for (size_t i = 0; i < events.size(); ++i) {
    std::vector<std::string> found;
    for (const auto& [key, value] : events[i].items()) found.push_back(key);
    EXPECT_EQ(found, keys[i]) << i;
    EXPECT_EQ(events[i]["kind"], EventKindKey(static_cast<TKind>(i)));
    EXPECT_EQ(events[i]["record"], i);
  }
}

// Numbers are the shortest text that reads back as the same double, written as the summary's
// JSON library writes them.
TEST(EventText, JsonNumbers) {
  const struct {
    double Value;
    std::string Text;
  } cases[] = {{100, "100.0"},
               {0, "0.0"},
               {-0.0, "-0.0"},
               {12.3, "12.3"},
               {-33.8688, "-33.8688"},
               {0.0001, "0.0001"},
               {0.00001, "1e-05"},
               {157.25359174123, "157.25359174123"},
               {0.1 + 0.2, "0.30000000000000004"},
               {999999999999999, "999999999999999.0"},
               {1e15, "1e+15"},
               {6371008.8 * 3.141592653589793, "20015114.442035925"}};
  for (const auto& c : cases) {
    const std::string json = Json({{"n.r", {Extreme(TKind::MaxAltitude, c.Value)}}});
    const std::string key = "\"value\":";
    // The value text runs from just after the value key to the next comma, which comes before the
    // lat key.
    const size_t start = json.find(key) + key.size();
    const std::string text = json.substr(start, json.find(',', start) - start);
    EXPECT_EQ(text, c.Text) << c.Text;
    // The second check ties the output to nlohmann's own dump of the double, and the third proves
    // the text parses back to exactly the same value.
    EXPECT_EQ(text, nlohmann::json(c.Value).dump()) << c.Text;
    EXPECT_EQ(nlohmann::json::parse(text).get<double>(), c.Value) << c.Text;
  }
  // No record gives a value that is not a number; should one come, it is null, not invalid JSON.
  const TLogEvents odd{"odd.r", {Extreme(TKind::MaxDistance, std::nan(""))}};
  // Record and elapsed default to 0, and time and position are absent, so every CSV field after
  // the kind is empty, the NaN value included.
  EXPECT_NE(Json({odd}).find("\"value\":null,"), std::string::npos) << Json({odd});
  EXPECT_EQ(EventsCsvRows(odd), "odd.r,0,0,,max_distance,,,,,,,,\r\n");
}

TEST(EventText, Csv) {
  // Thirteen columns: four common ones before kind, then each kind's own values, then the
  // position.
  EXPECT_EQ(EventsCsvHeader(), "file,record,elapsed_s,time,kind,from,to,cells,voltage_v,threshold_v,value,lat,lon\r\n");
  // The name holds a comma and quotes, so it is quoted and each inner quote is doubled. Fields of
  // other kinds and absent times and positions stay empty, which keeps every row at thirteen
  // fields.
  EXPECT_EQ(EventsCsvRows(Fixture()),
            "\"my \"\"best\"\", flight.r\",10,5,10:30:05,mode,2,3,,,,,-33.8688,151.2093\r\n"
            "\"my \"\"best\"\", flight.r\",11,5,,position_lost,,,,,,,,\r\n"
            "\"my \"\"best\"\", flight.r\",130,65,10:31:05,battery_low,,,3,10.4,10.5,,,\r\n"
            "\"my \"\"best\"\", flight.r\",7200,3600,11:30:00,max_distance,,,,,,1234.5,-33.8,151.0\r\n");
  // A log without events writes no rows at all; the header comes only from EventsCsvHeader.
  EXPECT_EQ(EventsCsvRows({"empty.r", {}}), "");
}

// A file name can hold any bytes but '/' and NUL: each form shows it as the summary's does.
TEST(EventText, FileNames) {
  const struct {
    std::string Name;
    std::string Json;  // the JSON value of "file"
    std::string Csv;   // the CSV field
  } cases[] = {
      {"plain.r", "\"plain.r\"", "plain.r"},
      {"a,b.r", "\"a,b.r\"", "\"a,b.r\""},
      {"two\r\nlines.r", "\"two\\r\\nlines.r\"", "\"two\r\nlines.r\""},
      {"latin\xE9.r", "\"latin\xEF\xBF\xBD.r\"", "latin\xEF\xBF\xBD.r"},
      {"\x1B[31mred.r", "\"\\u001b[31mred.r\"", "\xEF\xBF\xBD[31mred.r"},
      {"caf\xC3\xA9.r", "\"caf\xC3\xA9.r\"", "caf\xC3\xA9.r"},
  };
  for (const auto& c : cases) {
    const TLogEvents log{c.Name, {Event(TKind::PositionLost, 4, 2)}};
    const std::string json = Json({log});
    // Cutting at the events key compares only the file value; accept then checks that the whole
    // output is valid JSON.
    EXPECT_EQ(json.substr(0, json.find(",\"events\":")), "[{\"file\":" + c.Json) << c.Json;
    EXPECT_TRUE(nlohmann::json::accept(json)) << c.Json;
    EXPECT_EQ(EventsCsvRows(log), c.Csv + ",4,2,,position_lost,,,,,,,,\r\n") << c.Json;
  }
}

// A locale with a decimal comma changes no number text.
TEST(EventText, TextsIgnoreTheLocale) {
  const TLogEvents log = Fixture();
  const std::string json = Json({log}), csv = EventsCsvRows(log), text = EventsText(log);
  // setlocale returns null when a locale is not installed. The first call that succeeds leaves
  // that locale active for the second round of texts.
  if (!std::setlocale(LC_ALL, "de_DE.UTF-8") && !std::setlocale(LC_ALL, "fr_FR.UTF-8"))
    GTEST_SKIP() << "no locale with a decimal comma is installed";
  const std::string jsonThere = Json({log}), csvThere = EventsCsvRows(log), textThere = EventsText(log);
  // The locale is restored before the checks, so later tests in the process run in the C locale
  // whatever the results.
  std::setlocale(LC_ALL, "C");
  EXPECT_EQ(jsonThere, json);
  EXPECT_EQ(csvThere, csv);
  EXPECT_EQ(textThere, text);
}

}  // namespace
