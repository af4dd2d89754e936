/*
 * Reads the logs one by one and passes each decoded flight on, so an unreadable log fails the
 * status without stopping the rest.
 */
#include "tools/perlogcommand.h"

#include <cstdio>
#include <optional>

#include "base/exitcodes.h"
#include "tools/flightreading.h"

int ForEachFlight(const std::vector<std::string>& Logs, const std::function<void(const TFlight& Flight)>& Use) {
  int status = kExitOk;
  for (const std::string& log : Logs) {
    if (const std::optional<TFlight> flight = ReadFlightToConvert(log, SayOnStandardError)) {
      Use(*flight);
    } else {
      status = kExitFailed;
    }
  }
  return status;
}

// Writes the bytes as they are, without formatting.
void PrintOut(const std::string& Text) { std::fwrite(Text.data(), 1, Text.size(), stdout); }
