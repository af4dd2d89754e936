#include "export/flight.h"

#include "base/messagelog.h"
#include "base/streams.h"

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

TFlight ReadFlight(const std::string& FileName, TMessageLog* Log) {
  TFileStream file(FileName, TFileMode::fmOpenRead);
  TFlight flight = DecodeFlight(file, FileName, Log);
  flight.FileSize = BytesRead(file);
  return flight;
}

TFlight DecodeFlight(TStream& Stream, const std::string& Name, TMessageLog* Log) {
  TFlight flight;
  flight.Name = Name;
  TCollectingLog collect(flight.Messages, Log);
  int32_t count = 0;
  flight.ReadResult = DecodeFlyLog(Stream, flight.Records, count, flight.Header, flight.Version, &collect);
  return flight;
}
