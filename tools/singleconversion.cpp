#include "tools/singleconversion.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <optional>
#include <utility>

#include "export/flightoutputs.h"
#include "export/outputguard.h"
#include "tabulon/workbook.h"
#include "tools/flightreading.h"

namespace {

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
  const bool withReport = std::any_of(outputs.begin(), outputs.end(), [](const auto& output) {
    return FormatNeedsReport(output.second);
  });
  const std::optional<TDecodedLog> log = ReadFlight(logFile, withReport ? &report : nullptr, SayOnStandardError);
  if (!log) return kExitFailed;
  int status = kExitOk;
  for (const auto& [output, format] : outputs) {
    if (const std::optional<std::string> refusal = SameFileRefusal(logFile, output)) {
      Complain(*refusal);
      status = kExitFailed;
      continue;
    }
    try {
      SaveFlightAs(format, output, *log, report, logFile);
    } catch (const std::exception& e) {
      Complain("cannot write " + output + ": " + e.what());
      status = kExitFailed;
    }
  }
  return status;
}
