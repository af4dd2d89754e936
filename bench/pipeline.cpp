// The whole pipeline on generated flights of 10,000, 100,000 and 1,000,000 records, with the
// anchors beside it in the same run:
//
//   decode_memory   DecodeFlyLog from a memory stream into a kept record array
//   decode_file     ReadFlyLog of the log file (in the page cache) into a new array
//   build_report    BuildFlyReport into a new workbook (its destruction is not timed)
//   save_xml/ods/kml  SaveFlyReport / ExportFlightPathKml of the built report to a file
//   save_gpx/csv    SaveFlightGpx / SaveFlightCsv of the decoded log to a file
//   convert_xml/ods/kml  log file to finished file: ReadFlyLog, BuildFlyReport and the save
//   batch_jobs2     ventorel-export --to xml,gpx,csv over 40 logs of 25,000 records, two at a time
//   batch_jobs1     the same, one log at a time
//
//   libxml2_xml     xmlTextWriter writing the same Excel XML elements, attributes and texts
//   libxml2_gpx     xmlTextWriter writing the same GPX elements, attributes and texts
//   tochars_xml     the same Excel XML text made with std::to_chars into a 1 MB buffer
//   memcpy_log      copying as many bytes as the log holds (the floor of decoding)
//   memcpy_xml/ods/kml/gpx/csv  copying as many bytes as the file holds (the physical floor)
//   xlsxwriter(_constmem)  libxlsxwriter writing the same table as .xlsx
//   igzip_ods, zlib_ods, libdeflate_ods  compressing the documents of our .ods at the writer's level
//                   on one thread (igzip is the writer's codec)
//   libreoffice_csv soffice converting the same table from CSV to .ods, start-up subtracted
//
// Counters: bytes (the file or input measured), cells (15 x rows of the report) and peak_B_per_cell
// (how far the resident set rose during one run of the stage, per report cell). bytes_per_second
// is the file's size over the time. bench/run.sh turns the JSON output into one table.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/streams.h"
#include "bench/pipeline_anchors.h"
#include "bench/pipeline_fixture.h"
#include "export/csvexport.h"
#include "export/flyreport.h"
#include "export/gpxexport.h"
#include "export/kmlexport.h"
#include "export/reportsave.h"
#include "tabulon/ods/odszip.h"
#include "tabulon/save/savehelpers.h"
#include "tabulon/tabulon.h"
#include "tools/batchconversion.h"
#include "tools/flightgen.h"

