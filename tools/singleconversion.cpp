#include "tools/singleconversion.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <optional>
#include <utility>

#include "base/messagelog.h"
#include "export/flightconversion.h"
#include "tabulon/workbook.h"

namespace {

// Reader warnings go to standard error, prefixed with the log's name.
class TStderrLog : public TMessageLog {
 public:
  explicit TStderrLog(std::string Prefix) : FPrefix(std::move(Prefix)) {}
  void Add(const std::string& Line) override { std::fprintf(stderr, "%s: %s\n", FPrefix.c_str(), Line.c_str()); }

 private:
  std::string FPrefix;
};

void Complain(const std::string& Line) { std::fprintf(stderr, "ventorel-export: %s\n", Line.c_str()); }

}  // namespace

int RunSingleConversion(const std::vector<std::string>& Files) {
  const std::string& logFile = Files.front();
  std::vector<TFlightOutput> outputs;
  for (size_t i = 1; i < Files.size(); ++i) {
    const std::optional<TFlightFormat> format = FlightFormatOfFile(Files[i]);
    if (!format) {
      std::string known;
      for (const TFlightFormatInfo& info : FlightFormats()) known += (known.empty() ? "." : ", .") + std::string(info.Key);
      Complain(Files[i] + ": unknown output format (use " + known + ")");
      return kExitUsage;
    }
    outputs.push_back({*format, Files[i]});
  }

  TFlight flight;
  try {
    TStderrLog messages(logFile);
    flight = ReadFlight(logFile, &messages);
  } catch (const std::exception& e) {
    Complain("cannot read " + logFile + ": " + e.what());
    return kExitFailed;
  }
  TTABULON workbook(nullptr);
  TFlightReport report(workbook);
  int status = kExitOk;
  for (const TOutputResult& result : WriteFlightOutputs(flight, outputs, report)) {
    if (result.Status == TOutputResult::TStatus::Written) continue;
    Complain(result.Status == TOutputResult::TStatus::Refused
                 ? result.Reason
                 : "cannot write " + result.Output.FileName + ": " + result.Reason);
    status = kExitFailed;
  }
  return status;
}
