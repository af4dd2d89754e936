/*
 * Checks every output extension before touching the log, then reads the log once and converts it
 * to all outputs in one call.
 */
#include "tools/singleconversion.h"

#include <cstdio>
#include <optional>

#include "export/flightformat.h"
#include "tools/flightreading.h"

namespace {

void Complain(const std::string& Line) { std::fprintf(stderr, "ventorel-export: %s\n", Line.c_str()); }

}  // namespace

int RunSingleConversion(const std::vector<std::string>& Files) {
  const std::string& logFile = Files.front();
  std::vector<TFlightOutput> outputs;
  for (size_t i = 1; i < Files.size(); ++i) {
    const std::optional<TFlightFormat> format = FlightFormatOfFile(Files[i]);
    if (!format) {
      std::string known;
      // Joins the format keys into a hint: keys a and b give ".a, .b".
      for (const TFlightFormatInfo& info : FlightFormats()) known += (known.empty() ? "." : ", .") + std::string(info.Key);
      Complain(Files[i] + ": unknown output format (use " + known + ")");
      return kExitUsage;
    }
    outputs.push_back({*format, Files[i]});
  }

  // Reached only when every output's format is known, so a bad extension never costs a read.
  const std::optional<TFlight> flight = ReadFlightToConvert(logFile, SayOnStandardError);
  if (!flight) return kExitFailed;
  return ConvertFlight(*flight, outputs, {}, "ventorel-export: ", SayOnStandardError) ? kExitOk : kExitFailed;
}
