// `ventorel-export --to FORMATS [--out-dir DIR] [--jobs N] LOG...`: many logs at once, each to
// the same formats, in parallel.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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

// Plans, creates OutDir (with its parents) when missing, and converts the logs, Jobs at a time.
// On a terminal, standard error shows the progress; each failure is one line naming the log and
// the reason, and a failing log does not stop the others. A log that cannot be read or holds no
// flight fails with nothing written for it; a log whose reading reported a problem is converted
// after one warning line (tools/flightreading.h). The last line is "N converted, M failed".
// Returns 0 when nothing failed, 1 otherwise, 2 for a usage error (with its line).
int RunBatchConversion(const TBatchRequest& Request);
