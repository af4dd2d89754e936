// The logbook as `ventorel-export --logbook` writes it: 200 logs of 3,600 records (30 minutes each,
// every log a flight of its own), read, each one's flight page written, and the logbook page over
// them, with one job and with two. Goal: under 3 s with two jobs. Figures: bench/README.md, "The
// logbook". Standard error gets the form's last line ("200 converted, 0 failed") once a run.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/streams.h"
#include "tools/flightgen.h"
#include "tools/logbookcommand.h"

namespace {

namespace fs = std::filesystem;

constexpr int kLogs = 200;
constexpr int32_t kRecords = 3600;

fs::path BenchDir() {
  static const fs::path dir = [] {
    const fs::path path = fs::temp_directory_path() / "ventorel-bench-logbook";
    fs::remove_all(path);
    fs::create_directories(path / "logs");
    return path;
  }();
  return dir;
}

const std::vector<std::string>& Logs() {
  static const std::vector<std::string> logs = [] {
    std::vector<std::string> paths;
    for (int i = 0; i < kLogs; ++i) {
      TFlightGenOptions options;
      options.Records = kRecords;
      options.Seed = static_cast<uint32_t>(i + 1);
      options.Day = 1 + i % 28;
      const std::string path = (BenchDir() / "logs" / ("flight-" + std::to_string(i) + ".r")).string();
      TSafeFileStream file(path);
      file.WriteString(GenerateFlightLog(options));
      file.Commit();
      paths.push_back(path);
    }
    return paths;
  }();
  return logs;
}

void BM_Logbook(benchmark::State& State) {
  TLogbookRequest request;
  request.Logbook = (BenchDir() / "out" / "logbook.html").string();
  request.OutDir = (BenchDir() / "out" / "pages").string();
  request.Jobs = static_cast<unsigned>(State.range(0));
  request.Logs = Logs();
  double pagesKb = 0, logbookKb = 0;
  for (auto _ : State) {
    if (RunLogbook(request) != 0) {
      State.SkipWithError("the logbook failed");
      break;
    }
    State.PauseTiming();
    pagesKb = 0;
    for (const auto& entry : fs::directory_iterator(request.OutDir)) pagesKb += static_cast<double>(entry.file_size()) / 1024;
    logbookKb = static_cast<double>(fs::file_size(request.Logbook)) / 1024;
    fs::remove_all(BenchDir() / "out");
    State.ResumeTiming();
  }
  State.counters["pages_kb"] = pagesKb;
  State.counters["logbook_kb"] = logbookKb;
}

}  // namespace

BENCHMARK(BM_Logbook)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime()->Iterations(3);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  Logs();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  fs::remove_all(BenchDir());
  return 0;
}
