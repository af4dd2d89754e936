// The flight page of long flights: written whole, and where its time goes. Goals: a
// 1,000,000-record flight's page written in under 300 ms; every page under 800 KB whatever the log's
// length. A page over that size fails its benchmark ("page over 800 KB").
//
// - BM_FlightPageSave: SaveFlightPage as the command line and the window call it (summary, events,
//   the page's data and HTML, the atomic save) of a generated flight (the position moves at every
//   record). Counter "page_kb": the page's size.
// - BM_FlightPageSaveFlickering: the same flight with the mode flipping at every record of the
//   first 100,000 (100,000 events: the list stops at 1,000, the marks at one a column).
// - BM_FlightPageData: PrepareFlightPage alone (columns, path, marks) of the generated flight.
// - BM_FlightPageHtml: FlightPageHtml with the summary and events computed beforehand.
// Figures: bench/README.md, "The flight page".
#include <benchmark/benchmark.h>

#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "export/flight.h"
#include "export/flightevents.h"
#include "export/flightpage.h"
#include "export/flightpagedata.h"
#include "export/flightsummary.h"
#include "tools/flightgen.h"

namespace {

constexpr size_t kPageLimit = 800 * 1024;

enum class TMode { Generated, Flickering };

const TFlight& Flight(int64_t Records, TMode Mode) {
  static std::map<std::pair<int64_t, TMode>, TFlight> flights;
  const auto key = std::make_pair(Records, Mode);
  auto it = flights.find(key);
  if (it == flights.end()) {
    TFlightGenOptions options;
    options.Records = static_cast<int32_t>(Records);
    TFlight flight;
    flight.Name = "flight.r";
    flight.Version = 2;
    flight.Header = GenerateFlightHeader(options);
    flight.Records = GenerateFlightRecords(options);
    if (Mode == TMode::Flickering)
      for (size_t i = 0; i < flight.Records.size() && i < 100000; ++i) flight.Records[i].FlyMode = static_cast<uint8_t>(i % 2);
    it = flights.emplace(key, std::move(flight)).first;
  }
  return it->second;
}

void RunSave(benchmark::State& State, TMode Mode) {
  const TFlight& flight = Flight(State.range(0), Mode);
  const std::string file = (std::filesystem::temp_directory_path() / "ventorel-bench-page.html").string();
  for (auto _ : State) SaveFlightPage(file, flight);
  const size_t bytes = std::filesystem::file_size(file);
  std::filesystem::remove(file);
  State.counters["page_kb"] = static_cast<double>(bytes) / 1024;
  State.counters["events"] = static_cast<double>(FindFlightEvents(flight.Records).size());
  if (bytes >= kPageLimit) State.SkipWithError("page over 800 KB");
}

void BM_FlightPageSave(benchmark::State& State) { RunSave(State, TMode::Generated); }
void BM_FlightPageSaveFlickering(benchmark::State& State) { RunSave(State, TMode::Flickering); }

void BM_FlightPageData(benchmark::State& State) {
  const TFlight& flight = Flight(State.range(0), TMode::Generated);
  const std::vector<TFlightEvent> events = FindFlightEvents(flight.Records);
  for (auto _ : State) benchmark::DoNotOptimize(PrepareFlightPage(flight.Records, events));
}

void BM_FlightPageHtml(benchmark::State& State) {
  const TFlight& flight = Flight(State.range(0), TMode::Generated);
  const TFlightSummary summary = SummarizeFlight(flight, PageLogName(flight.Name));
  const std::vector<TFlightEvent> events = FindFlightEvents(flight.Records);
  for (auto _ : State) benchmark::DoNotOptimize(FlightPageHtml(flight, summary, events));
}

}  // namespace

BENCHMARK(BM_FlightPageSave)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FlightPageSaveFlickering)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FlightPageData)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FlightPageHtml)->Arg(1000000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
