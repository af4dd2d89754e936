// One flight as every front end holds it: the window, `ventorel LOG OUT` and ventorel-export read a
// log into this value once, and every output (report, KML, GPX, CSV, summary, events) and every
// pane reads it. The record count is the number of records held: nothing beside it says otherwise.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "flightlog/flylog.h"

class TMessageLog;
class TStream;

struct TFlight {
  std::string Name;                   // the log's path as the user gave it: the name the outputs show
  TFlyLogHeader Header{};             // all zero but what the log supplies (ReadFlyLog)
  int32_t Version = 0;                // the log's first byte; 0 for an empty file
  TFlyOSDArray Records;               // every record decoded, in file order
  uint8_t ReadResult = kFlyLogOk;     // the reader's result code
  std::vector<std::string> Messages;  // the reader's warnings, in order
  int64_t FileSize = 0;               // bytes of the log file (0 for a pipe)
};

// Told after each piece a read takes from its log file: the bytes read so far and the file's size
// (0 when the system does not know it, as for a pipe). An exception it throws ends the read and
// passes out of ReadFlight: that is how a reader that is no longer wanted is stopped.
using TReadProgress = std::function<void(int64_t BytesRead, int64_t FileSize)>;

// Reads FileName with ReadFlyLog into a flight named FileName. The reader's lines go to Messages
// and, as they come, to Log (may be null); Progress (may be empty) follows the read. A log with a
// length error or an unknown version keeps what was decoded; a file that cannot be opened throws
// EFOpenError.
TFlight ReadFlight(const std::string& FileName, TMessageLog* Log = nullptr, const TReadProgress& Progress = {});
// The same from Stream (readable, seekable, at its start: DecodeFlyLog), for a flight named Name.
TFlight DecodeFlight(TStream& Stream, const std::string& Name, TMessageLog* Log = nullptr);
