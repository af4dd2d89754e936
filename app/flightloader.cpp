/*
 * Runs a flight load on a thread of its own. Run reads the log and publishes the read's outcome,
 * then Prepare builds the series, the optional track, the summary lines and the events, and Run
 * publishes the result. The loader and its thread share one TState through a shared_ptr; Cancelled
 * is an atomic flag, and the other fields are read and written under its mutex once the thread
 * runs, so the owner's getters may be called while the thread works. A cancelled load unwinds by
 * throwing TCancelled from a progress callback and returns without publishing anything.
 */
#include "app/flightloader.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <filesystem>
#include <mutex>

#include "base/messagelog.h"
#include "export/flightsummary.h"
#include "export/summarytext.h"

namespace {

// Records between two looks at the cancel flag (and two progress reports) while preparing: a few
// milliseconds of work.
constexpr size_t kRecordsPerCheck = size_t{1} << 16;

// Thrown on the loading thread where it finds its load cancelled.
struct TCancelled {};

}  // namespace

// The thread holds its own shared_ptr to this state, so the state outlives a loader that was
// destroyed and detached its thread.
struct TFlightLoader::TState {
  std::mutex Mutex;
  std::condition_variable ThreadEnded;
  std::function<void()> Changed;  // emptied by Cancel
  // Atomic, so that the thread can poll it at each progress report without taking the mutex.
  std::atomic<bool> Cancelled{false};
  TLoadProgress Progress;
  // Set once Read holds the outcome, so the window can show the reader's lines before preparation
  // ends.
  bool ReadEnded = false;
  TReadOutcome Read;
  bool Ended = false;
  TLoadResult Result;
  // Set by TThreadEnd's destructor as the thread's last act; the loader's destructor joins only
  // when it is true.
  bool ThreadDone = false;

  // Called from the progress callbacks; the throw passes out through ReadFlight or Prepare to Run,
  // which returns without publishing.
  void CheckCancelled() const {
    if (Cancelled.load(std::memory_order_relaxed)) throw TCancelled{};
  }
  void SetProgress(TLoadStage Stage, int64_t Done, int64_t Total) {
    const std::lock_guard lock(Mutex);
    Progress = {Stage, Done, Total};
  }
  void EndRead(TReadOutcome Outcome) {
    const std::lock_guard lock(Mutex);
    Read = std::move(Outcome);
    ReadEnded = true;
  }
  void End(TLoadResult Outcome) {
    const std::lock_guard lock(Mutex);
    Result = std::move(Outcome);
    Ended = true;
    // The stage also moves to Ended, so a progress display sees the end without asking Ended().
    Progress.Stage = TLoadStage::Ended;
  }
  // Under the lock, so that Cancel waits for a call under way and none follows it.
  void Notify() {
    const std::lock_guard lock(Mutex);
    if (Changed) Changed();
  }
};

namespace {

// Turns the caught exception into the text of TReadOutcome::Error or TLoadResult::Error; anything
// not derived from std::exception gets a fixed text.
std::string ErrorText(const std::exception_ptr& Error) {
  try {
    std::rethrow_exception(Error);
  } catch (const std::exception& error) {
    return error.what();
  } catch (...) {
    return "unknown error";
  }
}

std::unique_ptr<TPreparedFlight> Prepare(TFlight Flight, const TLoadOptions& Options,
                                         const std::function<void(int64_t Done, int64_t Total)>& Progress) {
  auto prepared = std::make_unique<TPreparedFlight>();
  prepared->Flight = std::move(Flight);
  const TFlyOSDArray& records = prepared->Flight.Records;
  // Steps: the records once per series, once for the track, once for the summary.
  const int64_t count = static_cast<int64_t>(records.size());
  // With, say, 10 chart fields, 1000 records and the track asked for, total is 1000 × 12 = 12000
  // steps; the summary's share is only reported by the final Progress(total, total).
  const int64_t total = count * static_cast<int64_t>(kChartFields.size() + (Options.Track ? 2 : 1));
  int64_t done = 0;
  for (size_t s = 0; s < kChartFields.size(); ++s) {
    // Each series counts its records from zero, so adding done, the records of the series before
    // it, places them in the whole total.
    prepared->Series[s] = MakeSeriesPoints(records, kChartFields[s], [&](size_t Done) {
      Progress(done + static_cast<int64_t>(Done), total);
    });
    done += count;
  }
  if (Options.Track) {
    prepared->Track = std::make_unique<TFlightTrack>();
    prepared->Track->Build(records);
    done += count;
    // Build reports no progress, so a cancel during it is noticed only at this call.
    Progress(done, total);
  }
  prepared->Summary = FlightSummaryLines(prepared->Flight);
  prepared->Events = std::make_shared<const std::vector<TFlightEvent>>(FindFlightEvents(records));
  Progress(total, total);
  return prepared;
}

}  // namespace

TFlightLoader::TFlightLoader(std::string FileName, TLoadOptions Options, std::function<void()> Changed)
    : FFileName(std::move(FileName)), FState(std::make_shared<TState>()) {
  FState->Changed = std::move(Changed);
  // std::thread copies the state pointer, the name and the options for Run, so the thread never
  // touches this object.
  FThread = std::thread(&TFlightLoader::Run, FState, FFileName, Options);
}

