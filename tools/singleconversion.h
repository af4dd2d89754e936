// `ventorel-export LOG OUTPUT...`: one log, each output in the format its extension names.
#pragma once

#include <string>
#include <vector>

#include "tools/exitcodes.h"

// Reads Files[0] and writes Files[1..] (at least one). An output whose extension names no format
// is a usage error found before anything is read (2). A log that cannot be read, or an output that
// cannot be written or is the log itself, is a line on standard error and exit code 1; the other
// outputs are still written. Reader warnings go to standard error, prefixed with the log's name.
int RunSingleConversion(const std::vector<std::string>& Files);
