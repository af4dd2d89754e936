// The events of a flight: the moments a pilot looks for in a log (a change of flight mode or
// state, the position lost and found again, the battery low under load, the flight's extremes),
// found in one pass over the decoded records. The texts of events (readable lines, JSON, CSV) are
// in export/eventtext.h.
//
// Each event belongs to a record: its index, the elapsed time at it (the summary's rule,
// TFlightClock in export/flightmeasures.h: counted steps between valid times of day up to and
// including that record), its time of day (nullopt when impossible) and its position when it has
// one (HasPosition, in degrees as shown). The kinds, and the values each carries:
// - Mode, State: the record's FlyMode or State differs from the previous record's; From, To.
// - PositionLost: a record without a position whose previous record had one. PositionRegained:
//   a record with a position whose previous record had none, once an earlier record had one
//   (the first position of the flight, home, is no event).
// - BatteryLow, BatteryCritical: with raw the first record's SYSBatVol (tenths of a volt) and
//   n = ceil(2 raw / 87) cells (the start voltage over 4.35 V a cell, in integers), the first
//   record of the first run of at least kBatteryRunRecords consecutive records whose SYSBatVol is
//   below n x 35 (low: 3.5 V a cell) or n x 33 (critical: 3.3 V a cell); at most one of each, and
//   none when raw is below 25 (no battery measured). Cells, VoltageV (that record's voltage),
//   ThresholdV.
// - MaxAltitude, MaxSpeed, MaxCurrent, MinVoltage: the first record where the flight's extreme
//   is reached; Value is the extreme, exactly the summary's (export/flightsummary.h).
//   MaxDistance the same for the distance from home, when some record lies farther than 0 m
//   from home.
// Events come in record order; the events of one record in the order of TFlightEventKind.
// Every change is an event, however often a field flickers: a log can have as many events as
// records.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "flightlog/flylog.h"

// In the order the events of one record come.
enum class TFlightEventKind : uint8_t {
  Mode,
  State,
  PositionLost,
  PositionRegained,
  BatteryLow,
  BatteryCritical,
  MaxAltitude,
  MaxSpeed,
  MaxCurrent,
  MinVoltage,
  MaxDistance,
};
inline constexpr int kFlightEventKinds = static_cast<int>(TFlightEventKind::MaxDistance) + 1;

// A battery is low from this many consecutive records below the threshold on: a single dip under
// a burst of current is no event.
inline constexpr int kBatteryRunRecords = 4;

struct TEventPosition {
  double Lat = 0;  // degrees
  double Lon = 0;

  friend bool operator==(const TEventPosition&, const TEventPosition&) = default;
};

struct TFlightEvent {
  int64_t Record = 0;                // index in the log's records
  int64_t ElapsedS = 0;              // seconds since the first record, by the summary's rule
  std::optional<int32_t> TimeOfDay;  // the record's, seconds since midnight; nullopt if impossible
  TFlightEventKind Kind = TFlightEventKind::Mode;
  uint8_t From = 0;       // Mode, State: the field in the previous record
  uint8_t To = 0;         // Mode, State: the field in this record
  int Cells = 0;          // BatteryLow, BatteryCritical
  double VoltageV = 0;    // BatteryLow, BatteryCritical: this record's voltage
  double ThresholdV = 0;  // BatteryLow, BatteryCritical
  double Value = 0;       // the extremes: metres, the log's speed unit, amperes, volts, metres
  std::optional<TEventPosition> Position;

  friend bool operator==(const TFlightEvent&, const TFlightEvent&) = default;
};

// The events of Records, in record order. No records: no events.
std::vector<TFlightEvent> FindFlightEvents(const TFlyOSDArray& Records);
