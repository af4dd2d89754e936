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

// A log file seen through its reads: each read is told to a TReadProgress.
class TWatchedFile : public TStream {
 public:
  TWatchedFile(TFileStream& File, const TReadProgress& Progress) : FFile(File), FProgress(Progress) {
    try {
      FSize = File.Size();
    } catch (const EStreamError&) {
      FSize = 0;
    }
  }
  int64_t Read(void* Buffer, int64_t Count) override {
    const int64_t got = FFile.Read(Buffer, Count);
    FRead += got;
    FProgress(FRead, FSize);
    return got;
  }
  void Write(const void* Buffer, int64_t Count) override { FFile.Write(Buffer, Count); }
  int64_t Seek(int64_t Offset, TSeekOrigin Origin) override {
    const int64_t position = FFile.Seek(Offset, Origin);
    FRead = position;  // a version 1 log is read again from its start
    return position;
  }
  int64_t Size() override { return FFile.Size(); }

 private:
  TFileStream& FFile;
  const TReadProgress& FProgress;
  int64_t FSize = 0;
  int64_t FRead = 0;
};

}  // namespace

TFlight ReadFlight(const std::string& FileName, TMessageLog* Log, const TReadProgress& Progress) {
  TFileStream file(FileName, TFileMode::fmOpenRead);
  TFlight flight;
  if (Progress) {
    TWatchedFile watched(file, Progress);
    flight = DecodeFlight(watched, FileName, Log);
  } else {
    flight = DecodeFlight(file, FileName, Log);
  }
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
