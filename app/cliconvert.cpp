#include "app/cliconvert.h"

#include <exception>

#include "export/flyreport.h"
#include "export/reportsave.h"
#include "flightlog/flylog.h"
#include "tabulon/tabulon.h"

int RunCommandLineConversion(const std::string& LogFile, const std::string& OutputFile) {
  try {
    TTABULON workbook(nullptr);
    TFlyOSDArray records;
    int32_t recordCount = 0;
    TFlyLogHeader header{};
    int32_t version = 0;
    // A log with a length error or an unknown version still converts what was decoded.
    ReadFlyLog(LogFile, records, recordCount, header, version, nullptr);
    BuildFlyReport(records, recordCount, header, version, workbook, LogFile);
    records = TFlyOSDArray();
    SaveFlyReport(OutputFile, workbook, kReportKindExcelXml);
    return 0;
  } catch (...) {
    return 1;
  }
}
