// `ventorel-export LOG OUTPUT...`: one log, each output in the format its extension names.
#pragma once

#include <string>
#include <vector>

#include "base/exitcodes.h"

// Reads Files[0] and writes Files[1..] (at least one). An output whose extension names no format
// is a usage error found before anything is read (2). A log that cannot be read or holds no flight
// is one line on standard error and exit code 1, and nothing is written; a log whose reading
// reported a problem is converted after one warning line (tools/flightreading.h). An output that
// cannot be written or is the log itself is a line on standard error and exit code 1; the other
// outputs are still written.
int RunSingleConversion(const std::vector<std::string>& Files);
