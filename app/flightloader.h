// Loading a flight log for the window away from the window's thread: the log is read, then all the
// window shows of it is prepared (the chart series with their decimation pyramids, the summary
// pane's lines, the flight's events and, when asked for, the path's track with its nearest-point
// grid), so that the window only swaps finished data in and answers its user all the while. Plain
// C++, no Qt.
//
// The contract:
// - The constructor starts the load on a thread of its own and returns at once.
// - Changed is called on that thread twice: when the read has ended (ReadEnded(): the reader's
//   lines and result, or why the log could not be read, are ready) and when the whole load has
//   ended (Ended(): TakeResult() gives the prepared flight, or why there is none). A load that
//   cannot read its log ends with the read. Changed must only pass the news on to the thread
//   that owns the loader.
// - Progress() may be asked from any thread at any time.
// - Cancel() returns at once, and Changed is not called once it has returned. The thread stops
//   at its next check (after each piece read from the file, every few thousand records while
//   preparing) and frees what it made. The destructor cancels without waiting: a read that hangs
//   (a pipe nobody writes to, a share that does not answer) is left to end on its own and never
//   holds the owner up. WaitUntilEnded lets a program that is about to end give the thread a
//   moment to stop first.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/chartdecimation.h"
#include "app/flighttrack.h"
#include "export/flight.h"
#include "export/flightevents.h"
#include "flightlog/recordfields.h"

// A chart's key axis counts records two to a unit: record i lies at i / 2.
inline constexpr double kRecordKeyStep = 0.5;

enum class TLoadStage { Reading, Preparing, Ended };

struct TLoadProgress {
  TLoadStage Stage = TLoadStage::Reading;
  int64_t Done = 0;   // bytes read (Reading) or steps prepared (Preparing)
  int64_t Total = 0;  // the file's size (0 when not known) or the steps to prepare
};

struct TLoadOptions {
  bool Track = false;  // prepare the path's track as well
};

// What the window shows of one flight.
struct TPreparedFlight {
  TFlight Flight;
  // One per charted record field, in chart order (kChartFields): the records' shown values at
  // keys i * kRecordKeyStep.
  std::array<std::shared_ptr<const TSeriesPoints>, kChartFields.size()> Series;
  std::unique_ptr<TFlightTrack> Track;  // when asked for
  std::shared_ptr<const std::vector<TFlightEvent>> Events;
  std::vector<std::pair<std::string, std::string>> Summary;
};

// How the read of a log ended.
struct TReadOutcome {
  std::vector<std::string> Messages;  // the reader's lines, as far as it came
  uint8_t Result = kFlyLogOk;         // the reader's result code
  std::optional<std::string> Error;   // why the log could not be read (the load ends here)
};

struct TLoadResult {
  std::unique_ptr<TPreparedFlight> Flight;  // null when the load failed
  std::string Error;                        // why it failed: the message of what was thrown
};

class TFlightLoader {
 public:
  TFlightLoader(std::string FileName, TLoadOptions Options, std::function<void()> Changed);
  ~TFlightLoader();
  TFlightLoader(const TFlightLoader&) = delete;
  TFlightLoader& operator=(const TFlightLoader&) = delete;

  const std::string& FileName() const { return FFileName; }
  void Cancel();
  // Waits until the thread has ended, for Limit at most; true when it has.
  bool WaitUntilEnded(std::chrono::milliseconds Limit);

  TLoadProgress Progress() const;
  bool ReadEnded() const;
  // Once ReadEnded().
  TReadOutcome ReadOutcome() const;
  bool Ended() const;
  // Once Ended(); the flight is handed over once.
  TLoadResult TakeResult();

 private:
  struct TState;
  // The loading thread's work.
  static void Run(const std::shared_ptr<TState>& State, const std::string& FileName, const TLoadOptions& Options);

  std::string FFileName;
  std::shared_ptr<TState> FState;  // shared with the thread, which may outlive this object
  std::thread FThread;
};

// The records' shown values of Field as chart points at keys i * kRecordKeyStep. Progress (may be
// empty) is told the records done every few thousand records; what it throws passes out.
std::shared_ptr<const TSeriesPoints> MakeSeriesPoints(const TFlyOSDArray& Records, TRecordField Field,
                                                      const std::function<void(size_t Done)>& Progress = {});

// The summary pane's lines of Flight, which names its log by the file name alone (a folder would
// push the values out of sight).
std::vector<std::pair<std::string, std::string>> FlightSummaryLines(const TFlight& Flight);
