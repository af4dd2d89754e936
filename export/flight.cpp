#include "export/flight.h"

#include "base/messagelog.h"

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

TFlight ReadFlight(const std::string& FileName, TMessageLog* Log) {
  TFlight flight;
  flight.Name = FileName;
  TCollectingLog collect(flight.Messages, Log);
  int32_t count = 0;
  flight.ReadResult = ReadFlyLog(FileName, flight.Records, count, flight.Header, flight.Version, &collect);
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
