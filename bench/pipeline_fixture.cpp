/*
 * Builds, once per record count, a generated flight log written to this run's temporary folder,
 * decoded, turned into a report and read again as a track, and measures resident memory through
 * /proc/self. PipelineFlight makes each flight on first request with MakeFlight and keeps it in a
 * static map until the process ends. PeakGrowth restarts the peak before reading the starting
 * resident size, so the difference covers only Work.
 */
#include "bench/pipeline_fixture.h"

#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <stdexcept>

#include "export/flyreport.h"
#include "tabulon/tabulon.h"
#include "tools/flightgen.h"

namespace fs = std::filesystem;

TPipelineFlight::~TPipelineFlight() = default;

const fs::path& PipelineDir() {
  static const fs::path dir = [] {
    // The process id in the name keeps concurrent runs apart; the static lambda makes the folder
    // only on the first call.
    fs::path path = fs::temp_directory_path() / ("ventorel-bench-pipeline-" + std::to_string(::getpid()));
    fs::create_directories(path);
    return path;
  }();
  return dir;
}

void RemovePipelineDir() {
  std::error_code ignored;
  // Errors are discarded, so cleanup does not throw, for example when the folder is already gone.
  fs::remove_all(PipelineDir(), ignored);
}

std::string PipelineFile(const std::string& Stem, int32_t Records, const std::string& Ext) {
  return (PipelineDir() / (Stem + "-" + std::to_string(Records) + "." + Ext)).string();
}

int64_t FileBytes(const std::string& Path) {
  std::error_code error;
  const auto size = fs::file_size(Path, error);
  // A missing or unreadable file yields 0, not an exception.
  return error ? 0 : static_cast<int64_t>(size);
}

namespace {

// One "VmRSS:" or "VmHWM:" line of /proc/self/status, in bytes.
int64_t StatusBytes(const char* Key) {
  std::FILE* status = std::fopen("/proc/self/status", "r");
  if (!status) return 0;
  char line[256];
  int64_t kib = 0;
  const size_t keyLength = std::strlen(Key);
  while (std::fgets(line, sizeof line, status)) {
    if (std::strncmp(line, Key, keyLength) == 0) {
      // The number after the key is in kB: "VmRSS:   2048 kB" gives 2048, returned as 2097152
      // bytes; a key that is not found gives 0.
      kib = std::strtoll(line + keyLength, nullptr, 10);
      break;
    }
  }
  std::fclose(status);
  return kib * 1024;
}

void WriteWholeFile(const std::string& Path, const std::string& Bytes) {
  std::ofstream out(Path, std::ios::binary | std::ios::trunc);
  out.write(Bytes.data(), static_cast<std::streamsize>(Bytes.size()));
  if (!out.flush()) throw std::runtime_error("cannot write " + Path);
}

std::unique_ptr<TPipelineFlight> MakeFlight(int32_t Records) {
  auto flight = std::make_unique<TPipelineFlight>();
  flight->Records = Records;
  TFlightGenOptions options;
  options.Records = Records;
  flight->LogBytes = GenerateFlightLog(options);
  flight->LogPath = PipelineFile("flight", Records, "r");
  WriteWholeFile(flight->LogPath, flight->LogBytes);
  // A decode error and a record count other than Records are both treated as a failed generation.
  if (ReadFlyLog(flight->LogPath, flight->Decoded, flight->Count, flight->Header, flight->Version, nullptr) !=
          kFlyLogOk ||
      flight->Count != Records)
    throw std::runtime_error("the generated log does not decode");
  flight->Report = std::make_unique<TTABULON>(nullptr);
  BuildFlyReport(flight->Decoded, flight->Count, flight->Header, flight->Version, *flight->Report, flight->LogPath);
  flight->Log = ReadFlight(flight->LogPath);
  if (flight->Log.Records.size() != static_cast<size_t>(Records)) throw std::runtime_error("the generated log does not decode");
  return flight;
}

}  // namespace

TPipelineFlight& PipelineFlight(int32_t Records) {
  static std::map<int32_t, std::unique_ptr<TPipelineFlight>> flights;
  // operator[] inserts a null pointer for a new size, so the null test decides whether to build
  // it.
  std::unique_ptr<TPipelineFlight>& flight = flights[Records];
  if (!flight) flight = MakeFlight(Records);
  return *flight;
}

int64_t ResidentBytes() { return StatusBytes("VmRSS:"); }
int64_t PeakResidentBytes() { return StatusBytes("VmHWM:"); }

void ResetPeakResident() {
  // Trimming first returns freed heap to the system before the peak is restarted at the now lower
  // resident size.
  malloc_trim(0);
  // "5" restarts the peak (VmHWM) at the current resident size.
  if (std::FILE* refs = std::fopen("/proc/self/clear_refs", "w")) {
    std::fputs("5", refs);
    std::fclose(refs);
  }
}

int64_t PeakGrowth(const std::function<void()>& Work) {
  ResetPeakResident();
  const int64_t before = ResidentBytes();
  Work();
  return PeakResidentBytes() - before;
}
