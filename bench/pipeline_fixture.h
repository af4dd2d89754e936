// What every stage of the pipeline benchmark works on: one generated flight per size, its log
// file in the page cache, the decoded records and the report built from them, plus the helpers
// that measure peak resident memory.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "export/flight.h"
#include "flightlog/flylog.h"

class TTABULON;

// The report's grid: 15 columns, the records plus 20 rows.
constexpr int64_t kReportColumns = 15;
inline int64_t ReportCells(int64_t Records) { return kReportColumns * (Records + 20); }

struct TPipelineFlight {
  int32_t Records = 0;
  std::string LogBytes;  // the .r file as written
  std::string LogPath;   // the same bytes in a file of the temporary folder
  TFlyOSDArray Decoded;
  int32_t Count = 0;
  TFlyLogHeader Header{};
  int32_t Version = 0;
  std::unique_ptr<TTABULON> Report;  // built from Decoded with LogPath as its file name
  TFlight Log;                   // the same log as the GPX and CSV exports take it

  ~TPipelineFlight();
  int64_t Cells() const { return ReportCells(Records); }
};

// The flight of Records records, made on first use and kept for the run: each stage runs at
// every size in turn, so that the sizes it is compared across are measured seconds apart, not
// minutes (on a shared machine the speed drifts over minutes).
TPipelineFlight& PipelineFlight(int32_t Records);

// The folder of this run's files (created on first use, removed by RemovePipelineDir).
const std::filesystem::path& PipelineDir();
void RemovePipelineDir();
// A file name in that folder, unique per size: "<stem>-<records>.<ext>".
std::string PipelineFile(const std::string& Stem, int32_t Records, const std::string& Ext);

// Resident set size now, and the peak since the last ResetPeakResident (bytes).
int64_t ResidentBytes();
int64_t PeakResidentBytes();
// Returns freed heap to the system and restarts the peak at the current resident size.
void ResetPeakResident();
// Runs Work once and returns how far the resident set rose above where it started.
int64_t PeakGrowth(const std::function<void()>& Work);

// Size of a file in bytes, 0 when it is missing.
int64_t FileBytes(const std::string& Path);
