// Saving a report-shaped sheet (15 columns, 100,020 rows: a header block, column titles, 100,000
// rows of short numeric texts with a style, statistics formulas) as an Excel 2003 XML file, beside
// libxml2's xmlTextWriter writing the same elements to a file. Prints the throughput ratio.
#include <benchmark/benchmark.h>
#include <libxml/xmlwriter.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "base/numtext.h"
#include "tabulon/excelxml/excelxml.h"
#include "tabulon/model/workbook.h"

namespace {

namespace fs = std::filesystem;

constexpr int kColumns = 15;
constexpr int kRecords = 100000;
constexpr int kRows = kRecords + 20;
constexpr int kFirstRecordRow = 10;

const char* const kTitles[13] = {"Time",        "State",       "Latitude",   "longitude", "MSL_Altitude",
                                 "Speed",       "Azimuth",     "Temperature", "RotateSpeed", "SYSBatVol",
                                 "SYSBatVideo", "SYSBatCur",   "FlyMode"};

// Five styles as a flight report has them: bold labels, bordered cells, bold centred titles.
void AddReportStyles(TTABULON& Workbook) {
  TKStyles& styles = *Workbook.Styles();
  styles.SetCount(5);
  TKStyle& label = *styles.Items(0);
  label.Font()->SetStyleFlag(fsBold, true);
  label.Alignment()->SetHorizontal(KHLeft);
  label.Alignment()->SetVertical(KVCenter);
  TKStyle& boxed = *styles.Items(1);
  // Sets the same continuous line of weight 1 on each side index from kLeft through kBottom,
  // giving style 1, the box around every record and statistics cell.
  for (int side = TKBorder::kLeft; side <= TKBorder::kBottom; ++side) {
    boxed.Border()->Sides(side)->SetLineStyle(KEContinuous);
    boxed.Border()->Sides(side)->SetWeight(1);
  }
  // Style 2 starts from the boxed style and adds bold and centring, so it must come after the
  // border loop; the column titles in row 9 use it.
  styles.Items(2)->Assign(&boxed);
  styles.Items(2)->Font()->SetStyleFlag(fsBold, true);
  styles.Items(2)->Alignment()->SetHorizontal(KHCenter);
  styles.Items(3)->Assign(&label);
  styles.Items(3)->Font()->SetStyleFlag(fsBold, false);
  styles.Items(3)->Alignment()->SetHorizontal(KHRight);
  // Style 4 starts from style 2 as changed just above and only turns it left; the statistics
  // labels use it.
  styles.Items(4)->Assign(styles.Items(2));
  styles.Items(4)->Alignment()->SetHorizontal(KHLeft);
}

// Deterministic values of the sizes a flight log gives: a few digits, some decimals.
double RecordValue(int Record, int Column) {
  // Mixes record and column into one unsigned value; the unsigned arithmetic wraps, so large
  // records cannot overflow. Example: record 0, column 5 gives x = 202515, then 202507 after the
  // shift and XOR.
  uint32_t x = static_cast<uint32_t>(Record) * 2654435761u + static_cast<uint32_t>(Column) * 40503u;
  x ^= x >> 13;
  // raw lies in -2000..17999. The example's 202507 gives 2507 - 2000 = 507, so column 5 becomes
  // 50.7 through the default case.
  const int raw = static_cast<int>(x % 20000) - 2000;
  switch (Column) {
    case 2: return 55.0 + raw / 1000000.0;
    case 3: return 37.0 + raw / 1000000.0;
    // The % keeps the sign of raw, so these columns hold whole numbers in -199..199.
    case 1: case 7: case 8: case 12: return raw % 200;
    default: return raw / 10.0;
  }
}

std::unique_ptr<TTABULON> BuildReport() {
  auto workbook = std::make_unique<TTABULON>(nullptr);
  AddReportStyles(*workbook);
  workbook->Sheets()->SetCount(1);
  TKSheet& sheet = *workbook->Sheets()->Sheet(0);
  sheet.SetTitle("Flight");
  sheet.SetColCount(kColumns);
  sheet.SetRowCount(kRows);
  sheet.SheetOptions()->SetPortraitOrientation(false);

  const char* const labels[8] = {"File Name:", "", "Version:", "iSWVer:", "iHWVer:", "Date:", "Time:", "Time Zone:"};
  const char* const values[8] = {"flight-2012-03-04.r", "", "2", "17", "3", "2012.03.04", "05:06:07", "-3"};
  // Rows 0..7 of columns 0 and 1 form the header block: a bold label beside its value. Row 1 stays
  // empty.
  for (int r = 0; r < 8; ++r) {
    sheet.Cell(0, r)->SetData(labels[r]);
    sheet.Cell(0, r)->SetCellStyle(0);
    sheet.Cell(1, r)->SetData(values[r]);
    // Style -1 leaves the file name's cell without a style; the libxml2 writer then writes no
    // ss:StyleID for it.
    sheet.Cell(1, r)->SetCellStyle(r == 0 ? -1 : 3);
  }
  // Merges columns 1 through 12 of row 0, so the file name value spans the width of the titles.
  sheet.MergeCells()->AddAreaXY(1, 0, 12, 0);
  for (int c = 0; c < 13; ++c) {
    sheet.Cell(c, 9)->SetData(kTitles[c]);
    sheet.Cell(c, 9)->SetCellStyle(2);
  }
  const double widths[kColumns] = {20, 20, 0, 0, 25, 15, 15, 23, 23, 20, 23, 20, 0, 0, 0};
  for (int c = 0; c < kColumns; ++c)
    if (widths[c] > 0) sheet.Columns(c)->SetSizeMM(widths[c]);

  std::string text;
  for (int i = 0; i < kRecords; ++i) {
    const int r = kFirstRecordRow + i;
    // Two records per second from 05:00:00: record 7201 gives 18000 + 3600 = 21600, or 06:00:00.
    // The last of 100,000 records lands at 67999 s, so the modulo never wraps at this size.
    const int seconds = (5 * 3600 + i / 2) % 86400;
    char time[16];
    std::snprintf(time, sizeof time, "%02d:%02d:%02d", seconds / 3600, seconds / 60 % 60, seconds % 60);
    sheet.Cell(0, r)->SetData(time);
    sheet.Cell(0, r)->SetCellStyle(1);
    for (int c = 1; c < 13; ++c) {
      TKCell& cell = *sheet.Cell(c, r);
      // The value is stored as short text and only marked as a number, the way the report's cells
      // hold it.
      cell.SetData(FormatGeneral(RecordValue(i, c)));
      cell.SetCellType(KCNumber);
      cell.SetCellStyle(1);
    }
  }
  // Row 100,010: the three statistics rows directly follow the last record row, 100,009.
  const int statsRow = kFirstRecordRow + kRecords;
  const char* const names[3] = {"MIN", "MAX", "AVERAGE"};
  for (int k = 0; k < 3; ++k) {
    const int r = statsRow + k;
    // The third row reads AVG while its formulas use AVERAGE.
    sheet.Cell(0, r)->SetData(k == 2 ? "AVG" : names[k]);
    sheet.Cell(1, r)->SetData(k == 2 ? "AVG" : names[k]);
    sheet.MergeCells()->AddAreaXY(0, r, 1, r);
    sheet.Cell(0, r)->SetCellStyle(4);
    for (int c = 2; c < 13; ++c) {
      TKCell& cell = *sheet.Cell(c, r);
      std::string formula = "=";
      formula += names[k];
      formula += "(R[-";
      // R1C1 offsets reach back to the first record row whatever k is. For MIN at row 100,010,
      // R[-100000] is row 10 and R[-1] is row 100,009. For AVERAGE at row 100,012, R[-100002] and
      // R[-3] give the same rows.
      AppendInt(formula, kRecords + k);
      formula += "]C:R[-";
      AppendInt(formula, k + 1);
      formula += "]C)";
      cell.SetFormula(formula);
      cell.SetCellType(KCNumber);
      cell.SetCellStyle(1);
    }
  }
  return workbook;
}

TTABULON& Report() {
  // Built once, on the first call before any timing loop, and shared by all three benchmarks, so
  // building the report is never measured.
  static const std::unique_ptr<TTABULON> report = BuildReport();
  return *report;
}

fs::path OutputPath(const char* Name) {
  // One folder per process, so that concurrent runs do not collide; main removes the same folder
  // at the end.
  const fs::path dir = fs::temp_directory_path() / ("ventorel-bench-excelxml-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  return dir / Name;
}

void BM_ExcelXml_SaveReport(benchmark::State& State) {
  TTABULON& report = Report();
  const fs::path path = OutputPath("report.xml");
  for (auto _ : State) {
    if (SaveWorkbookAsExcelXml(report, path.string(), {0}, {}, {}, "UTF-8", "") != 0)
      State.SkipWithError("save failed");
  }
  // The size of the last iteration's file stands for every iteration, because each save writes the
  // same report.
  const auto bytes = static_cast<int64_t>(fs::file_size(path));
  State.SetBytesProcessed(State.iterations() * bytes);
  State.counters["MB"] = static_cast<double>(bytes) / 1e6;
  fs::remove(path);
}

// A stream that only counts: the cost of producing the document without the file system.
class TCountingStream : public TStream {
 public:
  // Reading yields nothing, and any seek answers the count so far, whatever the offset or origin.
  int64_t Read(void*, int64_t) override { return 0; }
  void Write(const void*, int64_t Count) override { FSize += Count; }
  int64_t Seek(int64_t, TSeekOrigin) override { return FSize; }
  int64_t Written() const { return FSize; }

 private:
  int64_t FSize = 0;
};

void BM_ExcelXml_WriteNoFile(benchmark::State& State) {
  TTABULON& report = Report();
  int64_t bytes = 0;
  for (auto _ : State) {
    // A fresh stream each iteration, so Written() is the size of one document rather than a
    // running total.
    TCountingStream stream;
    WriteExcelXml(report, stream, {0}, {}, {}, "UTF-8", "");
    bytes = stream.Written();
  }
  State.SetBytesProcessed(State.iterations() * bytes);
}

// The same elements through xmlTextWriter: declaration, workbook with its namespaces, the five
// styles' font elements, and per row the cells with their style, formula, index and data.
void WriteWithLibxml2(const TTABULON& Workbook, const char* Path) {
  xmlTextWriterPtr w = xmlNewTextWriterFilename(Path, 0);
  xmlTextWriterSetIndent(w, 1);
  xmlTextWriterSetIndentString(w, BAD_CAST " ");
  xmlTextWriterStartDocument(w, "1.0", "UTF-8", nullptr);
  xmlTextWriterWritePI(w, BAD_CAST "mso-application", BAD_CAST "progid=\"Excel.Sheet\"");
  xmlTextWriterStartElement(w, BAD_CAST "Workbook");
  xmlTextWriterWriteAttribute(w, BAD_CAST "xmlns", BAD_CAST "urn:schemas-microsoft-com:office:spreadsheet");
  xmlTextWriterWriteAttribute(w, BAD_CAST "xmlns:o", BAD_CAST "urn:schemas-microsoft-com:office:office");
  xmlTextWriterWriteAttribute(w, BAD_CAST "xmlns:x", BAD_CAST "urn:schemas-microsoft-com:office:excel");
  xmlTextWriterWriteAttribute(w, BAD_CAST "xmlns:ss", BAD_CAST "urn:schemas-microsoft-com:office:spreadsheet");
  xmlTextWriterWriteAttribute(w, BAD_CAST "xmlns:html", BAD_CAST kExcelHtmlNamespace);
  xmlTextWriterStartElement(w, BAD_CAST "Styles");
  // Index -1 writes the Default style, then s20..s24 for styles 0..4; the cells below use the same
  // +20 offset.
  for (int i = -1; i < Workbook.Styles()->Count(); ++i) {
    xmlTextWriterStartElement(w, BAD_CAST "Style");
    std::string id = i < 0 ? "Default" : "s";
    if (i >= 0) AppendInt(id, i + 20);
    xmlTextWriterWriteAttribute(w, BAD_CAST "ss:ID", BAD_CAST id.c_str());
    xmlTextWriterStartElement(w, BAD_CAST "Font");
    xmlTextWriterWriteAttribute(w, BAD_CAST "ss:FontName", BAD_CAST "Arial");
    xmlTextWriterEndElement(w);
    xmlTextWriterEndElement(w);
  }
  xmlTextWriterEndElement(w);

  const TKSheet& sheet = *Workbook.Sheets()->Sheet(0);
  xmlTextWriterStartElement(w, BAD_CAST "Worksheet");
  xmlTextWriterWriteAttribute(w, BAD_CAST "ss:Name", BAD_CAST sheet.Title().c_str());
  xmlTextWriterStartElement(w, BAD_CAST "Table");
  std::string number;
  // A Row element is opened only when its first cell is written. Its ss:Index is the 1-based row
  // number.
  for (int r = 0; r < sheet.RowCount(); ++r) {
    bool rowOpen = false;
    bool needIndex = false;
    for (int c = 0; c < sheet.ColCount(); ++c) {
      const TKCell& cell = *sheet.Cell(c, r);
      const bool last = c == sheet.ColCount() - 1;
      // Empty cells are skipped and the next written cell carries ss:Index, so columns keep their
      // places. The last column is always written, so every row appears. In row 1, for example,
      // only a cell with ss:Index 15 is written.
      if (cell.Data().empty() && cell.Formula().empty() && !last) {
        needIndex = true;
        continue;
      }
      if (!rowOpen) {
        xmlTextWriterStartElement(w, BAD_CAST "Row");
        number.clear();
        AppendInt(number, r + 1);
        xmlTextWriterWriteAttribute(w, BAD_CAST "ss:Index", BAD_CAST number.c_str());
        rowOpen = true;
      }
      xmlTextWriterStartElement(w, BAD_CAST "Cell");
      if (needIndex) {
        number.clear();
        AppendInt(number, c + 1);
        xmlTextWriterWriteAttribute(w, BAD_CAST "ss:Index", BAD_CAST number.c_str());
        needIndex = false;
      }
      if (!cell.Formula().empty()) xmlTextWriterWriteAttribute(w, BAD_CAST "ss:Formula", BAD_CAST cell.Formula().c_str());
      if (cell.CellStyle() >= 0) {
        number.clear();
        number += 's';
        AppendInt(number, cell.CellStyle() + 20);
        xmlTextWriterWriteAttribute(w, BAD_CAST "ss:StyleID", BAD_CAST number.c_str());
      }
      // Formula cells have empty data, so they get an empty Data element carrying their type.
      if (!cell.Data().empty() || !cell.Formula().empty()) {
        xmlTextWriterStartElement(w, BAD_CAST "ss:Data");
        xmlTextWriterWriteAttribute(w, BAD_CAST "ss:Type", BAD_CAST CellTypeToText(cell.CellType()));
        xmlTextWriterWriteString(w, BAD_CAST cell.Data().c_str());
        xmlTextWriterEndElement(w);
      }
      // The full end writes an explicit closing tag even for a cell with no content.
      xmlTextWriterFullEndElement(w);
    }
    if (rowOpen) xmlTextWriterEndElement(w);
  }
  xmlTextWriterEndElement(w);
  xmlTextWriterEndElement(w);
  xmlTextWriterEndDocument(w);
  xmlFreeTextWriter(w);
}

void BM_LibXml2_TextWriter(benchmark::State& State) {
  TTABULON& report = Report();
  const fs::path path = OutputPath("libxml2.xml");
  for (auto _ : State) WriteWithLibxml2(report, path.string().c_str());
  const auto bytes = static_cast<int64_t>(fs::file_size(path));
  State.SetBytesProcessed(State.iterations() * bytes);
  State.counters["MB"] = static_cast<double>(bytes) / 1e6;
  fs::remove(path);
}

// Wall time with at least 2 s per benchmark, so the file system's share counts in the save and
// libxml2 rows.
BENCHMARK(BM_ExcelXml_SaveReport)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_ExcelXml_WriteNoFile)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_LibXml2_TextWriter)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

