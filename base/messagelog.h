// The message log: an append-only list of lines. The window adapts its log box to it;
// a null pointer means "no log".
#pragma once

#include <string>
#include <vector>

class TMessageLog {
 public:
  virtual ~TMessageLog() = default;
  virtual void Add(const std::string& Line) = 0;
};

// A log that keeps its lines in memory (tests, command-line tools).
class TVectorLog : public TMessageLog {
 public:
  void Add(const std::string& Line) override { Lines.push_back(Line); }
  std::vector<std::string> Lines;
};

// Appends Line to Log when a log is given.
inline void LogLine(TMessageLog* Log, const std::string& Line) {
  if (Log) Log->Add(Line);
}
