// A flight log as the reader decoded it, and the one entry from a log file to its report: every
// output (report, KML, GPX, CSV, summary) and every front end (window, command lines) reads a log
// through here.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "flightlog/flylog.h"

class TMessageLog;
class TTABULON;

struct TDecodedLog {
  TFlyOSDArray Records;  // exactly RecordCount records
  int32_t RecordCount = 0;
  TFlyLogHeader Header{};
  int32_t Version = 0;
  uint8_t Result = kFlyLogOk;         // the reader's result code
  std::vector<std::string> Messages;  // the reader's warnings, in order
  int64_t FileSize = 0;               // bytes of the log file (0 for a pipe)
};

// Reads FileName as ReadFlyLog does. The reader's lines go to Messages and, as they come, to Log
// (may be null). A log with a length error or an unknown version keeps what was decoded; a file
// that cannot be opened throws EFOpenError.
TDecodedLog ReadDecodedLog(const std::string& FileName, TMessageLog* Log = nullptr);

// Reads FileName as ReadDecodedLog does and builds its report into Workbook, showing FileName as
// given. Returns the decoded log for the outputs that read the records.
TDecodedLog ReadLogIntoReport(const std::string& FileName, TTABULON& Workbook, TMessageLog* Log = nullptr);