namespace {

constexpr int32_t kSizes[] = {10000, 100000, 1000000};
// LibreOffice takes seconds per 100,000 rows; it runs once per size up to this one.
constexpr int32_t kOfficeMaxRecords = 100000;

enum class TOutput { Xml, Ods, Kml, Gpx, Csv };

const char* Ext(TOutput Kind) {
  switch (Kind) {
    case TOutput::Xml: return "xml";
    case TOutput::Ods: return "ods";
    case TOutput::Kml: return "kml";
    case TOutput::Gpx: return "gpx";
    case TOutput::Csv: return "csv";
  }
  return "";
}

// Writes the built report of Flight (for GPX and CSV: its decoded log) to Path in the format Kind.
void Save(TPipelineFlight& Flight, TOutput Kind, const std::string& Path) {
  switch (Kind) {
    case TOutput::Xml: SaveFlyReport(Path, *Flight.Report, TFlightFormat::Xml); break;
    case TOutput::Ods: SaveFlyReport(Path, *Flight.Report, TFlightFormat::Ods); break;
    case TOutput::Kml:
      if (!ExportFlightPathKml(Path, *Flight.Report, nullptr)) throw std::runtime_error("KML export failed");
      break;
    case TOutput::Gpx: SaveFlightGpx(Path, Flight.Log); break;
    case TOutput::Csv: SaveFlightCsv(Path, Flight.Log); break;
  }
}

// The file our save of that kind gives for Flight, written once.
const std::string& OurOutput(TPipelineFlight& Flight, TOutput Kind) {
  static std::map<std::pair<int32_t, TOutput>, std::string> files;
  const auto key = std::make_pair(Flight.Records, Kind);
  auto found = files.find(key);
  if (found == files.end() || FileBytes(found->second) == 0) {
    const std::string path = PipelineFile("reference", Flight.Records, Ext(Kind));
    Save(Flight, Kind, path);
    found = files.insert_or_assign(key, path).first;
  }
  return found->second;
}

// Peak growth of the resident set for one run of a stage, measured once per stage and size.
int64_t PeakOnce(const std::string& Key, const std::function<void()>& Work) {
  static std::map<std::string, int64_t> peaks;
  auto found = peaks.find(Key);
  if (found == peaks.end()) found = peaks.emplace(Key, PeakGrowth(Work)).first;
  return found->second;
}

void SetCounters(benchmark::State& State, int64_t Bytes, int64_t Cells, int64_t Peak) {
  State.SetBytesProcessed(static_cast<int64_t>(State.iterations()) * Bytes);
  State.counters["bytes"] = static_cast<double>(Bytes);
  State.counters["cells"] = static_cast<double>(Cells);
  if (Peak >= 0) State.counters["peak_B_per_cell"] = static_cast<double>(Peak) / static_cast<double>(Cells);
}

// Every timed run writes a new file, as a first export does. Replacing a file would make ext4
// start the write-back of the new one's data at once (auto_da_alloc on rename or truncate over
// an existing file), which times the disk rather than the writer; that holds for the anchors too.
void RemoveUntimed(benchmark::State& State, const std::string& Path) {
  State.PauseTiming();
  std::remove(Path.c_str());
  State.ResumeTiming();
}

// Runs Body, reporting an exception as the benchmark's error.
template <typename F>
void Guarded(benchmark::State& State, F&& Body) {
  try {
    Body();
  } catch (const std::exception& e) {
    State.SkipWithError(e.what());
  }
}

// ---------------------------------------------------------------------------------------------
// Our stages

void DecodeMemory(benchmark::State& State, int32_t Records) {
  Guarded(State, [&] {
    TPipelineFlight& flight = PipelineFlight(Records);
    TMemoryStream stream;
    stream.LoadFromString(flight.LogBytes);
    TFlyOSDArray records;
    int32_t count = 0, version = 0;
    TFlyLogHeader header{};
    auto decode = [&] {
      stream.SetPosition(0);
      if (DecodeFlyLog(stream, records, count, header, version, nullptr) != kFlyLogOk || count != Records)
        throw std::runtime_error("decode failed");
    };
    const int64_t peak = PeakOnce("decode_memory/" + std::to_string(Records), [&] {
      TFlyOSDArray fresh;
      stream.SetPosition(0);
      DecodeFlyLog(stream, fresh, count, header, version, nullptr);
    });
    for (auto _ : State) {
      decode();
      benchmark::DoNotOptimize(records.data());
    }
    SetCounters(State, static_cast<int64_t>(flight.LogBytes.size()), flight.Cells(), peak);
  });
}

void DecodeFile(benchmark::State& State, int32_t Records) {
  Guarded(State, [&] {
    TPipelineFlight& flight = PipelineFlight(Records);
    int32_t count = 0, version = 0;
    TFlyLogHeader header{};
    auto decode = [&] {
      TFlyOSDArray records;
      if (ReadFlyLog(flight.LogPath, records, count, header, version, nullptr) != kFlyLogOk || count != Records)
        throw std::runtime_error("decode failed");
      benchmark::DoNotOptimize(records.data());
    };
    const int64_t peak = PeakOnce("decode_file/" + std::to_string(Records), decode);
    for (auto _ : State) decode();
    SetCounters(State, static_cast<int64_t>(flight.LogBytes.size()), flight.Cells(), peak);
  });
}

void BuildReport(benchmark::State& State, int32_t Records) {
  Guarded(State, [&] {
    TPipelineFlight& flight = PipelineFlight(Records);
    auto build = [&] {
      auto workbook = std::make_unique<TTABULON>(nullptr);
      BuildFlyReport(flight.Decoded, flight.Count, flight.Header, flight.Version, *workbook, flight.LogPath);
      return workbook;
    };
    const int64_t peak = PeakOnce("build_report/" + std::to_string(Records), [&] { build(); });
    for (auto _ : State) {
      std::unique_ptr<TTABULON> workbook = build();
      State.PauseTiming();
      workbook.reset();
      State.ResumeTiming();
    }
    SetCounters(State, static_cast<int64_t>(flight.LogBytes.size()), flight.Cells(), peak);
  });
}

void SaveStage(benchmark::State& State, int32_t Records, TOutput Kind) {
  Guarded(State, [&] {
    TPipelineFlight& flight = PipelineFlight(Records);
    const std::string path = PipelineFile("save", Records, Ext(Kind));
    const int64_t peak =
        PeakOnce(std::string("save_") + Ext(Kind) + "/" + std::to_string(Records), [&] { Save(flight, Kind, path); });
    for (auto _ : State) {
      RemoveUntimed(State, path);
      Save(flight, Kind, path);
    }
    SetCounters(State, FileBytes(path), flight.Cells(), peak);
    std::remove(path.c_str());
  });
}

void ConvertStage(benchmark::State& State, int32_t Records, TOutput Kind) {
  Guarded(State, [&] {
    TPipelineFlight& flight = PipelineFlight(Records);
    const std::string path = PipelineFile("convert", Records, Ext(Kind));
    // As the command-line conversion does it: a new workbook and a new record array.
    auto convert = [&] {
      auto workbook = std::make_unique<TTABULON>(nullptr);
      TFlyOSDArray records;
      int32_t count = 0, version = 0;
      TFlyLogHeader header{};
      if (ReadFlyLog(flight.LogPath, records, count, header, version, nullptr) != kFlyLogOk)
        throw std::runtime_error("decode failed");
      BuildFlyReport(records, count, header, version, *workbook, flight.LogPath);
      switch (Kind) {
        case TOutput::Xml: SaveFlyReport(path, *workbook, TFlightFormat::Xml); break;
        case TOutput::Ods: SaveFlyReport(path, *workbook, TFlightFormat::Ods); break;
        case TOutput::Kml:
          if (!ExportFlightPathKml(path, *workbook, nullptr)) throw std::runtime_error("KML export failed");
          break;
        case TOutput::Gpx:
        case TOutput::Csv: throw std::logic_error("GPX and CSV are saved from the decoded log, not the report");
      }
      return workbook;
    };
    const int64_t peak =
        PeakOnce(std::string("convert_") + Ext(Kind) + "/" + std::to_string(Records), [&] { convert(); });
    for (auto _ : State) {
      RemoveUntimed(State, path);
      std::unique_ptr<TTABULON> workbook = convert();
      State.PauseTiming();
      workbook.reset();
      State.ResumeTiming();
    }
    SetCounters(State, FileBytes(path), flight.Cells(), peak);
    std::remove(path.c_str());
  });
}

// ---------------------------------------------------------------------------------------------
// Anchors

void Libxml2Xml(benchmark::State& State, int32_t Records) {
  Guarded(State, [&] {
    TPipelineFlight& flight = PipelineFlight(Records);
    const std::string path = PipelineFile("libxml2", Records, "xml");
    WriteExcelXmlWithLibxml2(*flight.Report, path);
    // The content check reads both documents through libxml2's reader: done on the smallest size,
    // where it is quick; the walk is the same for every size.
    if (Records == kSizes[0]) {
      const std::string difference = CompareXmlContent(OurOutput(flight, TOutput::Xml), path);
      if (!difference.empty()) throw std::runtime_error("libxml2 document differs from ours: " + difference);
    }
    for (auto _ : State) {
      RemoveUntimed(State, path);
      WriteExcelXmlWithLibxml2(*flight.Report, path);
    }
    SetCounters(State, FileBytes(path), flight.Cells(), -1);
    std::remove(path.c_str());
  });
}

void Libxml2Gpx(benchmark::State& State, int32_t Records) {
  Guarded(State, [&] {
    TPipelineFlight& flight = PipelineFlight(Records);
    const std::string path = PipelineFile("libxml2", Records, "gpx");
    WriteGpxWithLibxml2(flight.Log, flight.LogPath, path);
    // The same content as ours, checked on the smallest size as for the Excel XML anchor.
    if (Records == kSizes[0]) {
      const std::string difference = CompareXmlContent(OurOutput(flight, TOutput::Gpx), path);
      if (!difference.empty()) throw std::runtime_error("libxml2 GPX differs from ours: " + difference);
    }
    for (auto _ : State) {
      RemoveUntimed(State, path);
      WriteGpxWithLibxml2(flight.Log, flight.LogPath, path);
    }
    SetCounters(State, FileBytes(path), flight.Cells(), -1);
    std::remove(path.c_str());
  });
}

void ToCharsXml(benchmark::State& State, int32_t Records) {
  Guarded(State, [&] {
    TPipelineFlight& flight = PipelineFlight(Records);
    const std::string created = DateTimeToXmlText(flight.Report->DocumentProperties()->Created()) + "Z";
    std::vector<char> buffer(size_t{1} << 20);
    // Once against our file, byte for byte, so that both make the same text.
    {
      std::ifstream ours(OurOutput(flight, TOutput::Xml), std::ios::binary);
      std::vector<char> expected(buffer.size());
      bool same = true;
      FormatReportPlain(flight, created, buffer.data(), buffer.size(), [&](std::string_view Piece) {
        ours.read(expected.data(), static_cast<std::streamsize>(Piece.size()));
        if (ours.gcount() != static_cast<std::streamsize>(Piece.size()) ||
            std::memcmp(expected.data(), Piece.data(), Piece.size()) != 0)
          same = false;
      });
      if (!same || ours.peek() != std::char_traits<char>::eof())
        throw std::runtime_error("the plain text differs from our .xml file");
    }
    int64_t bytes = 0;
    const std::function<void(std::string_view)> drop = [](std::string_view Piece) {
      benchmark::DoNotOptimize(Piece.data());
      benchmark::ClobberMemory();
    };
    for (auto _ : State) bytes = FormatReportPlain(flight, created, buffer.data(), buffer.size(), drop);
    SetCounters(State, bytes, flight.Cells(), -1);
  });
}

// Copies Bytes(flight) bytes: the physical floor of a stage that reads or writes that many.
void Memcpy(benchmark::State& State, int32_t Records, const std::function<int64_t(TPipelineFlight&)>& Bytes) {
  Guarded(State, [&] {
    TPipelineFlight& flight = PipelineFlight(Records);
    const int64_t bytes = Bytes(flight);
    // Blocks up to 64 MB, touched before timing; the copy runs through them until the size is
    // reached. (Like the stages they stand beside, small sizes copy within the caches.)
    const size_t block = static_cast<size_t>(std::min<int64_t>(bytes, int64_t{64} << 20));
    std::vector<char> source(block, 'x'), target(block, 'y');
    for (auto _ : State) {
      for (int64_t done = 0; done < bytes; done += static_cast<int64_t>(block)) {
        const size_t count = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(block), bytes - done));
        std::memcpy(target.data(), source.data(), count);
        benchmark::ClobberMemory();
      }
    }
    SetCounters(State, bytes, flight.Cells(), -1);
  });
}

