// `ventorel-export --events [--json | --csv] LOG...`: the events of each log's flight on standard
// output (export/eventtext.h): a readable list per log, a JSON array with an object per log, or
// CSV with a row per event.
#pragma once

#include <string>
#include <vector>

#include "tools/perlogcommand.h"

// Lists the events of each log in the order given. A log that cannot be read or holds no flight is
// left out (no list, no JSON object, no CSV row) with one line on standard error; the others are
// still listed, and the exit code is then 1 (else 0). With every log left out, the JSON is "[]"
// and the CSV its header row. A log whose reading reported a problem is listed from what it
// decoded, after one warning line (tools/flightreading.h).
int RunEvents(const std::vector<std::string>& Logs, TPrintForm Form);
