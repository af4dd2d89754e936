#include "app/cliconvert.h"

#include "base/exitcodes.h"
#include "export/flightconversion.h"
#include "export/outputguard.h"
#include "tabulon/model/workbook.h"

std::optional<std::string> ConversionRefusal(const std::string& LogFile, const std::string& OutputFile) {
  if (std::optional<std::string> same = SameFileRefusal(LogFile, OutputFile)) return same;
  if (HasFlightLogEnding(OutputFile))
    return OutputFile + " ends in .r, the ending of a flight log; it was not written";
  return std::nullopt;
}

int RunCommandLineConversion(const std::string& LogFile, const std::string& OutputFile) {
  if (ConversionRefusal(LogFile, OutputFile)) return kExitFailed;
  try {
    // A log with a length error or an unknown version still converts what was decoded, and an
    // empty one gives a report without records.
    const TFlight flight = ReadFlight(LogFile);
    TTABULON workbook(nullptr);
    TFlightReport report(workbook);
    const TFlightOutput output{TFlightFormat::Xml, OutputFile};
    const bool written = WriteFlightOutputs(flight, {&output, 1}, report).front().Status == TOutputResult::TStatus::Written;
    return written ? kExitOk : kExitFailed;
  } catch (...) {
    return kExitFailed;
  }
}
