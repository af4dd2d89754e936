// `ventorel-export --to FORMATS [--out-dir DIR] [--jobs N] LOG...`: many logs at once, each to
// the same formats, in parallel.
#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "export/flight.h"
#include "export/flightconversion.h"

// A command line that cannot be carried out as given: exit code 2, nothing written.
class EBatchUsage : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct TBatchRequest {
  std::vector<TFlightFormat> Formats;
  std::string OutDir;  // empty: each log's outputs beside it
  unsigned Jobs = 0;   // logs converted at once; 0 for one per core
  std::vector<std::string> Logs;
};

// "xml,gpx" as formats, in the order given, each once. Throws EBatchUsage for an empty list or
// an unknown name.
std::vector<TFlightFormat> ParseFormatList(std::string_view List);

// One log and the files it becomes.
struct TBatchJob {
  std::string Log;
  std::vector<TFlightOutput> Outputs;
};

// The outputs of every log: its file name without a ".r" ending (any case) plus the format's
// extension, in OutDir or beside the log. Throws EBatchUsage when two logs (or one log given twice)
// would write the same file, compared after resolving the folders; nothing is touched.
std::vector<TBatchJob> PlanBatch(const TBatchRequest& Request);

// Where File is, spelled one way: its folder resolved (links, "..", relative to the working folder;
// the folder need not exist yet) and its name. Two names of one output compare equal.
std::string ResolvedOutputPath(const std::string& File);

// What a batch tells its caller about each log, from the worker that converted it: calls for
// different logs may come at once from different threads, never two for one log.
struct TBatchListener {
  // The flight of Jobs[Index] was read and its outputs written; Failure is empty when every output
  // was, else why the first that was not failed (the line standard error got, without its prefix).
  std::function<void(size_t Index, const TFlight& Flight, const std::string& Failure)> Converted;
  // Jobs[Index].Log could not be read or holds no flight: why (without the log's name).
  std::function<void(size_t Index, const std::string& Reason)> Unread;
};

// Converts planned Jobs, JobsAtOnce at a time (0: one per core), telling standard error as
// RunBatchConversion does (the progress on a terminal, a line per failure, the last line "N
// converted, M failed"), and Listener about each log. No output replaces one of ProtectedLogs.
// Returns how many logs failed.
size_t ConvertBatchJobs(std::span<const TBatchJob> Jobs, std::span<const std::string> ProtectedLogs,
                        unsigned JobsAtOnce, const TBatchListener& Listener = {});

// Plans, creates OutDir (with its parents) when missing, and converts the logs, Jobs at a time.
// On a terminal, standard error shows the progress; each failure is one line naming the log and
// the reason, and a failing log does not stop the others. A log that cannot be read or holds no
// flight fails with nothing written for it; a log whose reading reported a problem is converted
// after one warning line (tools/flightreading.h). The last line is "N converted, M failed".
// Returns 0 when nothing failed, 1 otherwise, 2 for a usage error (with its line).
int RunBatchConversion(const TBatchRequest& Request);
