#include "export/flightevents.h"

#include <algorithm>
#include <tuple>

#include "export/flightmeasures.h"
#include "export/flightposition.h"
#include "flightlog/flydisplay.h"

namespace {

using TKind = TFlightEventKind;

// Battery rules, in tenths of a volt: low is 3.5 V a cell, critical 3.3 V; a start below 2.5 V
// is no battery at all.
constexpr int kLowCellTenths = 35;
constexpr int kCriticalCellTenths = 33;
constexpr int kMinBatteryTenths = 25;

// The cells of a battery that starts at Raw tenths: a cell charges to at most 4.35 V, so
// n = ceil(Raw / 43.5) = ceil(2 Raw / 87), in integers.
int BatteryCells(int Raw) { return (2 * Raw + 86) / 87; }

// The events found at the end of the pass: two of the battery and five extremes.
constexpr size_t kLateEvents = 7;

double Tenths(int64_t Raw) { return ShownQuotient(Raw, kTenthsDivisor); }

// Where a record lies in the flight: its index and the elapsed time at it.
struct TMoment {
  size_t Record = 0;
  int64_t ElapsedS = 0;
};

// The first run of kBatteryRunRecords consecutive records whose voltage is below a threshold.
class TBatteryRun {
 public:
  explicit TBatteryRun(int Threshold) : FThreshold(Threshold) {}

  void Add(int Voltage, TMoment Now) {
    if (FFound) return;
    if (Voltage >= FThreshold) {
      FLength = 0;
      return;
    }
    if (FLength++ == 0) FStart = Now;
    if (FLength == kBatteryRunRecords) FFound = true;
  }

  int Threshold() const { return FThreshold; }
  // The run's first record, once the run is long enough.
  std::optional<TMoment> Start() const { return FFound ? std::optional(FStart) : std::nullopt; }

 private:
  int FThreshold;
  int FLength = 0;
  TMoment FStart;
  bool FFound = false;
};

// The changes from the record before: mode, state, and the position lost or regained, in kind
// order. The first record is compared with itself.
class TChanges {
 public:
  explicit TChanges(const TFlyOSDRecord& First)
      : FMode(First.FlyMode), FState(First.State), FHadPosition(HasPosition(First)) {}

  // Calls Found(Kind, From, To) for each change at Record (From and To are 0 for the position).
  template <typename TFound>
  void Next(const TFlyOSDRecord& Record, bool Positioned, TFound&& Found) {
    if (Record.FlyMode != FMode) {
      Found(TKind::Mode, FMode, Record.FlyMode);
      FMode = Record.FlyMode;
    }
    if (Record.State != FState) {
      Found(TKind::State, FState, Record.State);
      FState = Record.State;
    }
    if (Positioned != FHadPosition) {
      if (!Positioned) {
        Found(TKind::PositionLost, 0, 0);
      } else if (FHadHome) {
        Found(TKind::PositionRegained, 0, 0);
      }
      FHadPosition = Positioned;
    }
    FHadHome = FHadHome || Positioned;
  }

 private:
  uint8_t FMode, FState;
  bool FHadPosition;
  bool FHadHome = false;
};

// The number of changes in Records: a long list is allocated once, at its size. Fresh memory is
// what a list of many events costs most (bench_events).
size_t CountChanges(const TFlyOSDArray& Records) {
  TChanges changes(Records.front());
  size_t count = 0;
  const auto found = [&](TKind, uint8_t, uint8_t) { ++count; };
  for (const TFlyOSDRecord& record : Records) changes.Next(record, HasPosition(record), found);
  return count;
}

// A record's event without its values.
TFlightEvent EventAt(const TFlyOSDRecord& Record, TMoment At, std::optional<int32_t> TimeOfDay, TKind Kind) {
  TFlightEvent event;
  event.Record = static_cast<int64_t>(At.Record);
  event.ElapsedS = At.ElapsedS;
  event.TimeOfDay = TimeOfDay;
  event.Kind = Kind;
  if (HasPosition(Record)) event.Position = TEventPosition{ShownLatitude(Record), ShownLongitude(Record)};
  return event;
}

bool Before(const TFlightEvent& A, const TFlightEvent& B) {
  return std::tie(A.Record, A.Kind) < std::tie(B.Record, B.Kind);
}

}  // namespace