void XlsxWriter(benchmark::State& State, int32_t Records, bool ConstantMemory) {
  Guarded(State, [&] {
    TPipelineFlight& flight = PipelineFlight(Records);
    const std::string path = PipelineFile(ConstantMemory ? "xlsxwriter-constmem" : "xlsxwriter", Records, "xlsx");
    const int64_t peak = PeakOnce(std::string(ConstantMemory ? "xlsxwriter_constmem/" : "xlsxwriter/") +
                                      std::to_string(Records),
                                  [&] { WriteReportWithLibxlsxwriter(flight, path, ConstantMemory, PipelineDir()); });
    for (auto _ : State) {
      RemoveUntimed(State, path);
      WriteReportWithLibxlsxwriter(flight, path, ConstantMemory, PipelineDir());
    }
    SetCounters(State, FileBytes(path), flight.Cells(), peak);
    std::remove(path.c_str());
  });
}

// The documents of our .ods of Flight, uncompressed (made once per size).
const std::vector<std::pair<std::string, std::string>>& OdsDocuments(TPipelineFlight& Flight) {
  static int32_t records = -1;
  static std::vector<std::pair<std::string, std::string>> documents;
  if (records != Flight.Records) {
    documents.clear();
    documents = ReadZipEntries(OurOutput(Flight, TOutput::Ods));
    records = Flight.Records;
  }
  return documents;
}

