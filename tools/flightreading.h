// How every form of ventorel-export reads a log: a log that cannot be read or holds no flight is a
// failure told in one line, a log whose reading reported a problem is used after one warning line.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "export/decodedlog.h"

class TTABULON;

// Receives the line about a log (without its line end).
using TLogLineSink = std::function<void(const std::string& Line)>;

// Reads LogName, and builds its report into Report when one is given. Returns nullopt after a line
// to Say when the log cannot be read or holds no flight (export/logcheck.h); otherwise the log,
// after a warning line to Say when its reading reported a problem. The reader's own messages are
// in the log's Messages, not repeated.
std::optional<TDecodedLog> ReadFlight(const std::string& LogName, TTABULON* Report, const TLogLineSink& Say);

// Writes Line and a line end to standard error.
void SayOnStandardError(const std::string& Line);