std::vector<TFlightEvent> FindFlightEvents(const TFlyOSDArray& Records) {
  std::vector<TFlightEvent> events;
  if (Records.empty()) return events;
  events.reserve(CountChanges(Records) + kLateEvents);

  const TFlyOSDRecord& first = Records.front();
  TFlightClock clock;
  TTrackMeter track(TTrackMeter::TPath::Skipped);
  TChanges changes(first);
  // The extremes and where they are first reached; the comparisons are the summary's.
  int32_t maxAltitude = first.MSL_Altitude;
  uint16_t maxSpeed = first.Speed, maxCurrent = first.SYSBatCur, minVoltage = first.SYSBatVol;
  TMoment maxAltitudeAt, maxSpeedAt, maxCurrentAt, minVoltageAt, maxDistanceAt;
  const int startVoltage = first.SYSBatVol;
  const bool battery = startVoltage >= kMinBatteryTenths;
  const int cells = BatteryCells(startVoltage);
  TBatteryRun low(cells * kLowCellTenths), critical(cells * kCriticalCellTenths);

  for (size_t i = 0; i < Records.size(); ++i) {
    const TFlyOSDRecord& record = Records[i];
    const std::optional<int32_t> timeOfDay = clock.Add(record);
    const TMoment now{i, clock.Elapsed()};
    const bool hasPosition = HasPosition(record);

    changes.Next(record, hasPosition, [&](TKind Kind, uint8_t From, uint8_t To) {
      TFlightEvent& event = events.emplace_back(EventAt(record, now, timeOfDay, Kind));
      event.From = From;
      event.To = To;
    });

    const int32_t altitude = record.MSL_Altitude;
    const uint16_t speed = record.Speed, current = record.SYSBatCur, voltage = record.SYSBatVol;
    if (altitude > maxAltitude) {
      maxAltitude = altitude;
      maxAltitudeAt = now;
    }
    if (speed > maxSpeed) {
      maxSpeed = speed;
      maxSpeedAt = now;
    }
    if (current > maxCurrent) {
      maxCurrent = current;
      maxCurrentAt = now;
    }
    if (voltage < minVoltage) {
      minVoltage = voltage;
      minVoltageAt = now;
    }
    if (hasPosition && track.Add(record.Latitude, record.Longitude)) maxDistanceAt = now;
    if (battery) {
      low.Add(voltage, now);
      critical.Add(voltage, now);
    }
  }

  // The events found only at the end, in kind order, merged into the changes by record.
  std::vector<TFlightEvent> late;
  late.reserve(kLateEvents);
  const auto add = [&](TMoment At, TKind Kind) -> TFlightEvent& {
    const TFlyOSDRecord& record = Records[At.Record];
    return late.emplace_back(EventAt(record, At, SecondsOfDay(record), Kind));
  };
  for (const auto& [run, kind] : {std::pair(&low, TKind::BatteryLow), std::pair(&critical, TKind::BatteryCritical)}) {
    if (!run->Start()) continue;
    TFlightEvent& event = add(*run->Start(), kind);
    event.Cells = cells;
    event.VoltageV = Tenths(Records[run->Start()->Record].SYSBatVol);
    event.ThresholdV = Tenths(run->Threshold());
  }
  add(maxAltitudeAt, TKind::MaxAltitude).Value = Tenths(maxAltitude);
  add(maxSpeedAt, TKind::MaxSpeed).Value = Tenths(maxSpeed);
  add(maxCurrentAt, TKind::MaxCurrent).Value = Tenths(maxCurrent);
  add(minVoltageAt, TKind::MinVoltage).Value = Tenths(minVoltage);
  if (track.MaxDistance() > 0) add(maxDistanceAt, TKind::MaxDistance).Value = track.MaxDistance();

  std::sort(late.begin(), late.end(), Before);
  const auto changeCount = static_cast<std::ptrdiff_t>(events.size());
  events.insert(events.end(), late.begin(), late.end());
  // The late events are few: the merge moves the changes once, with a buffer of their size.
  std::inplace_merge(events.begin(), events.begin() + changeCount, events.end(), Before);
  return events;
}
