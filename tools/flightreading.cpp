#include "tools/flightreading.h"

#include <cstdio>
#include <exception>

#include "export/logcheck.h"

std::optional<TDecodedLog> ReadFlight(const std::string& LogName, TTABULON* Report, const TLogLineSink& Say) {
  TDecodedLog log;
  try {
    log = Report ? ReadLogIntoReport(LogName, *Report) : ReadDecodedLog(LogName);
  } catch (const std::exception& e) {
    Say(LogMessage(LogName, UnreadableLogReason(LogName, e)));
    return std::nullopt;
  }
  if (const std::optional<std::string> reason = NoFlightReason(log)) {
    Say(LogMessage(LogName, *reason));
    return std::nullopt;
  }
  if (const std::optional<std::string> warning = ReadingWarning(log)) Say(LogMessage(LogName, *warning));
  return log;
}

void SayOnStandardError(const std::string& Line) { std::fprintf(stderr, "%s\n", Line.c_str()); }
