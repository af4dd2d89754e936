// `ventorel-export --summary [--json | --csv] LOG...`: the flight summary of each log on standard
// output, for reading, as a JSON array, or as a CSV logbook.
#pragma once

#include <string>
#include <vector>

#include "tools/perlogcommand.h"

// Summarises each log in the order given. A log that cannot be read or holds no flight is left out
// (no text block, no JSON object, no CSV row) with one line on standard error; the others are still
// summarised, and the exit code is then 1 (else 0). With every log left out, the JSON is "[]" and
// the CSV its header row. A log whose reading reported a problem is summarised from what it
// decoded, after one warning line (tools/flightreading.h).
int RunSummary(const std::vector<std::string>& Logs, TPrintForm Form);
