#include "tools/flightreading.h"

#include <cstdio>
#include <exception>

#include "export/logcheck.h"
#include "tabulon/model/workbook.h"

std::optional<TFlight> ReadFlightToConvert(const std::string& LogName, const TLogLineSink& Say) {
  TFlight flight;
  try {
    flight = ReadFlight(LogName);
  } catch (const std::exception& e) {
    Say(LogMessage(LogName, UnreadableLogReason(LogName, e)));
    return std::nullopt;
  }
  if (const std::optional<std::string> reason = NoFlightReason(flight)) {
    Say(LogMessage(LogName, *reason));
    return std::nullopt;
  }
  if (const std::optional<std::string> warning = ReadingWarning(flight)) Say(LogMessage(LogName, *warning));
  return flight;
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
    ok = false;
  }
  return ok;
}

void SayOnStandardError(const std::string& Line) { std::fprintf(stderr, "%s\n", Line.c_str()); }
