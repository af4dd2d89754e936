// The flight summary of long generated flights (100,000 and 1,000,000 records): the whole summary,
// and beside it the parts that say where its time goes.
//
// - BM_Summary: SummarizeFlight as the window and the command line call it. The generator moves
//   the position at every record (GPS jitter), the costliest case for the distances.
// - BM_SummaryWithoutPositions: the same records with no position, so no distance is computed:
//   the cost of the times, extremes and sums alone.
// - BM_SummaryPositionEverySecond: each position held for two records, as a GPS that updates once
//   a second under a log written twice a second gives; a held position costs nothing.
// - BM_PlainHaversine: the distances alone the straightforward way, for comparison: every point's
//   haversine from degrees to home and to the point before, two cosines, four sines and two
//   arcsines each.
//
// Measured here (2 shared cores, load average 4.3 while it ran), median CPU time of 5 runs:
//   records                         100,000    1,000,000
//   BM_Summary                      3.4 ms     36 ms      (51 ms wall)
//   BM_SummaryWithoutPositions      1.1 ms     16 ms
//   BM_SummaryPositionEverySecond   2.2 ms     25 ms
//   BM_PlainHaversine               4.8 ms     52 ms
// The distances are about 20 of the 36 ms at 1,000,000 records (2.3 of 3.4 ms at 100,000, where
// the records still sit in the cache); the rest is one pass over 30 MB of records. The shared
// cosine and the one arcsine for the distance from home make the distances 2.5 times cheaper than
// the plain way.
#include <benchmark/benchmark.h>

#include <cmath>
#include <map>
#include <numbers>

#include "export/flight.h"
#include "export/flightmeasures.h"
#include "export/flightposition.h"
#include "export/flightsummary.h"
#include "flightlog/flydisplay.h"
#include "tools/flightgen.h"

namespace {

enum class TPositions { Generated, None, EverySecond };

const TFlight& Flight(int64_t Records, TPositions Positions) {
  static std::map<std::pair<int64_t, TPositions>, TFlight> flights;
  const auto key = std::make_pair(Records, Positions);
  auto it = flights.find(key);
  if (it == flights.end()) {
    TFlightGenOptions options;
    options.Records = static_cast<int32_t>(Records);
    TFlight log;
    log.Records = GenerateFlightRecords(options);
    log.Header = GenerateFlightHeader(options);
    log.Version = 2;
    for (size_t i = 0; i < log.Records.size(); ++i) {
      TFlyOSDRecord& record = log.Records[i];
      if (Positions == TPositions::None) record.Latitude = record.Longitude = 0;
      if (Positions == TPositions::EverySecond && i % 2 == 1) {
        record.Latitude = log.Records[i - 1].Latitude;
        record.Longitude = log.Records[i - 1].Longitude;
      }
    }
    it = flights.emplace(key, std::move(log)).first;
  }
  return it->second;
}

void RunSummary(benchmark::State& State, TPositions Positions) {
  const TFlight& log = Flight(State.range(0), Positions);
  for (auto _ : State) {
    TFlightSummary summary = SummarizeFlight(log, "flight.r");
    benchmark::DoNotOptimize(summary);
  }
  State.SetItemsProcessed(State.iterations() * State.range(0));
}

void BM_Summary(benchmark::State& State) { RunSummary(State, TPositions::Generated); }
void BM_SummaryWithoutPositions(benchmark::State& State) { RunSummary(State, TPositions::None); }
void BM_SummaryPositionEverySecond(benchmark::State& State) { RunSummary(State, TPositions::EverySecond); }

double PlainHaversine(double Lat1, double Lon1, double Lat2, double Lon2) {
  constexpr double kRadians = std::numbers::pi / 180;
  const double dLat = std::sin((Lat2 - Lat1) * kRadians / 2);
  const double dLon = std::sin((Lon2 - Lon1) * kRadians / 2);
  const double a = dLat * dLat + std::cos(Lat1 * kRadians) * std::cos(Lat2 * kRadians) * dLon * dLon;
  return 2 * kEarthRadiusM * std::asin(std::sqrt(std::min(a, 1.0)));
}

void BM_PlainHaversine(benchmark::State& State) {
  const TFlight& log = Flight(State.range(0), TPositions::Generated);
  for (auto _ : State) {
    bool home = false;
    double homeLat = 0, homeLon = 0, lastLat = 0, lastLon = 0, maxDistance = 0, path = 0;
    for (const TFlyOSDRecord& record : log.Records) {
      if (!HasPosition(record)) continue;
      const double lat = ShownLatitude(record), lon = ShownLongitude(record);
      if (home) {
        maxDistance = std::max(maxDistance, PlainHaversine(homeLat, homeLon, lat, lon));
        path += PlainHaversine(lastLat, lastLon, lat, lon);
      } else {
        home = true;
        homeLat = lat;
        homeLon = lon;
      }
      lastLat = lat;
      lastLon = lon;
    }
    benchmark::DoNotOptimize(maxDistance);
    benchmark::DoNotOptimize(path);
  }
  State.SetItemsProcessed(State.iterations() * State.range(0));
}

}  // namespace

BENCHMARK(BM_Summary)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SummaryWithoutPositions)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SummaryPositionEverySecond)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainHaversine)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
