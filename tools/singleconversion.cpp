#include "tools/singleconversion.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <optional>
#include <utility>

#include "base/messagelog.h"
#include "export/flightoutputs.h"
#include "export/outputguard.h"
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
  std::vector<std::pair<std::string, TFlightFormat>> outputs;
  for (size_t i = 1; i < Files.size(); ++i) {
    const std::optional<TFlightFormat> format = FlightFormatOfFile(Files[i]);
    if (!format) {
      std::string known;
      for (const TFlightFormatInfo& info : FlightFormats()) known += (known.empty() ? "." : ", .") + std::string(info.Key);
      Complain(Files[i] + ": unknown output format (use " + known + ")");
      return kExitUsage;
    }
    outputs.emplace_back(Files[i], *format);
  }

  TTABULON report(nullptr);
  TDecodedLog log;
  const bool withReport = std::any_of(outputs.begin(), outputs.end(), [](const auto& output) {
    return FormatNeedsReport(output.second);
  });
  try {
    TStderrLog messages(logFile);
    log = withReport ? ReadLogIntoReport(logFile, report, &messages) : ReadDecodedLog(logFile, &messages);
  } catch (const std::exception& e) {
    Complain("cannot read " + logFile + ": " + e.what());
    return kExitFailed;
  }
  int status = kExitOk;
  for (const auto& [output, format] : outputs) {
    if (const std::optional<std::string> refusal = SameFileRefusal(logFile, output)) {
      Complain(*refusal);
      status = kExitFailed;
      continue;
    }
    try {
      SaveFlightAs(format, output, log, report, logFile);
    } catch (const std::exception& e) {
      Complain("cannot write " + output + ": " + e.what());
      status = kExitFailed;
    }
  }
  return status;
}