TFlightLoader::~TFlightLoader() {
  Cancel();
  bool done;
  {
    const std::lock_guard lock(FState->Mutex);
    done = FState->ThreadDone;
  }
  // ThreadDone is set at the very end of Run, so this join only waits for the thread to return.
  if (done) {
    FThread.join();
  } else {
    FThread.detach();  // it holds the state it needs and frees it when it ends
  }
}

void TFlightLoader::Cancel() {
  FState->Cancelled = true;
  // Taking the lock waits for a Changed call under way; once emptied, Notify finds nothing to
  // call.
  const std::lock_guard lock(FState->Mutex);
  FState->Changed = nullptr;
}

bool TFlightLoader::WaitUntilEnded(std::chrono::milliseconds Limit) {
  std::unique_lock lock(FState->Mutex);
  // The predicate covers a thread that ended before this wait began and spurious wakeups; false
  // means Limit passed with the thread still running.
  return FState->ThreadEnded.wait_for(lock, Limit, [this] { return FState->ThreadDone; });
}

TLoadProgress TFlightLoader::Progress() const {
  const std::lock_guard lock(FState->Mutex);
  return FState->Progress;
}

bool TFlightLoader::ReadEnded() const {
  const std::lock_guard lock(FState->Mutex);
  return FState->ReadEnded;
}

TReadOutcome TFlightLoader::ReadOutcome() const {
  const std::lock_guard lock(FState->Mutex);
  return FState->Read;
}

bool TFlightLoader::Ended() const {
  const std::lock_guard lock(FState->Mutex);
  return FState->Ended;
}

TLoadResult TFlightLoader::TakeResult() {
  const std::lock_guard lock(FState->Mutex);
  // The result is moved out, so a second call gets a null Flight.
  return std::move(FState->Result);
}

void TFlightLoader::Run(const std::shared_ptr<TState>& State, const std::string& FileName,
                        const TLoadOptions& Options) {
  TState& state = *State;
  // Told last, once everything this thread made is freed.
  struct TThreadEnd {
    TState& State;
    ~TThreadEnd() {
      const std::lock_guard lock(State.Mutex);
      State.ThreadDone = true;
      State.ThreadEnded.notify_all();
    }
  } threadEnd{state};

  TVectorLog readerLines;
  TFlight flight;
  try {
    flight = ReadFlight(FileName, &readerLines, [&state](int64_t Read, int64_t Size) {
      state.SetProgress(TLoadStage::Reading, Read, Size);
      state.CheckCancelled();
    });
  } catch (const TCancelled&) {
    return;
  } catch (...) {
    // A failed read ends the whole load here: the read's outcome and the result both carry the
    // error, and Changed is called once for both.
    const std::string error = ErrorText(std::current_exception());
    state.EndRead({std::move(readerLines.Lines), kFlyLogOk, error});
    state.End({nullptr, error});
    state.Notify();
    return;
  }
  // The read is published and announced before preparation starts, so the reader's lines can be
  // shown while the rest goes on.
  state.EndRead({std::move(readerLines.Lines), flight.ReadResult, std::nullopt});
  state.SetProgress(TLoadStage::Preparing, 0, 0);
  state.Notify();

  TLoadResult result;
  try {
    result.Flight = Prepare(std::move(flight), Options, [&state](int64_t Done, int64_t Total) {
      state.SetProgress(TLoadStage::Preparing, Done, Total);
      state.CheckCancelled();
    });
  } catch (const TCancelled&) {
    return;
  } catch (...) {
    // A failed preparation leaves the read's outcome already published and only gives the load's
    // error.
    result = {nullptr, ErrorText(std::current_exception())};
  }
  state.End(std::move(result));
  state.Notify();
}

std::shared_ptr<const TSeriesPoints> MakeSeriesPoints(const TFlyOSDArray& Records, TRecordField Field,
                                                      const std::function<void(size_t Done)>& Progress) {
  const TRecordFieldInfo& field = RecordFieldInfo(Field);
  std::vector<double> values;
  values.reserve(Records.size());
  // Progress is told the index past each block: 150000 records give 65536, 131072 and 150000. No
  // records give no call and an empty series.
  for (size_t first = 0; first < Records.size(); first += kRecordsPerCheck) {
    const size_t last = std::min(Records.size(), first + kRecordsPerCheck);
    for (size_t i = first; i < last; ++i) values.push_back(ShownValue(Records[i], field));
    if (Progress) Progress(last);
  }
  return std::make_shared<const TSeriesPoints>(std::move(values), kRecordKeyStep);
}

std::vector<std::pair<std::string, std::string>> FlightSummaryLines(const TFlight& Flight) {
  // Only the last part of the name is passed on: logs/a.log becomes a.log.
  const std::string fileName = std::filesystem::path(Flight.Name).filename().string();
  return SummaryLines(SummarizeFlight(Flight, fileName));
}
