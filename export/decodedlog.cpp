#include "export/decodedlog.h"

#include "base/messagelog.h"
#include "base/streams.h"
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

// The reader reads a log to its end, so its position is the log's size, also for a file whose
// size the system does not know (/proc). A pipe has no position: its size is then what the
// system says (nothing).
int64_t BytesRead(TFileStream& File) {
  try {
    return File.Position();
  } catch (const EStreamError&) {
    return File.Size();
  }
}

}  // namespace

TDecodedLog ReadDecodedLog(const std::string& FileName, TMessageLog* Log) {
  TDecodedLog log;
  TCollectingLog collect(log.Messages, Log);
  TFileStream file(FileName, TFileMode::fmOpenRead);
  log.Result = DecodeFlyLog(file, log.Records, log.RecordCount, log.Header, log.Version, &collect);
  log.FileSize = BytesRead(file);
  return log;
}

TDecodedLog ReadLogIntoReport(const std::string& FileName, TTABULON& Workbook, TMessageLog* Log) {
  TDecodedLog log = ReadDecodedLog(FileName, Log);
  BuildFlyReport(log.Records, log.RecordCount, log.Header, log.Version, Workbook, FileName);
  return log;
}
