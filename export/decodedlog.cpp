#include "export/decodedlog.h"

#include "base/messagelog.h"
#include "export/flyreport.h"

namespace {

// Keeps the reader's lines and passes them on.
class TCollectingLog : public TMessageLog {
 public:
  TCollectingLog(std::vector<std::string>& Lines, TMessageLog* Next) : FLines(Lines), FNext(Next) {}
  void Add(const std::string& Line) override {
    FLines.push_back(Line);
    LogLine(FNext, Line);
  }

 private:
  std::vector<std::string>& FLines;
  TMessageLog* FNext;
};

}  // namespace

TDecodedLog ReadDecodedLog(const std::string& FileName, TMessageLog* Log) {
  TDecodedLog log;
  TCollectingLog collect(log.Messages, Log);
  log.Result = ReadFlyLog(FileName, log.Records, log.RecordCount, log.Header, log.Version, &collect);
  return log;
}

TDecodedLog ReadLogIntoReport(const std::string& FileName, TTABULON& Workbook, TMessageLog* Log) {
  TDecodedLog log = ReadDecodedLog(FileName, Log);
  BuildFlyReport(log.Records, log.RecordCount, log.Header, log.Version, Workbook, FileName);
  return log;
}
