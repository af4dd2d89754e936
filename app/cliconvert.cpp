#include "app/cliconvert.h"

#include "export/decodedlog.h"
#include "export/outputguard.h"
#include "export/reportsave.h"
#include "tabulon/workbook.h"

std::optional<std::string> ConversionRefusal(const std::string& LogFile, const std::string& OutputFile) {
  if (std::optional<std::string> same = SameFileRefusal(LogFile, OutputFile)) return same;
  if (HasFlightLogEnding(OutputFile))
    return OutputFile + " ends in .r, the ending of a flight log; it was not written";
  return std::nullopt;
}

int RunCommandLineConversion(const std::string& LogFile, const std::string& OutputFile) {
  if (ConversionRefusal(LogFile, OutputFile)) return 1;
  try {
    TTABULON workbook(nullptr);
    // A log with a length error or an unknown version still converts what was decoded.
    ReadLogIntoReport(LogFile, workbook);
    SaveFlyReport(OutputFile, workbook, TReportKind::ExcelXml);
    return 0;
  } catch (...) {
    return 1;
  }
}
