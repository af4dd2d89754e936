// Decoding speed of the .r reader: from memory and from a (cached) file, logs of 10,000 to
// 1,000,000 records as the sample generator writes them.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <map>
#include <string>

#include "flightlog/flylog.h"
#include "tools/flightgen.h"

namespace {

const std::string& SampleLog(int64_t Records) {
  static std::map<int64_t, std::string> logs;
  auto it = logs.find(Records);
  if (it == logs.end()) {
    TFlightGenOptions options;
    options.Records = static_cast<int32_t>(Records);
    it = logs.emplace(Records, GenerateFlightLog(options)).first;
  }
  return it->second;
}

void CheckDecoded(benchmark::State& State, uint8_t Result, int32_t Count) {
  if (Result != 0 || Count != State.range(0)) State.SkipWithError("log did not decode");
}

// The caller's array is kept between loads, as a window reloading logs would keep it.
void BM_DecodeMemory(benchmark::State& State) {
  TMemoryStream stream;
  stream.LoadFromString(SampleLog(State.range(0)));
  TFlyOSDArray records;
  int32_t count = 0, version = 0;
  TFlyLogHeader header{};
  for (auto _ : State) {
    stream.SetPosition(0);
    const uint8_t result = DecodeFlyLog(stream, records, count, header, version, nullptr);
    benchmark::DoNotOptimize(records.data());
    CheckDecoded(State, result, count);
  }
  State.SetBytesProcessed(State.iterations() * stream.Size());
}

// A new array for every load: includes growing it from nothing.
void BM_DecodeMemoryFreshArray(benchmark::State& State) {
  TMemoryStream stream;
  stream.LoadFromString(SampleLog(State.range(0)));
  int32_t count = 0, version = 0;
  TFlyLogHeader header{};
  for (auto _ : State) {
    TFlyOSDArray records;
    stream.SetPosition(0);
    const uint8_t result = DecodeFlyLog(stream, records, count, header, version, nullptr);
    benchmark::DoNotOptimize(records.data());
    CheckDecoded(State, result, count);
  }
  State.SetBytesProcessed(State.iterations() * stream.Size());
}

// ReadFlyLog on a file that was just written, so it is in the page cache: open, read, close.
void BM_DecodeFile(benchmark::State& State) {
  const std::string& bytes = SampleLog(State.range(0));
  const char* tmp = std::getenv("TMPDIR");
  const std::string path = std::string(tmp && *tmp ? tmp : "/tmp") + "/bench_decode_" +
                           std::to_string(::getpid()) + "_" + std::to_string(State.range(0)) + ".r";
  {
    TMemoryStream stream;
    stream.LoadFromString(bytes);
    stream.SaveToFile(path);
  }
  TFlyOSDArray records;
  int32_t count = 0, version = 0;
  TFlyLogHeader header{};
  for (auto _ : State) {
    const uint8_t result = ReadFlyLog(path, records, count, header, version, nullptr);
    benchmark::DoNotOptimize(records.data());
    CheckDecoded(State, result, count);
  }
  State.SetBytesProcessed(State.iterations() * static_cast<int64_t>(bytes.size()));
  std::remove(path.c_str());
}

}  // namespace

BENCHMARK(BM_DecodeMemory)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DecodeMemoryFreshArray)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DecodeFile)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
