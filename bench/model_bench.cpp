// A sheet of a long flight report: 15 columns, 1,000,020 rows, the record rows filled with
// short numeric texts, a style index and the number type. Reports the time of the resize and
// the resident memory per cell of the filled sheet.
#include <benchmark/benchmark.h>

#include <charconv>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <memory>
#include <unistd.h>

#include "tabulon/tabulon.h"

namespace {

constexpr int32_t kColumns = 15;
constexpr int32_t kRows = 1'000'020;
constexpr int32_t kHeaderRows = 16;  // rows above the records in the report

// Resident set size of this process in bytes.
double ResidentBytes() {
  long pages = 0, resident = 0;
  if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(statm);
  }
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE));
}

double SecondsSince(std::chrono::steady_clock::time_point Start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
}

// CPU seconds of this thread, user and system (page faults count as system time).
double ThreadCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

void FillRecords(TKSheet& Sheet) {
  char text[24];
  for (int32_t c = 0; c < kColumns; ++c) {
    for (int32_t r = kHeaderRows; r < kRows - 4; ++r) {
      // Values such as "1234.5" or "-12.375": what the record columns hold.
      const double value = (r * 7 + c * 13) % 100000 / 8.0 - 500;
      const auto end = std::to_chars(text, text + sizeof text, value).ptr;
      TKCell* cell = Sheet.Cell(c, r);
      cell->SetData(std::string(text, end));
      cell->SetCellStyle(c == 0 ? 3 : 4);
      cell->SetCellType(KCNumber);
    }
  }
}

void BM_ReportSheet(benchmark::State& State) {
  double resize = 0, resizeCpu = 0, fill = 0, fillCpu = 0, perCell = 0, destroy = 0;
  for (auto _ : State) {
    const double before = ResidentBytes();
    auto workbook = std::make_unique<TTABULON>(nullptr);
    workbook->Sheets()->SetCount(1);
    TKSheet& sheet = *workbook->Sheets()->Sheet(0);

    auto start = std::chrono::steady_clock::now();
    const double cpu = ThreadCpuSeconds();
    sheet.SetColCount(kColumns);
    sheet.SetRowCount(kRows);
    resize = SecondsSince(start);
    resizeCpu = ThreadCpuSeconds() - cpu;

    start = std::chrono::steady_clock::now();
    const double fillStart = ThreadCpuSeconds();
    FillRecords(sheet);
    fill = SecondsSince(start);
    fillCpu = ThreadCpuSeconds() - fillStart;
    perCell = (ResidentBytes() - before) / (static_cast<double>(kColumns) * kRows);
    benchmark::DoNotOptimize(sheet.Cell(kColumns - 1, kRows - 1));

    start = std::chrono::steady_clock::now();
    workbook.reset();
    destroy = SecondsSince(start);
  }
  State.counters["resize_s"] = resize;
  State.counters["resize_cpu_s"] = resizeCpu;
  State.counters["fill_s"] = fill;
  State.counters["fill_cpu_s"] = fillCpu;
  State.counters["destroy_s"] = destroy;
  State.counters["resident_bytes_per_cell"] = perCell;
  State.counters["sizeof_TKCell"] = sizeof(TKCell);
}
BENCHMARK(BM_ReportSheet)->Unit(benchmark::kMillisecond)->Iterations(1);

// Reading every cell as a writer does.
void BM_ReadAllCells(benchmark::State& State) {
  TKSheet sheet(nullptr);
  sheet.SetColCount(kColumns);
  sheet.SetRowCount(kRows);
  for (auto _ : State) {
    size_t total = 0;
    for (int32_t r = 0; r < kRows; ++r)
      for (int32_t c = 0; c < kColumns; ++c) total += sheet.Cell(c, r)->Data().size();
    benchmark::DoNotOptimize(total);
  }
  State.SetItemsProcessed(State.iterations() * kColumns * int64_t{kRows});
}
BENCHMARK(BM_ReadAllCells)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
