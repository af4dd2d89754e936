#include "tools/summarycommand.h"

#include <cstdio>
#include <exception>

#include "base/messagelog.h"
#include "export/flightsummary.h"
#include "export/summarytext.h"
#include "tools/singleconversion.h"

namespace {

// Reader warnings on standard error, prefixed with the log's name.
class TWarningLog : public TMessageLog {
 public:
  explicit TWarningLog(const std::string& Log) : FLog(Log) {}
  void Add(const std::string& Line) override { std::fprintf(stderr, "%s: %s\n", FLog.c_str(), Line.c_str()); }

 private:
  const std::string& FLog;
};

}  // namespace

int RunSummary(const std::vector<std::string>& Logs, TSummaryForm Form) {
  std::vector<TFlightSummary> summaries;
  int status = kExitOk;
  for (const std::string& log : Logs) {
    try {
      TWarningLog warnings(log);
      summaries.push_back(SummarizeFlight(ReadFlight(log, &warnings), log));
    } catch (const std::exception& e) {
      std::fprintf(stderr, "ventorel-export: cannot read %s: %s\n", log.c_str(), e.what());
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
