// How every form of ventorel-export reads a log: a log that cannot be read or holds no flight is a
// failure told in one line, a log whose reading reported a problem is used after one warning line.
// What the conversions then write, and how their outcome is told, is here too, so that the
// forms say everything in the same words.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>

#include "export/flight.h"
#include "export/flightconversion.h"

// Receives the line about a log (without its line end).
using TLogLineSink = std::function<void(const std::string& Line)>;

// A log as read for converting: its flight, or why it holds none.
struct TFlightToConvert {
  std::optional<TFlight> Flight;
  std::string Failure;  // without the log's name: "no flight records: the file is empty"
};

// Reads LogName as ReadFlightToConvert does, but hands a failure's reason back instead of saying
// it; only the warning about a reading problem goes to Say.
TFlightToConvert ReadFlightOrFailure(const std::string& LogName, const TLogLineSink& Say);

// Reads LogName. Returns nullopt after a line to Say when the log cannot be read or holds no
// flight (export/logcheck.h); otherwise the flight, after a warning line to Say when its reading
// reported a problem. The reader's own messages are in the flight's Messages, not repeated.
std::optional<TFlight> ReadFlightToConvert(const std::string& LogName, const TLogLineSink& Say);

// Writes Outputs of Flight (WriteFlightOutputs, the report built in a workbook of its own when one
// needs it; ProtectedFiles as there) and says a line to Say for each output that was refused or
// failed, LinePrefix before it ("ventorel-export: ", "ventorel-export: LOG: "). True when every
// output was written.
bool ConvertFlight(const TFlight& Flight, std::span<const TFlightOutput> Outputs,
                   std::span<const std::string> ProtectedFiles, const std::string& LinePrefix,
                   const TLogLineSink& Say);

// Writes Line and a line end to standard error.
void SayOnStandardError(const std::string& Line);
