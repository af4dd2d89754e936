// Saving a report-shaped sheet (15 columns, 100,020 rows: header block, titles, 100,000 record
// rows of numbers, three statistics rows with formulas) as .ods, against libxlsxwriter writing
// the same table as .xlsx. Also: content.xml alone at each igzip level, with the compressed
// size as a counter, which is what the package's deflate level was chosen from.
//
// After the runs the program prints how many times faster the .ods save is than the .xlsx one.
#include <benchmark/benchmark.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "base/numtext.h"
#include "tabulon/ods/odscontent.h"
#include "tabulon/ods/odspackage.h"
#include "tabulon/ods/odszip.h"
#include "tabulon/tabulon.h"

namespace {

// Rows 0 to 9 hold the header block and titles, and rows 10 to 100,009 hold the records. Rows
// 100,010 to 100,012 hold the statistics, and the last 7 of the 100,020 rows stay empty.
constexpr int kRecords = 100000;
constexpr int kColumns = 15;
constexpr int kRows = kRecords + 20;

// The process ID keeps names from concurrent runs apart; for example, pid 1234 gives
// /tmp/ventorel_bench_ods_1234_report.ods.
std::string TempPath(const char* Name) {
  return "/tmp/ventorel_bench_ods_" + std::to_string(getpid()) + "_" + Name;
}

// The value of record i in column c (1..12), as the report would write it.
double RecordValue(int Record, int Column) {
  // Columns with no case of their own fall to the default. For record 2500 in column 5, that gives
  // (2500 % 2000) / 10.0 + 5 = 55. Column 0 holds a time text that does not come from here.
  switch (Column) {
    case 1: return Record % 5;
    case 2: return 55.123456 + Record * 0.000001;
    case 3: return 37.654321 - Record * 0.000002;
    case 7: return 20 + Record % 15;
    case 8: return 1000 + Record % 3000;
    case 12: return Record % 4;
    default: return (Record % 2000) / 10.0 + Column;
  }
}

// Formulas in the form the .ods writer receives them (A1 notation).
std::string StatFormula(const char* Function, int Column) {
  // For example, MIN in column 2 gives "of:=MIN([.C11]:[.C100010])". A1 rows 11 to 100,010 are
  // sheet rows 10 to 100,009, the record rows.
  const std::string letter(1, static_cast<char>('A' + Column));
  return std::string("of:=") + Function + "([." + letter + "11]:[." + letter + std::to_string(kRecords + 10) + "])";
}

// The report's style table and layout, filled the way the report builder fills it.
TTABULON& ReportWorkbook() {
  // Built once and kept for the whole process. Every benchmark calls this before its timed loop,
  // so building the sheet is never timed.
  static TTABULON* workbook = [] {
    auto* wb = new TTABULON(nullptr);
    TKStyles& styles = *wb->Styles();
    // Five styles, indexed 0 to 4 by SetCellStyle: 0 is a bold label, 1 has thin borders, 2 is 1
    // plus bold and centred, 3 is 0 right-aligned without bold, and 4 is 2 left-aligned.
    styles.SetCount(5);
    TKStyle& s0 = *styles.Items(0);
    s0.Font()->SetStyleFlag(fsBold, true);
    s0.Alignment()->SetHorizontal(KHLeft);
    s0.Alignment()->SetVertical(KVCenter);
    TKStyle& s1 = *styles.Items(1);
    s1.Border()->Left()->SetWeight(1);
    s1.Border()->Left()->SetLineStyle(KEContinuous);
    // The top, right and bottom borders are set from the left one, so all four sides have weight 1
    // and a continuous line.
    s1.Border()->SetTop(s1.Border()->Left());
    s1.Border()->SetRight(s1.Border()->Left());
    s1.Border()->SetBottom(s1.Border()->Left());
    styles.Items(2)->Assign(&s1);
    styles.Items(2)->Font()->SetStyleFlag(fsBold, true);
    styles.Items(2)->Alignment()->SetHorizontal(KHCenter);
    styles.Items(3)->Assign(&s0);
    styles.Items(3)->Font()->SetStyleFlag(fsBold, false);
    styles.Items(3)->Alignment()->SetHorizontal(KHRight);
    styles.Items(4)->Assign(styles.Items(2));
    styles.Items(4)->Alignment()->SetHorizontal(KHLeft);

    wb->Sheets()->SetCount(1);
    TKSheet& sheet = *wb->Sheets()->Sheet(0);
    sheet.SetColCount(kColumns);
    sheet.SetRowCount(kRows);
    const char* labels[] = {"File Name:", "", "Version:", "iSWVer:", "iHWVer:", "Date:", "Time:", "Time Zone:"};
    const char* values[] = {"flight.r", "", "2", "3", "1", "2012.03.04", "05:06:07", "-3"};
    for (int r = 0; r < 8; ++r) {
      sheet.Cell(0, r)->SetData(labels[r]);
      sheet.Cell(0, r)->SetCellStyle(0);
      sheet.Cell(1, r)->SetData(values[r]);
      // Row 0's value ("flight.r") has no style (-1) and spans the merged area from column 1 to
      // 12. The other header values use style 3.
      sheet.Cell(1, r)->SetCellStyle(r == 0 ? -1 : 3);
    }
    sheet.MergeCells()->AddAreaXY(1, 0, 12, 0);
    // Only positive widths are set, so columns 2 and 3 keep their default width.
    const double widths[] = {20, 20, -1, -1, 25, 15, 15, 23, 23, 20, 23, 20};
    for (int c = 0; c < 12; ++c)
      if (widths[c] > 0) sheet.Columns(c)->SetSizeMM(widths[c]);
    const char* titles[] = {"Time", "State", "Latitude", "longitude", "MSL_Altitude", "Speed", "Azimuth",
                            "Temperature", "RotateSpeed", "SYSBatVol", "SYSBatVideo", "SYSBatCur", "FlyMode"};
    // Row 9 gets 13 titles for columns 0 to 12. Columns 13 and 14 stay empty throughout.
    for (int c = 0; c < 13; ++c) {
      sheet.Cell(c, 9)->SetData(titles[c]);
      sheet.Cell(c, 9)->SetCellStyle(2);
    }
    for (int i = 0; i < kRecords; ++i) {
      const int r = 10 + i;
      // Records come two per second, and the hour wraps within 10..19. For example, i = 7325 gives
      // seconds 3662 and the text "11:01:02".
      const int seconds = i / 2;
      std::string time;
      AppendInt(time, 10 + seconds / 3600 % 10);
      time += ':';
      if (seconds / 60 % 60 < 10) time += '0';
      AppendInt(time, seconds / 60 % 60);
      time += ':';
      if (seconds % 60 < 10) time += '0';
      AppendInt(time, seconds % 60);
      sheet.Cell(0, r)->SetData(time);
      for (int c = 1; c <= 12; ++c) {
        TKCell& cell = *sheet.Cell(c, r);
        // Number cells store the text FormatGeneral makes, marked KCNumber.
        cell.SetData(FormatGeneral(RecordValue(i, c)));
        cell.SetCellType(KCNumber);
      }
      for (int c = 0; c <= 12; ++c) sheet.Cell(c, r)->SetCellStyle(1);
    }
    const char* stats[] = {"MIN", "MAX", "AVERAGE"};
    const char* statLabels[] = {"MIN", "MAX", "AVG"};
    for (int k = 0; k < 3; ++k) {
      // The statistics rows are 100,010 to 100,012. Each label is merged across columns 0 and 1,
      // and columns 2 to 12 hold formulas.
      const int r = kRecords + 10 + k;
      sheet.Cell(0, r)->SetData(statLabels[k]);
      sheet.Cell(0, r)->SetCellStyle(4);
      sheet.MergeCells()->AddAreaXY(0, r, 1, r);
      for (int c = 2; c <= 12; ++c) {
        TKCell& cell = *sheet.Cell(c, r);
        cell.SetCellStyle(1);
        cell.SetCellType(KCNumber);
        cell.SetFormula(StatFormula(stats[k], c));
      }
    }
    return wb;
  }();
  return *workbook;
}

void BM_SaveOds(benchmark::State& State) {
  TTABULON& workbook = ReportWorkbook();
  const std::string file = TempPath("report.ods");
  // Each iteration saves the whole workbook to the same path. Afterwards the file's size becomes a
  // counter, which is left out if the file cannot be opened.
  for (auto _ : State) SaveWorkbookAsOds(workbook, file, {0}, {}, {}, "UTF-8", "");
  FILE* f = std::fopen(file.c_str(), "rb");
  if (f) {
    std::fseek(f, 0, SEEK_END);
    State.counters["file_MB"] = static_cast<double>(std::ftell(f)) / 1e6;
    std::fclose(f);
  }
  std::remove(file.c_str());
}
// Two fixed iterations. Real time is reported, and the CPU time of every thread in the process is
// measured as well.
BENCHMARK(BM_SaveOds)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime()->Iterations(2);

// The same table through libxlsxwriter: numbers, texts, formats, merges and formulas.
void BM_SaveXlsxLibxlsxwriter(benchmark::State& State) {
  TTABULON& workbook = ReportWorkbook();
  const TKSheet& sheet = *workbook.Sheets()->Sheet(0);
  const std::string file = TempPath("report.xlsx");
  for (auto _ : State) {
    lxw_workbook* book = workbook_new(file.c_str());
    lxw_worksheet* ws = workbook_add_worksheet(book, "Data");
    // These formats roughly follow the style table: bold for 0, 2 and 4, and a thin border for 1,
    // 2 and 4. A cell with style -1 gets no format.
    lxw_format* formats[5];
    for (int s = 0; s < 5; ++s) {
      formats[s] = workbook_add_format(book);
      if (s == 0 || s == 2 || s == 4) format_set_bold(formats[s]);
      if (s >= 1 && s != 3) format_set_border(formats[s], LXW_BORDER_THIN);
    }
    // Visits all 100,020 × 15 cells. Cells with no formula, no number type and no text are
    // skipped.
    for (int r = 0; r < sheet.RowCount(); ++r) {
      for (int c = 0; c < sheet.ColCount(); ++c) {
        const TKCell& cell = *sheet.Cell(c, r);
        lxw_format* format = cell.CellStyle() >= 0 ? formats[cell.CellStyle()] : nullptr;
        if (!cell.Formula().empty()) {
          worksheet_write_formula(ws, r, c, "=MIN(C11:C100010)", format);
        } else if (cell.CellType() == KCNumber) {
          // The stored number text is converted back to a double, because libxlsxwriter takes
          // numbers.
          worksheet_write_number(ws, r, c, CellTextToFloat(cell.Data(), 0), format);
        } else if (!cell.Data().empty()) {
          worksheet_write_string(ws, r, c, cell.Data().c_str(), format);
        }
      }
    }
    worksheet_merge_range(ws, 0, 1, 0, 12, "flight.r", nullptr);
    // workbook_close writes the file. A failure marks the run as skipped.
    if (workbook_close(book) != LXW_NO_ERROR) State.SkipWithError("libxlsxwriter failed");
  }
  std::remove(file.c_str());
}
BENCHMARK(BM_SaveXlsxLibxlsxwriter)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Iterations(2);

// Counts the bytes written and drops them: what producing content.xml costs by itself.
class TCountingStream : public TStream {
 public:
  int64_t Read(void*, int64_t) override { return 0; }
  void Write(const void*, int64_t Count) override { FCount += Count; }
  // Seek ignores its arguments and reports the byte count as the position.
  int64_t Seek(int64_t, TSeekOrigin) override { return FCount; }
  int64_t FCount = 0;
};

void BM_ContentOnly(benchmark::State& State) {
  TTABULON& workbook = ReportWorkbook();
  int64_t bytes = 0;
  for (auto _ : State) {
    TCountingStream stream;
    WriteOdsContent(workbook, &stream, {0}, {"Data"}, {}, "UTF-8", "");
    // Every run writes the same content, so the last run's count times the number of iterations
    // gives the total bytes.
    bytes = stream.FCount;
  }
  State.SetBytesProcessed(bytes * static_cast<int64_t>(State.iterations()));
}
BENCHMARK(BM_ContentOnly)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

// content.xml alone, deflated at the level given, with (1) or without (0) the worker thread.
void BM_ContentDeflate(benchmark::State& State) {
  TTABULON& workbook = ReportWorkbook();
  // range(0) is the level (0 to 3) and range(1) turns the worker thread on or off. ArgsProduct
  // gives 8 combinations.
  const int level = static_cast<int>(State.range(0));
  const bool worker = State.range(1) != 0;
  uint64_t compressed = 0;
  uint64_t plain = 0;
  for (auto _ : State) {
    TOdsDeflateStream stream(level, worker);
    WriteOdsContent(workbook, &stream, {0}, {"Data"}, {}, "UTF-8", "");
    stream.Finish();
    // Both sizes are read after Finish(), so they cover the whole stream.
    compressed = stream.CompressedSize();
    plain = stream.UncompressedSize();
  }
  State.counters["content_MB"] = static_cast<double>(plain) / 1e6;
  State.counters["deflated_MB"] = static_cast<double>(compressed) / 1e6;
}
BENCHMARK(BM_ContentDeflate)
    ->ArgsProduct({{0, 1, 2, 3}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

// Remembers the real time of each benchmark (the mean when repetitions are aggregated).
class TRatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& Reports) override {
    for (const Run& run : Reports) {
      // Among aggregates only the mean is kept. Until a name's mean arrives, each plain run
      // overwrites the last; after it, plain runs of that name are ignored.
      const bool aggregate = run.run_type == Run::RT_Aggregate;
      if (aggregate && run.aggregate_name != "mean") continue;
      // function_name has no arguments in it, so runs that differ only by their arguments share
      // one entry.
      const std::string name = run.run_name.function_name;
      if (!aggregate && FSeenAggregate.count(name)) continue;
      if (aggregate) FSeenAggregate[name] = true;
      // Adjusted times are in the benchmark's own unit, milliseconds for the two saves.
      FTimes[name] = run.GetAdjustedRealTime();
      FCpuTimes[name] = run.GetAdjustedCPUTime();
    }
    ConsoleReporter::ReportRuns(Reports);
  }
  double Time(const std::string& Name) const { return Find(FTimes, Name); }
  double CpuTime(const std::string& Name) const { return Find(FCpuTimes, Name); }

 private:
  static double Find(const std::map<std::string, double>& Times, const std::string& Name) {
    const auto it = Times.find(Name);
    // A name that never ran gives 0, which main takes as "not run".
    return it == Times.end() ? 0 : it->second;
  }
  std::map<std::string, double> FTimes;
  std::map<std::string, double> FCpuTimes;
  std::map<std::string, bool> FSeenAggregate;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  TRatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double ods = reporter.Time("BM_SaveOds");
  const double xlsx = reporter.Time("BM_SaveXlsxLibxlsxwriter");
  // The ratio is printed only when both saves ran, for example not when a filter leaves one out.
  // With ods 800 ms and xlsx 2400 ms it prints 3.00 x.
  if (ods > 0 && xlsx > 0) {
    // CPU time counts both of the save's threads; on a busy machine it is the steadier figure.
    const double odsCpu = reporter.CpuTime("BM_SaveOds");
    const double xlsxCpu = reporter.CpuTime("BM_SaveXlsxLibxlsxwriter");
    std::printf("ods save is %.2f x faster than libxlsxwriter (%.0f ms vs %.0f ms); CPU time %.2f x (%.0f ms vs %.0f ms)\n",
                xlsx / ods, ods, xlsx, odsCpu > 0 ? xlsxCpu / odsCpu : 0.0, odsCpu, xlsxCpu);
  }
  benchmark::Shutdown();
  return 0;
}