enum class TCodec { Igzip, Zlib, Libdeflate };

size_t DeflateWith(TCodec Codec, std::string_view Text, std::vector<char>& Out) {
  switch (Codec) {
    case TCodec::Igzip: return DeflateWithIgzip(Text, kOdsDeflateLevel, Out);
    case TCodec::Zlib: return DeflateWithZlib(Text, kOdsDeflateLevel, Out);
    case TCodec::Libdeflate: break;
  }
  return DeflateWithLibdeflate(Text, kOdsDeflateLevel, Out);
}

void Compress(benchmark::State& State, int32_t Records, TCodec Codec) {
  Guarded(State, [&] {
    TPipelineFlight& flight = PipelineFlight(Records);
    const auto& documents = OdsDocuments(flight);
    std::vector<char> out(size_t{1} << 20);
    int64_t plain = 0, compressed = 0;
    for (auto _ : State) {
      plain = compressed = 0;
      for (const auto& [name, text] : documents) {
        plain += static_cast<int64_t>(text.size());
        compressed += static_cast<int64_t>(DeflateWith(Codec, text, out));
      }
    }
    SetCounters(State, FileBytes(OurOutput(flight, TOutput::Ods)), flight.Cells(), -1);
    State.counters["documents_bytes"] = static_cast<double>(plain);
    State.counters["deflated_bytes"] = static_cast<double>(compressed);
    State.counters["level"] = kOdsDeflateLevel;
  });
}

