/*
 * Plugs the flight summary's maker and printers into the shared per-log runner, naming each
 * summary after its flight's log.
 */
#include "tools/summarycommand.h"

#include "export/flightsummary.h"
#include "export/summarytext.h"

int RunSummary(const std::vector<std::string>& Logs, TPrintForm Form) {
  static constexpr TPerLogForms<TFlightSummary> kForms = {
      [](const TFlight& Flight) { return SummarizeFlight(Flight, Flight.Name); },
      SummaryJson,
      SummaryCsvHeader,
      SummaryCsvRow,
      SummaryText,
  };
  return RunPerLogCommand(Logs, Form, kForms);
}
