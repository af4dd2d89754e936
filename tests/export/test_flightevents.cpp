// The events of a flight on small logs whose events are known by hand, and on a generated flight
// against the summary's own values.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "base/numtext.h"
#include "base/streams.h"
#include "export/eventtext.h"
#include "export/flightevents.h"
#include "export/flightposition.h"
#include "export/flightsummary.h"
#include "export/flighttime.h"
#include "flightlog/flydisplay.h"
#include "tools/flightgen.h"

namespace {

using TKind = TFlightEventKind;

// Both sentinels are negative, so neither can be a real time of day, which Records writes as clock
// fields for 0 to 86399 seconds; kImpossible becomes hour 25, which the events then treat as a
// record with no valid time.
constexpr int kAuto = -1;        // 10:00:00 plus the record's index in seconds
constexpr int kImpossible = -2;  // 25:00:00

// A record from readable values: time of day in seconds, position in degrees (0, 0 is no
// position), altitude, speed, voltage and current in tenths.
struct TRecordValues {
  // Time keeps kAuto unless a case sets it, so records get consecutive seconds from 10:00:00 by
  // their index.
  int Time = kAuto;
  uint8_t Mode = 0, State = 0;
  double Lat = 0, Lon = 0;
  int32_t Altitude = 0;
  // Voltage defaults to 126 tenths, 12.6 V: three cells and above both thresholds, which is why a
  // log of defaults has no battery event and Flat's min_voltage is 12.6.
  uint16_t Speed = 0, Voltage = 126, Current = 0;
};

// Turns readable values into raw records, one each and in order; a value's index in Values is the
// Record of its events.
TFlyOSDArray Records(const std::vector<TRecordValues>& Values) {
  TFlyOSDArray records;
  for (const TRecordValues& v : Values) {
    // Value-initialized, so every field not set below, such as the temperature, is zero.
    TFlyOSDRecord r{};
    // records.size() is read before push_back, so it is this record's index: the third kAuto value
    // gets 36002, 10:00:02.
    const int time = v.Time == kAuto ? 36000 + static_cast<int>(records.size()) : v.Time;
    // Splits seconds of the day into clock fields, e.g. 3661 becomes 1, 1, 1; kImpossible gives
    // 25:00:00 instead.
    r.Hour = static_cast<uint8_t>(time == kImpossible ? 25 : time / 3600);
    r.Minute = static_cast<uint8_t>(time == kImpossible ? 0 : time / 60 % 60);
    r.Second = static_cast<uint8_t>(time == kImpossible ? 0 : time % 60);
    r.FlyMode = v.Mode;
    r.State = v.State;
    // Degrees to microdegrees, rounded to nearest so a value inexact in binary is not cut one
    // microdegree short: 47 becomes 47000000, -90.5 becomes -90500000.
    r.Latitude = static_cast<int32_t>(std::llround(v.Lat * 1e6));
    r.Longitude = static_cast<int32_t>(std::llround(v.Lon * 1e6));
    r.MSL_Altitude = v.Altitude;
    r.Speed = v.Speed;
    r.SYSBatVol = v.Voltage;
    r.SYSBatCur = v.Current;
    records.push_back(r);
  }
  return records;
}

// Each tenths value becomes a record with every other field at its default, so a battery case is a
// plain voltage series with consecutive times.
std::vector<TRecordValues> Voltages(std::initializer_list<uint16_t> Tenths) {
  std::vector<TRecordValues> values;
  for (const uint16_t v : Tenths) values.push_back({.Voltage = v});
  return values;
}

// An event in a few words: its record, its kind and its values ("1 mode 0>3",
// "4 battery_low 3 10.4 10.5", "2 max_altitude 512.3").
std::string Brief(const TFlightEvent& E) {
  // The record index and kind key come first; what follows depends on the kind, and the kinds not
  // listed, the extremes, show their Value.
  std::string text = IntText(E.Record) + " " + std::string(EventKindKey(E.Kind));
  switch (E.Kind) {
    case TKind::Mode:
    case TKind::State:
      return text + " " + IntText(E.From) + ">" + IntText(E.To);
    case TKind::PositionLost:
    case TKind::PositionRegained:
      return text;
    case TKind::BatteryLow:
    case TKind::BatteryCritical:
      return text + " " + IntText(E.Cells) + " " + FormatGeneral(E.VoltageV) + " " + FormatGeneral(E.ThresholdV);
    default:
      return text + " " + FormatGeneral(E.Value, 6);
  }
}

// The briefs keep the order FindFlightEvents returns, so every comparison checks order as well as
// content.
std::vector<std::string> Briefs(const TFlyOSDArray& Records) {
  std::vector<std::string> briefs;
  for (const TFlightEvent& event : FindFlightEvents(Records)) briefs.push_back(Brief(event));
  return briefs;
}

// The extremes of a log whose records all keep the defaults: all at the first record.
std::vector<std::string> Flat(std::vector<std::string> Then) {
  // These four are the extremes of a log of defaults; the events the cases pass in Then all lie at
  // record 1 or later, so appending them keeps the list in record order.
  std::vector<std::string> events = {"0 max_altitude 0", "0 max_speed 0", "0 max_current 0", "0 min_voltage 12.6"};
  events.insert(events.end(), Then.begin(), Then.end());
  return events;
}

// A valid position away from 0, 0; cases alternate it with default records, which have none.
const TRecordValues kAt{.Lat = 47, .Lon = 8};

struct TCase {
  const char* Name;
  std::vector<TRecordValues> Records;
  std::vector<std::string> Events;
};

// The whole list is compared, order included, and the case name is printed with a failure.
void Check(const TCase& C) { EXPECT_EQ(Briefs(Records(C.Records)), C.Events) << C.Name; }

TEST(FlightEvents, ChangesOfModeStateAndPosition) {
  const TCase cases[] = {
      {"nothing changes: the extremes alone, at the first record", {{}, {}, {}}, Flat({})},
      {"a mode change", {{}, {.Mode = 3}, {.Mode = 3}}, Flat({"1 mode 0>3"})},
      {"a state change", {{.State = 1}, {.State = 1}, {.State = 1}, {.State = 0}}, Flat({"3 state 1>0"})},
      {"a mode changing back and forth: every change is an event",
       {{.Mode = 1}, {.Mode = 2}, {.Mode = 1}, {.Mode = 2}, {.Mode = 2}, {.Mode = 1}},
       Flat({"1 mode 1>2", "2 mode 2>1", "3 mode 1>2", "5 mode 2>1"})},
      {"a mode and a state in one record: the mode first", {{}, {.Mode = 255, .State = 7}},
       Flat({"1 mode 0>255", "1 state 0>7"})},
      {"the position lost and regained twice; the first position, home, is no event",
       {{}, kAt, kAt, {}, {}, kAt, {}, kAt},
       Flat({"3 position_lost", "5 position_regained", "6 position_lost", "7 position_regained"})},
      {"lost from the first record on", {kAt, {}, {}}, Flat({"1 position_lost"})},
      {"a log without positions; 0, 0 and out-of-range positions are none",
       {{}, {.Lat = 0, .Lon = 0}, {.Lat = 91, .Lon = 8}, {.Lat = 0, .Lon = 180}}, Flat({})},
      {"an out-of-range position is a lost one", {kAt, {.Lat = -90.5, .Lon = 8}, kAt},
       Flat({"1 position_lost", "2 position_regained"})},
      {"one record", {{.Mode = 4, .State = 2}}, Flat({})},
  };
  for (const TCase& c : cases) Check(c);
  // An empty log gives no events at all, not even extremes.
  EXPECT_TRUE(FindFlightEvents({}).empty());
}

// Per the cases, a voltage must stay below a threshold for four records in a row; the event lands
// on the run's first record with that record's voltage, and each kind is reported once. E.g. 126,
// 104, 103, 104, 104: records 1 to 4 are below 105, so low at 1 with 10.4.
TEST(FlightEvents, Battery) {
  // Start 12.6 V: 3 cells, low below 10.5 V, critical below 9.9 V.
  const TCase cases[] = {
      {"a one-record dip", Voltages({126, 104, 126, 126, 126}),
       {"0 max_altitude 0", "0 max_speed 0", "0 max_current 0", "1 min_voltage 10.4"}},
      {"a three-record dip", Voltages({126, 104, 104, 104, 126}),
       {"0 max_altitude 0", "0 max_speed 0", "0 max_current 0", "1 min_voltage 10.4"}},
      {"a four-record dip: low at its first record", Voltages({126, 104, 103, 104, 104, 126}),
       {"0 max_altitude 0", "0 max_speed 0", "0 max_current 0", "1 battery_low 3 10.4 10.5", "2 min_voltage 10.3"}},
      {"the threshold itself is not below it", Voltages({126, 105, 105, 105, 105, 105}),
       {"0 max_altitude 0", "0 max_speed 0", "0 max_current 0", "1 min_voltage 10.5"}},
      {"a broken run starts again", Voltages({126, 104, 104, 104, 106, 104, 104, 104, 104}),
       {"0 max_altitude 0", "0 max_speed 0", "0 max_current 0", "1 min_voltage 10.4", "5 battery_low 3 10.4 10.5"}},
      {"low, then critical", Voltages({126, 104, 104, 104, 104, 98, 98, 98, 98}),
       {"0 max_altitude 0", "0 max_speed 0", "0 max_current 0", "1 battery_low 3 10.4 10.5",
        "5 battery_critical 3 9.8 9.9", "5 min_voltage 9.8"}},
      {"low and critical from one record; only the first run counts",
       Voltages({126, 98, 98, 98, 98, 126, 90, 90, 90, 90}),
       {"0 max_altitude 0", "0 max_speed 0", "0 max_current 0", "1 battery_low 3 9.8 10.5",
        "1 battery_critical 3 9.8 9.9", "6 min_voltage 9"}},
      {"a critical run inside a longer low one", Voltages({126, 104, 98, 98, 98, 98, 104}),
       {"0 max_altitude 0", "0 max_speed 0", "0 max_current 0", "1 battery_low 3 10.4 10.5",
        "2 battery_critical 3 9.8 9.9", "2 min_voltage 9.8"}},
      {"a start voltage of 0: no battery", Voltages({0, 0, 0, 0, 0}),
       {"0 max_altitude 0", "0 max_speed 0", "0 max_current 0", "0 min_voltage 0"}},
      {"a start below 2.5 V: no battery", Voltages({24, 1, 1, 1, 1}),
       {"0 max_altitude 0", "0 max_speed 0", "0 max_current 0", "1 min_voltage 0.1"}},
      {"4.3 V is one cell: low below 3.5 V, critical below 3.3 V", Voltages({43, 34, 34, 34, 34}),
       {"0 max_altitude 0", "0 max_speed 0", "0 max_current 0", "1 battery_low 1 3.4 3.5", "1 min_voltage 3.4"}},
      {"2.5 V is one cell, below both thresholds from the first record", Voltages({25, 20, 20, 20}),
       {"0 battery_low 1 2.5 3.5", "0 battery_critical 1 2.5 3.3", "0 max_altitude 0", "0 max_speed 0",
        "0 max_current 0", "1 min_voltage 2"}},
      {"4.4 V is two cells, so the first record is below both", Voltages({44, 44, 44, 44}),
       {"0 battery_low 2 4.4 7", "0 battery_critical 2 4.4 6.6", "0 max_altitude 0", "0 max_speed 0",
        "0 max_current 0", "0 min_voltage 4.4"}},
      {"three records below: too short", Voltages({44, 44, 44}),
       {"0 max_altitude 0", "0 max_speed 0", "0 max_current 0", "0 min_voltage 4.4"}},
  };
  for (const TCase& c : cases) Check(c);
}

// n = ceil(2 raw / 87): the start voltage over 4.35 V a cell.
TEST(FlightEvents, BatteryCells) {
  // Start is in raw tenths; Cells is what the formula above gives, e.g. 88: 176 / 87 is just over
  // 2, so 3; 65535: 131070 / 87 is about 1506.6, so 1507.
  const struct {
    uint16_t Start;
    int Cells;
  } cases[] = {{25, 1}, {43, 1}, {44, 2}, {87, 2}, {88, 3}, {126, 3}, {130, 3}, {131, 4},
               {168, 4}, {252, 6}, {261, 6}, {262, 7}, {65535, 1507}};
  for (const auto& c : cases) {
    // Each start is followed by four zeros, so records 1 to 4 are a run below any threshold and
    // both battery events must exist.
    const std::vector<TFlightEvent> events = FindFlightEvents(Records(Voltages({c.Start, 0, 0, 0, 0})));
    const auto low = std::ranges::find(events, TKind::BatteryLow, &TFlightEvent::Kind);
    const auto critical = std::ranges::find(events, TKind::BatteryCritical, &TFlightEvent::Kind);
    ASSERT_NE(low, events.end()) << c.Start;
    ASSERT_NE(critical, events.end()) << c.Start;
    EXPECT_EQ(low->Cells, c.Cells) << c.Start;
    // Thresholds are cells times 3.5 V and 3.3 V, held in tenths: 3 cells give 105 and 99, shown
    // as 10.5 and 9.9.
    EXPECT_EQ(low->ThresholdV, ShownQuotient(c.Cells * 35, 10)) << c.Start;
    EXPECT_EQ(critical->ThresholdV, ShownQuotient(c.Cells * 33, 10)) << c.Start;
    // With 44 raw, two cells put the low threshold at 70, so records 0 to 3 already form the run
    // and the event is at 0; with 126 the run starts at 1.
    EXPECT_EQ(low->Record, c.Start < c.Cells * 35 ? 0 : 1) << c.Start;  // a start below the threshold is low at once
  }
}

TEST(FlightEvents, Extremes) {
  // In the first case altitude 5123 is reached at records 2 and 4 and current 300 at 1 and 4, so
  // the events go to 2 and 1; values are tenths, hence 512.3 and 30. The voltage is under 10.5 V
  // only at records 4 and 5, too short for a battery event.
  const TCase cases[] = {
      {"each extreme at the first record where it is reached",
       {{.Altitude = 100},
        {.Altitude = 120, .Current = 300},
        {.Altitude = 5123, .Speed = 10},
        {.Speed = 234, .Voltage = 120},
        {.Altitude = 5123, .Speed = 234, .Voltage = 98, .Current = 300},
        {.Voltage = 98}},
       {"1 max_current 30", "2 max_altitude 512.3", "3 max_speed 23.4", "4 min_voltage 9.8"}},
      {"negative altitudes", {{.Altitude = -50}, {.Altitude = -70}, {.Altitude = -20}, {.Altitude = -20}},
       {"0 max_speed 0", "0 max_current 0", "0 min_voltage 12.6", "2 max_altitude -2"}},
      {"the farthest point: a square flown round, its far corner twice",
       {{.Lat = 0, .Lon = 10},
        {.Lat = 0.001, .Lon = 10},
        {.Lat = 0.001, .Lon = 10.001},
        {.Lat = 0, .Lon = 10.001},
        {.Lat = 0.001, .Lon = 10.001},
        {.Lat = 0, .Lon = 10}},
       Flat({"2 max_distance 157.254"})},
      {"a lone position far from where the log starts is home", {{}, {.Lat = 10, .Lon = 10}, {}},
       Flat({"2 position_lost"})},
  };
  // In the square, home is the first record at 0, 10; 0.001 degree at the equator is about 111.2
  // m, so the far corner is about 157.25 m from home, first at record 2 and again at 4.
  for (const TCase& c : cases) Check(c);
}

// A record with an event of every kind but one (position lost and regained exclude each other).
TEST(FlightEvents, EventsOfOneRecordComeInKindOrder) {
  // Record 0 has no position, record 1 sets home at 0, 10, record 2 has an impossible time and no
  // position, and records 3 to 6 sit 0.01 degree north at 9.0 V, a four-record run below 10.5 V
  // and 9.9 V; so record 3 carries every kind but position_lost.
  const TRecordValues there{.Mode = 1, .State = 2, .Lat = 0.01, .Lon = 10, .Voltage = 90};
  TRecordValues peak = there;
  peak.Altitude = 100;
  peak.Speed = 50;
  peak.Current = 100;
  const TFlyOSDArray records =
      Records({{}, {.Lat = 0, .Lon = 10}, {.Time = kImpossible}, peak, there, there, there});
  // Within one record the order is changes of mode and state, then position, then battery, then
  // the extremes.
  EXPECT_EQ(Briefs(records),
            (std::vector<std::string>{"2 position_lost", "3 mode 0>1", "3 state 0>2", "3 position_regained",
                                      "3 battery_low 3 9 10.5", "3 battery_critical 3 9 9.9", "3 max_altitude 10",
                                      "3 max_speed 5", "3 max_current 10", "3 min_voltage 9",
                                      "3 max_distance 1111.95"}));

  // Each event carries its record's time of day and position, when the record has one.
  const std::vector<TFlightEvent> events = FindFlightEvents(records);
  // Event 0 is the position_lost at record 2, whose time is impossible and which has no position.
  EXPECT_EQ(events[0].TimeOfDay, std::nullopt);
  EXPECT_EQ(events[0].Position, std::nullopt);
  EXPECT_EQ(events[0].ElapsedS, 1);  // the impossible time takes no part: still record 1's
  for (size_t i = 1; i < events.size(); ++i) {
    // Every other event is at record 3, whose kAuto time is 36003.
    EXPECT_EQ(events[i].TimeOfDay, 36003) << Brief(events[i]);
    EXPECT_EQ(events[i].ElapsedS, 3) << Brief(events[i]);  // 10:00:01 to 10:00:03, over the gap
    EXPECT_EQ(events[i].Position, (TEventPosition{0.01, 10.0})) << Brief(events[i]);
  }
}

// The elapsed time is the summary's: counted steps between valid times of day.
TEST(FlightEvents, ElapsedAndTimeOfDay) {
  // Per the cases, a forward step of up to 60 seconds counts, a longer jump or a step back counts
  // 0, midnight wraps, and impossible times are skipped: 36005 to 35940 adds 0, then 35940 to
  // 35950 adds 10, for 15.
  struct TTimeCase {
    const char* Name;
    std::vector<int> Times;  // of records 0, 1, 2, ...; the mode changes at every record
    std::vector<int64_t> Elapsed;  // at records 1, 2, ...
  } cases[] = {
      {"two records a second", {36000, 36000, 36001, 36001, 36002}, {0, 1, 1, 2}},
      {"a jump forward of more than a minute counts 0", {36000, 36001, 36062, 36063}, {1, 1, 2}},
      {"a step of a minute counts", {36000, 36060, 36061}, {60, 61}},
      {"a step back counts 0", {36000, 36005, 35940, 35950}, {5, 5, 15}},
      {"across midnight", {86398, 86399, 0, 1}, {1, 2, 3}},
      {"an impossible time takes no part", {36000, kImpossible, 36002, kImpossible, 36003}, {0, 2, 2, 3}},
      {"no valid time before", {kImpossible, kImpossible, 36000, 36001}, {0, 0, 1}},
  };
  for (const TTimeCase& c : cases) {
    std::vector<TRecordValues> values;
    for (const int time : c.Times)
      values.push_back({.Time = time, .Mode = static_cast<uint8_t>(values.size() % 2)});
    const TFlyOSDArray records = Records(values);
    std::vector<int64_t> elapsed;
    for (const TFlightEvent& event : FindFlightEvents(records)) {
      if (event.Kind != TKind::Mode) continue;
      elapsed.push_back(event.ElapsedS);
      // The event's time of day is the record's own, absent exactly when the record's time is
      // impossible.
      EXPECT_EQ(event.TimeOfDay, SecondsOfDay(records[static_cast<size_t>(event.Record)])) << c.Name;
      EXPECT_EQ(event.TimeOfDay.has_value(), c.Times[static_cast<size_t>(event.Record)] != kImpossible) << c.Name;
    }
    EXPECT_EQ(elapsed, c.Elapsed) << c.Name;
    // The elapsed time at the last record is the summary's duration.
    TFlight log;
    log.Records = records;
    // The summary of the same records must give the last mode event's elapsed time as its
    // duration, so both follow one rule.
    EXPECT_EQ(SummarizeFlight(log, "f.r").DurationS, c.Elapsed.back()) << c.Name;
  }
}

// ---- a generated flight, against the summary of each prefix of its records

// A generated flight read back from its bytes, then roughed up: positions lost for a while and
// for single records, a record with an impossible time, the clock jumping, a flickering mode and
// state, and the battery dipping for three and then for four records.
TFlyOSDArray RoughFlight() {
  // 1200 records, enough to hold every roughed-up range below, which reaches record 953.
  TFlightGenOptions options;
  options.Records = 1200;
  TMemoryStream stream;
  // Written to bytes and decoded, so the records are those a reader of the file sees; the decode
  // must succeed.
  stream.LoadFromString(GenerateFlightLog(options));
  TFlight log = DecodeFlight(stream, "rough.r");
  EXPECT_EQ(log.ReadResult, kFlyLogOk);
  TFlyOSDArray records = std::move(log.Records);
  // Forty records without a position: lost at 300, regained at 340.
  for (size_t i = 300; i < 340; ++i) records[i].Latitude = records[i].Longitude = 0;
  // 91 degrees latitude is out of range, so these count as no position: a single record at 500 and
  // a two-record gap at 502 and 503.
  for (const size_t i : {500, 502, 503}) records[i].Latitude = 91'000'000;
  // Hour 24 is an impossible time of day.
  records[600].Hour = 24;
  // Moves the clock seven minutes on from record 700, a jump the elapsed time does not count.
  for (size_t i = 700; i < records.size(); ++i) records[i].Minute = static_cast<uint8_t>((records[i].Minute + 7) % 60);
  // Thirty records alternating mode 5 and 6, with the state raised on every third, give a burst of
  // change events.
  for (size_t i = 800; i < 830; ++i) {
    records[i].FlyMode = static_cast<uint8_t>(i % 2 ? 5 : 6);
    if (i % 3 == 0) records[i].State = static_cast<uint8_t>(records[i].State + 1);
  }
  // The three-record dip at 900 is too short for the four-record rule; the four-record dip at 950
  // can give a battery event.
  for (size_t i = 900; i < 903; ++i) records[i].SYSBatVol = 50;
  for (size_t i = 950; i < 954; ++i) records[i].SYSBatVol = 60;
  return records;
}

TEST(FlightEvents, GeneratedFlightAgreesWithTheSummary) {
  const TFlyOSDArray records = RoughFlight();
  const size_t n = records.size();
  std::vector<TFlightSummary> prefix;  // the summary of records 0..i
  TFlight log;
  for (size_t i = 0; i < n; ++i) {
    // Summaries of every prefix let the expected events come from SummarizeFlight alone: 1200
    // summaries of growing prefixes.
    log.Records.assign(records.begin(), records.begin() + static_cast<std::ptrdiff_t>(i) + 1);
    prefix.push_back(SummarizeFlight(log, "f.r"));
  }
  const TFlightSummary& whole = prefix.back();

  // An event with the fields every kind shares; its ElapsedS is the duration of the summary of
  // records 0..I, and it gets a position only when the record has one.
  const auto at = [&](size_t I, TKind Kind) {
    TFlightEvent event;
    event.Record = static_cast<int64_t>(I);
    event.ElapsedS = *prefix[I].DurationS;
    event.TimeOfDay = SecondsOfDay(records[I]);
    event.Kind = Kind;
    if (HasPosition(records[I])) event.Position = TEventPosition{ShownLatitude(records[I]), ShownLongitude(records[I])};
    return event;
  };
  std::vector<TFlightEvent> expected;
  bool home = false;
  for (size_t i = 0; i < n; ++i) {
    const TFlyOSDRecord& r = records[i];
    // For record 0, before is record 0 itself, so no change is seen there.
    const TFlyOSDRecord& before = records[i == 0 ? 0 : i - 1];
    if (r.FlyMode != before.FlyMode) {
      expected.push_back(at(i, TKind::Mode));
      expected.back().From = before.FlyMode;
      expected.back().To = r.FlyMode;
    }
    if (r.State != before.State) {
      expected.push_back(at(i, TKind::State));
      expected.back().From = before.State;
      expected.back().To = r.State;
    }
    // Losing needs a previous record with a position, so a log that starts without one loses
    // nothing.
    if (i > 0 && HasPosition(before) && !HasPosition(r)) expected.push_back(at(i, TKind::PositionLost));
    // home is updated only after these checks, so the flight's first position is never a regained
    // one.
    if (home && !HasPosition(before) && HasPosition(r)) expected.push_back(at(i, TKind::PositionRegained));
    home = home || HasPosition(r);
  }
  // ceil(2 raw / 87) in integers: adding 86 before dividing rounds up, e.g. 126 gives 338 / 87 =
  // 3.
  const int cells = (2 * records[0].SYSBatVol + 86) / 87;
  // Each kind takes the first four records in a row below cells times its per-cell tenths; break
  // stops at that first run, so each kind appears at most once.
  for (const auto& [kind, perCell] : {std::pair(TKind::BatteryLow, 35), std::pair(TKind::BatteryCritical, 33)}) {
    // i + 4 <= n keeps the window inside the log; a log shorter than four records gets no battery
    // event.
    for (size_t i = 0; i + 4 <= n; ++i) {
      const auto run = records.begin() + static_cast<std::ptrdiff_t>(i);
      if (!std::all_of(run, run + 4, [&](const TFlyOSDRecord& R) { return R.SYSBatVol < cells * perCell; })) continue;
      expected.push_back(at(i, kind));
      expected.back().Cells = cells;
      expected.back().VoltageV = ShownBatVol(records[i]);
      expected.back().ThresholdV = ShownQuotient(cells * perCell, 10);
      break;
    }
  }
  // Each extreme at the first record whose prefix already has the whole flight's value.
  const struct {
    TKind Kind;
    // A pointer to one of the summary's optional fields, so one loop handles all five extremes.
    std::optional<double> TFlightSummary::*Value;
  } extremes[] = {{TKind::MaxAltitude, &TFlightSummary::MaxAltitudeM},
                  {TKind::MaxSpeed, &TFlightSummary::MaxSpeed},
                  {TKind::MaxCurrent, &TFlightSummary::MaxCurrentA},
                  {TKind::MinVoltage, &TFlightSummary::MinVoltageV},
                  {TKind::MaxDistance, &TFlightSummary::MaxDistanceM}};
  for (const auto& extreme : extremes) {
    for (size_t i = 0; i < n; ++i) {
      // Maxima of longer prefixes never fall and minima never rise, so the first prefix equal to
      // the whole flight's value ends at the record that first reaches it.
      if (prefix[i].*extreme.Value != whole.*extreme.Value) continue;
      expected.push_back(at(i, extreme.Kind));
      expected.back().Value = *(whole.*extreme.Value);
      break;
    }
  }
  // Events go by record, then by kind in declared order; no two expected events share both, so the
  // sort has no ties.
  std::ranges::sort(expected, {}, [](const TFlightEvent& E) { return std::pair(E.Record, E.Kind); });

  const std::vector<TFlightEvent> events = FindFlightEvents(records);
  // The roughing up shows: every kind is there.
  for (int kind = 0; kind < kFlightEventKinds; ++kind)
    EXPECT_NE(std::ranges::find(events, static_cast<TKind>(kind), &TFlightEvent::Kind), events.end())
        << EventKindKey(static_cast<TKind>(kind));
  // Asserted, so the indexed loop below never runs past either vector.
  ASSERT_EQ(events.size(), expected.size());
  // Briefs give a readable difference per index before the exact comparison below.
  for (size_t i = 0; i < events.size(); ++i) EXPECT_EQ(Brief(events[i]), Brief(expected[i])) << i;
  EXPECT_TRUE(events == expected);  // exactly, every field
}

}  // namespace
