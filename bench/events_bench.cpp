// The events of long flights, and their texts.
//
// - BM_Events: FindFlightEvents on a generated flight (the position moves at every record), a few
//   dozen events.
// - BM_EventsFlickering: the same flight with the mode flipping at every record: as many events as
//   records, the longest list a log of that size gives for one field.
// - BM_EventsText, BM_EventsJson, BM_EventsCsv: the readable list, the JSON and the CSV of the
//   flickering flight's events.
//
// Measured here (2 shared cores, load average 11 while it ran), median CPU time of 5 runs:
//   records                 100,000    1,000,000
//   BM_Events               3.8 ms     38.1 ms    (BM_Summary 57.6 ms in the same run)
//   BM_EventsFlickering     5.7 ms     315 ms     (80 MB of fresh memory: most of it page faults)
//   BM_EventsText           4.0 ms                (100,000 events, 3.7 MB)
//   BM_EventsJson           18.4 ms               (10.8 MB)
//   BM_EventsCsv            16.0 ms               (6.0 MB)
#include <benchmark/benchmark.h>

#include <map>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "export/eventtext.h"
#include "export/flightevents.h"
#include "tools/flightgen.h"

namespace {

enum class TMode { Generated, Flickering };

const TFlyOSDArray& Flight(int64_t Records, TMode Mode) {
  static std::map<std::pair<int64_t, TMode>, TFlyOSDArray> flights;
  const auto key = std::make_pair(Records, Mode);
  auto it = flights.find(key);
  if (it == flights.end()) {
    TFlightGenOptions options;
    options.Records = static_cast<int32_t>(Records);
    TFlyOSDArray records = GenerateFlightRecords(options);
    if (Mode == TMode::Flickering)
      for (size_t i = 0; i < records.size(); ++i) records[i].FlyMode = static_cast<uint8_t>(i % 2);
    it = flights.emplace(key, std::move(records)).first;
  }
  return it->second;
}

void RunEvents(benchmark::State& State, TMode Mode) {
  const TFlyOSDArray& records = Flight(State.range(0), Mode);
  size_t events = 0;
  for (auto _ : State) {
    std::vector<TFlightEvent> found = FindFlightEvents(records);
    events = found.size();
    benchmark::DoNotOptimize(found);
  }
  State.SetItemsProcessed(State.iterations() * State.range(0));
  State.counters["events"] = static_cast<double>(events);
}

void BM_Events(benchmark::State& State) { RunEvents(State, TMode::Generated); }
void BM_EventsFlickering(benchmark::State& State) { RunEvents(State, TMode::Flickering); }

const TLogEvents& FlickeringEvents(int64_t Records) {
  static std::map<int64_t, TLogEvents> logs;
  auto it = logs.find(Records);
  if (it == logs.end())
    it = logs.emplace(Records, TLogEvents{"flight.r", FindFlightEvents(Flight(Records, TMode::Flickering))}).first;
  return it->second;
}

template <typename TText>
void RunText(benchmark::State& State, TText Text) {
  const TLogEvents& log = FlickeringEvents(State.range(0));
  size_t bytes = 0;
  for (auto _ : State) {
    const std::string text = Text(log);
    bytes = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  State.SetItemsProcessed(State.iterations() * static_cast<int64_t>(log.Events.size()));
  State.SetBytesProcessed(State.iterations() * static_cast<int64_t>(bytes));
}

void BM_EventsText(benchmark::State& State) { RunText(State, [](const TLogEvents& L) { return EventsText(L); }); }
void BM_EventsJson(benchmark::State& State) {
  RunText(State, [](const TLogEvents& L) { return EventsJson(std::span(&L, 1)); });
}
void BM_EventsCsv(benchmark::State& State) {
  RunText(State, [](const TLogEvents& L) { return EventsCsvHeader() + EventsCsvRows(L); });
}

}  // namespace

BENCHMARK(BM_Events)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EventsFlickering)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EventsText)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EventsJson)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EventsCsv)->Arg(100000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