// Keeps the best throughput of each benchmark (a run, or the mean or median of repetitions) for the ratio printed at the end.
class TRatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& Runs) override {
    // The console table is printed first; the loop below only records throughput.
    ConsoleReporter::ReportRuns(Runs);
    for (const Run& run : Runs) {
      // Single runs, or the mean and median of repetitions (not their spread).
      const bool center = run.run_type == Run::RT_Iteration || run.aggregate_name == "mean" ||
                          run.aggregate_name == "median";
      if (!center || run.error_occurred) continue;
      const auto found = run.counters.find("bytes_per_second");
      if (found == run.counters.end()) continue;
      // operator[] inserts 0 for a name seen first, so the max keeps the best throughput among the
      // qualifying runs of that function.
      double& best = FBest[run.run_name.function_name];
      best = std::max(best, static_cast<double>(found->second));
    }
  }
  double Best(const std::string& Name) const {
    const auto found = FBest.find(Name);
    // 0 means the benchmark did not run or reported no bytes; main prints the ratio only when both
    // values are positive.
    return found == FBest.end() ? 0 : found->second;
  }

 private:
  std::map<std::string, double> FBest;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  TRatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double ours = reporter.Best("BM_ExcelXml_SaveReport");
  const double theirs = reporter.Best("BM_LibXml2_TextWriter");
  if (ours > 0 && theirs > 0) {
    // The goal is only printed, never checked, and the exit code stays 0.
    std::printf("Excel XML save %.0f MB/s, libxml2 xmlTextWriter %.0f MB/s: ratio %.2f (goal >= 4)\n", ours / 1e6,
                theirs / 1e6, ours / theirs);
  }
  // The error_code form keeps remove_all from throwing when the folder is missing, as when neither
  // file benchmark ran.
  std::error_code ignored;
  fs::remove_all(fs::temp_directory_path() / ("ventorel-bench-excelxml-" + std::to_string(::getpid())), ignored);
  benchmark::Shutdown();
  return 0;
}
