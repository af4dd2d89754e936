// `ventorel-export --summary [--json | --csv] LOG...`: the flight summary of each log on standard
// output, for reading, as a JSON array, or as a CSV logbook.
#pragma once

#include <string>
#include <vector>

enum class TSummaryForm { Text, Json, Csv };

// Summarises each log in the order given. A log that cannot be opened is left out with a line on
// standard error; the others are still summarised, and the exit code is then 1 (else 0). A log
// the reader decodes with warnings (shown on standard error) is summarised from what it decoded.
int RunSummary(const std::vector<std::string>& Logs, TSummaryForm Form);
