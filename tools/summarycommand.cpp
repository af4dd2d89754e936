#include "tools/summarycommand.h"

#include <cstdio>
#include <optional>

#include "export/flightsummary.h"
#include "export/summarytext.h"
#include "base/exitcodes.h"
#include "tools/flightreading.h"

int RunSummary(const std::vector<std::string>& Logs, TSummaryForm Form) {
  std::vector<TFlightSummary> summaries;
  int status = kExitOk;
  for (const std::string& log : Logs) {
    if (const std::optional<TFlight> flight = ReadFlightToConvert(log, SayOnStandardError)) {
      summaries.push_back(SummarizeFlight(*flight, log));
    } else {
      status = kExitFailed;
    }
  }
  std::string out;
  switch (Form) {
    case TSummaryForm::Json:
      out = SummaryJson(summaries);
      break;
    case TSummaryForm::Csv:
      out = SummaryCsvHeader();
      for (const TFlightSummary& summary : summaries) out += SummaryCsvRow(summary);
      break;
    case TSummaryForm::Text:
      // One block per log, a blank line between them.
      for (const TFlightSummary& summary : summaries) {
        if (!out.empty()) out += '\n';
        out += SummaryText(summary);
      }
      break;
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
  return status;
}
