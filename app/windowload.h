// The window's side of loading a log: one TFlightLoader at a time, its news brought to the
// window's thread as signals in the order the window shows them. A newer load replaces one under
// way; a load that is replaced or cancelled says nothing more but Ended.
//
// Signals, for the load under way, on the owner's thread:
// - ReadEnded once the read has ended: the reader's lines and result (or why the log could not be
//   read);
// - then Loaded with the prepared flight, or Failed with the reason;
// - Ended last, for every load that was started, however it ended.
#pragma once

#include <QObject>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "app/flightloader.h"

class TWindowLoad : public QObject {
  Q_OBJECT

 public:
  explicit TWindowLoad(QObject* Parent = nullptr);
  // Cancels a load under way and gives its thread a moment to stop (see kStopWait).
  ~TWindowLoad() override;

  // Starts loading Name (a load under way gives way first); returns the load's number.
  uint64_t Start(const std::string& Name, const TLoadOptions& Options);
  // Load is the one under way (not ended, replaced or cancelled).
  bool Running(uint64_t Load) const { return FLoader && FNumber == Load; }
  bool Running() const { return FLoader != nullptr; }
  // Runs an event loop until Load is no longer under way.
  void WaitFor(uint64_t Load);
  // Ends the load under way without a word but Ended.
  void Cancel();
  // How far the load under way has come (from any thread of the owner's choice: the loader's
  // figures are locked).
  TLoadProgress Progress() const;

  // How long a load cancelled by the destructor may take to stop before the program goes on
  // (and maybe ends): it stops within milliseconds unless its read hangs.
  static constexpr std::chrono::milliseconds kStopWait{1000};

 signals:
  void ReadEnded(const TReadOutcome& Read);
  void Loaded(TPreparedFlight& Prepared);
  void Failed(const std::string& Error);
  void Ended();

 private:
  void Advanced(uint64_t Load);
  // Drops the loader (cancelling what it still does) and says Ended.
  void Finish();

  std::unique_ptr<TFlightLoader> FLoader;  // the load under way
  uint64_t FNumber = 0;                    // of the last load started
  bool FReadTold = false;                  // ReadEnded was emitted for the load under way
};
