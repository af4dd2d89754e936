/*
 * Lists each log's flight events by handing RunPerLogCommand a set of per-log converters and
 * output formatters for JSON, CSV and text.
 */
#include "tools/eventscommand.h"

#include "export/eventtext.h"
#include "export/flightevents.h"

int RunEvents(const std::vector<std::string>& Logs, TPrintForm Form) {
  static constexpr TPerLogForms<TLogEvents> kForms = {
      [](const TFlight& Flight) { return TLogEvents{Flight.Name, FindFlightEvents(Flight.Records)}; },
      [](const std::vector<TLogEvents>& Logs) { return EventsJson(Logs); },
      EventsCsvHeader,
      EventsCsvRows,
      EventsText,
  };
  return RunPerLogCommand(Logs, Form, kForms);
}
