/*
 * Reads logs for the export commands and writes a flight's outputs, putting every problem into one
 * line per log or output. Reading catches the reader's exception and also treats a flight with
 * nothing to convert as a failure. Converting builds a report in a workbook of its own for each
 * call, passes it to WriteFlightOutputs, and reports each output that was refused or failed.
 */
#include "tools/flightreading.h"

#include <cstdio>
#include <exception>
#include <utility>

#include "export/logcheck.h"
#include "tabulon/model/workbook.h"

TFlightToConvert ReadFlightOrFailure(const std::string& LogName, const TLogLineSink& Say) {
  TFlightToConvert read;
  try {
    read.Flight = ReadFlight(LogName);
  } catch (const std::exception& e) {
    read.Failure = UnreadableLogReason(LogName, e);
    return read;
  }
  // A log can read without error and still hold no flight; Flight is reset so that an empty Flight
  // always goes with a Failure.
  if (std::optional<std::string> reason = NoFlightReason(*read.Flight)) {
    read.Flight.reset();
    read.Failure = std::move(*reason);
    return read;
  }
  if (const std::optional<std::string> warning = ReadingWarning(*read.Flight)) Say(LogMessage(LogName, *warning));
  return read;
}

std::optional<TFlight> ReadFlightToConvert(const std::string& LogName, const TLogLineSink& Say) {
  TFlightToConvert read = ReadFlightOrFailure(LogName, Say);
  // Only the failure line is said here; a warning has already been said inside
  // ReadFlightOrFailure.
  if (!read.Flight) Say(LogMessage(LogName, read.Failure));
  return std::move(read.Flight);
}

bool ConvertFlight(const TFlight& Flight, std::span<const TFlightOutput> Outputs,
                   std::span<const std::string> ProtectedFiles, const std::string& LinePrefix,
                   const TLogLineSink& Say) {
  TTABULON workbook(nullptr);
  TFlightReport report(workbook);
  bool ok = true;
  for (const TOutputResult& result : WriteFlightOutputs(Flight, Outputs, report, ProtectedFiles)) {
    switch (result.Status) {
      case TOutputResult::TStatus::Written: continue;
      case TOutputResult::TStatus::Refused: Say(LinePrefix + result.Reason); break;
      case TOutputResult::TStatus::Failed:
        Say(LinePrefix + "cannot write " + result.Output.FileName + ": " + result.Reason);
        break;
    }
    // Reached for both refused and failed outputs, since Written skips this line with continue;
    // one bad output makes the result false while the rest are still written.
    ok = false;
  }
  return ok;
}

void SayOnStandardError(const std::string& Line) { std::fprintf(stderr, "%s\n", Line.c_str()); }