void LibreOffice(benchmark::State& State, int32_t Records) {
  Guarded(State, [&] {
    TPipelineFlight& flight = PipelineFlight(Records);
    const std::string csv = PipelineFile("office", Records, "csv");
    const std::string tiny = PipelineFile("office-tiny", Records, "csv");
    WriteReportCsv(*flight.Report, csv);
    {
      std::ofstream out(tiny, std::ios::binary);
      out << "Time,State\n10:30:00,1\n";
    }
    const std::string outDir = (PipelineDir() / "office-out").string();
    const std::string profile = (PipelineDir() / "office-profile").string();
    // The first run of a profile sets it up; it is not part of either figure.
    static bool profileReady = false;
    if (!profileReady) {
      if (!ConvertCsvWithOffice(tiny, outDir, profile).Ok) throw std::runtime_error("soffice failed to start");
      profileReady = true;
    }
    for (auto _ : State) {
      // Start-up alone (a two-line CSV) varies by a second from run to run here, as much as
      // converting 10,000 rows takes: the median of three runs is subtracted.
      std::vector<TOfficeRun> startups;
      for (int i = 0; i < 3; ++i) {
        startups.push_back(ConvertCsvWithOffice(tiny, outDir, profile));
        if (!startups.back().Ok) throw std::runtime_error("soffice conversion failed");
      }
      std::sort(startups.begin(), startups.end(),
                [](const TOfficeRun& A, const TOfficeRun& B) { return A.WallSeconds < B.WallSeconds; });
      const TOfficeRun& startup = startups[1];
      const TOfficeRun full = ConvertCsvWithOffice(csv, outDir, profile);
      if (!full.Ok) throw std::runtime_error("soffice conversion failed");
      const double spread = startups[2].WallSeconds - startups[0].WallSeconds;
      const double conversion = full.WallSeconds - startup.WallSeconds;
      // A difference within the start-up's own spread tells nothing about the conversion.
      if (conversion <= spread)
        throw std::runtime_error("within start-up noise: " + std::to_string(full.WallSeconds) + " s in all, start-up " +
                                 std::to_string(startup.WallSeconds) + " s +- " + std::to_string(spread) + " s");
      State.SetIterationTime(conversion);
      State.counters["startup_s"] = startup.WallSeconds;
      State.counters["startup_spread_s"] = spread;
      State.counters["full_s"] = full.WallSeconds;
      State.counters["child_cpu_s"] = full.ChildCpuSeconds - startup.ChildCpuSeconds;
    }
    const std::string ods = outDir + "/office-" + std::to_string(Records) + ".ods";
    SetCounters(State, FileBytes(ods), flight.Cells(), -1);
    std::remove(csv.c_str());
    std::remove(tiny.c_str());
  });
}

// ---------------------------------------------------------------------------------------------
// Batch conversion: many logs of one size, converted one or two at a time.

constexpr int kBatchLogs = 40;
constexpr int32_t kBatchRecords = 25000;

// The batch's logs, written once: each a flight of its own (seeds differ).
const std::vector<std::string>& BatchLogs() {
  static const std::vector<std::string> logs = [] {
    std::vector<std::string> paths;
    for (int i = 0; i < kBatchLogs; ++i) {
      TFlightGenOptions options;
      options.Records = kBatchRecords;
      options.Seed = static_cast<uint32_t>(i + 1);
      const std::string path = (PipelineDir() / ("batch-" + std::to_string(i) + ".r")).string();
      TSafeFileStream file(path);
      file.WriteString(GenerateFlightLog(options));
      file.Commit();
      paths.push_back(path);
    }
    return paths;
  }();
  return logs;
}

