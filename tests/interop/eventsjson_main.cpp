// Prints the events of each log as the JSON of export/eventtext.h: what the browser tests compare
// the flight page's event list with, whichever forms ventorel-export has.
//
//   ventorel-eventsjson LOG...
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "export/eventtext.h"
#include "export/flightevents.h"
#include "tools/flightreading.h"

int main(int argc, char** argv) {
  std::vector<TLogEvents> logs;
  int status = 0;
  for (int i = 1; i < argc; ++i) {
    if (const std::optional<TFlight> flight = ReadFlightToConvert(argv[i], SayOnStandardError))
      logs.push_back({argv[i], FindFlightEvents(flight->Records)});
    else
      status = 1;
  }
  const std::string out = EventsJson(logs);
  std::fwrite(out.data(), 1, out.size(), stdout);
  return status;
}
