#include "app/cliconvert.h"

#include "export/decodedlog.h"
#include "export/reportsave.h"
#include "tabulon/workbook.h"

int RunCommandLineConversion(const std::string& LogFile, const std::string& OutputFile) {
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