void Batch(benchmark::State& State, unsigned Jobs) {
  Guarded(State, [&] {
    TBatchRequest request;
    request.Formats = {TFlightFormat::Xml, TFlightFormat::Gpx, TFlightFormat::Csv};
    request.OutDir = (PipelineDir() / ("batch-out-" + std::to_string(Jobs))).string();
    request.Jobs = Jobs;
    request.Logs = BatchLogs();
    int64_t bytes = 0;
    for (auto _ : State) {
      if (RunBatchConversion(request) != 0) throw std::runtime_error("batch conversion failed");
      State.PauseTiming();
      bytes = 0;
      for (const auto& entry : std::filesystem::directory_iterator(request.OutDir))
        bytes += static_cast<int64_t>(entry.file_size());
      std::filesystem::remove_all(request.OutDir);
      State.ResumeTiming();
    }
    SetCounters(State, bytes, kBatchLogs * ReportCells(kBatchRecords), 0);
  });
}

// ---------------------------------------------------------------------------------------------

// Times are wall-clock (UseRealTime) and the CPU time of every thread of the process; a stage
// that times itself (ManualTime) gives its own wall time.
benchmark::internal::Benchmark* Add(const std::string& Stage, int32_t Records,
                                     std::function<void(benchmark::State&)> Body, bool ManualTime = false) {
  const std::string name = Stage + "/" + std::to_string(Records);
  auto* bench = benchmark::RegisterBenchmark(name.c_str(), [Body](benchmark::State& State) { Body(State); });
  bench->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
  if (ManualTime)
    bench->UseManualTime();
  else
    bench->UseRealTime();
  return bench;
}

void RegisterAll() {
  const bool office = OfficeAvailable();
  using TBody = std::function<void(benchmark::State&, int32_t)>;
  std::vector<std::pair<std::string, TBody>> stages = {
      {"decode_memory", DecodeMemory},
      {"decode_file", DecodeFile},
      {"build_report", BuildReport},
  };
  for (const TOutput kind : {TOutput::Xml, TOutput::Ods, TOutput::Kml, TOutput::Gpx, TOutput::Csv})
    stages.emplace_back(std::string("save_") + Ext(kind),
                        [kind](benchmark::State& S, int32_t n) { SaveStage(S, n, kind); });
  for (const TOutput kind : {TOutput::Xml, TOutput::Ods, TOutput::Kml})
    stages.emplace_back(std::string("convert_") + Ext(kind),
                        [kind](benchmark::State& S, int32_t n) { ConvertStage(S, n, kind); });
  stages.emplace_back("libxml2_xml", Libxml2Xml);
  stages.emplace_back("libxml2_gpx", Libxml2Gpx);
  stages.emplace_back("tochars_xml", ToCharsXml);
  stages.emplace_back("memcpy_log", [](benchmark::State& S, int32_t n) {
    Memcpy(S, n, [](TPipelineFlight& F) { return static_cast<int64_t>(F.LogBytes.size()); });
  });
  for (const TOutput kind : {TOutput::Xml, TOutput::Ods, TOutput::Kml, TOutput::Gpx, TOutput::Csv})
    stages.emplace_back(std::string("memcpy_") + Ext(kind), [kind](benchmark::State& S, int32_t n) {
      Memcpy(S, n, [kind](TPipelineFlight& F) { return FileBytes(OurOutput(F, kind)); });
    });
  stages.emplace_back("xlsxwriter", [](benchmark::State& S, int32_t n) { XlsxWriter(S, n, false); });
  stages.emplace_back("xlsxwriter_constmem", [](benchmark::State& S, int32_t n) { XlsxWriter(S, n, true); });
  stages.emplace_back("igzip_ods", [](benchmark::State& S, int32_t n) { Compress(S, n, TCodec::Igzip); });
  stages.emplace_back("zlib_ods", [](benchmark::State& S, int32_t n) { Compress(S, n, TCodec::Zlib); });
  stages.emplace_back("libdeflate_ods", [](benchmark::State& S, int32_t n) { Compress(S, n, TCodec::Libdeflate); });

  // Stage by stage, every size in turn (see PipelineFlight).
  for (const auto& [name, body] : stages)
    for (const int32_t n : kSizes) Add(name, n, [n, body](benchmark::State& S) { body(S, n); });
  for (const unsigned jobs : {2u, 1u})
    Add("batch_jobs" + std::to_string(jobs), kBatchRecords, [jobs](benchmark::State& S) { Batch(S, jobs); });
  if (office)
    for (const int32_t n : kSizes)
      if (n <= kOfficeMaxRecords)
        Add("libreoffice_csv", n, [n](benchmark::State& S) { LibreOffice(S, n); }, true)->Iterations(1)->Repetitions(1);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RegisterAll();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  RemovePipelineDir();
  return 0;
}
