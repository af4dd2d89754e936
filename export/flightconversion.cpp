/*
 * Writes a flight's outputs one by one: Refusal first checks each target against the flight's own
 * log and the protected files, and only then does Save write it in its format. The spreadsheet
 * formats share one workbook from TFlightReport::Of, which is built on first use, so an xml and an
 * ods output together cost one build. Each output yields exactly one result, in the order of
 * Outputs.
 */
#include "export/flightconversion.h"

#include <algorithm>
#include <exception>
#include <optional>

#include "base/messagelog.h"
#include "base/streams.h"
#include "export/csvexport.h"
#include "export/flightpage.h"
#include "export/flyreport.h"
#include "export/gpxexport.h"
#include "export/kmlexport.h"
#include "export/outputguard.h"
#include "export/reportsave.h"

namespace {

// The KML export reports by its result and its log lines; here they become an error.
void SaveKml(const std::string& FileName, const TFlight& Flight) {
  TVectorLog log;
  if (ExportFlightPathKml(FileName, Flight, &log)) return;
  std::string why;
  // Lines "a" and "b" become "a; b"; with no lines, the error falls back to a message naming the
  // file.
  for (const std::string& line : log.Lines) why += (why.empty() ? "" : "; ") + line;
  throw EWriteError(why.empty() ? "Can not save to " + FileName : why);
}

void Save(const TFlightOutput& Output, const TFlight& Flight, TFlightReport& Report) {
  switch (Output.Format) {
    case TFlightFormat::Xml:
    case TFlightFormat::Ods: return SaveFlyReport(Output.FileName, Report.Of(Flight), Output.Format);
    case TFlightFormat::Kml: return SaveKml(Output.FileName, Flight);
    case TFlightFormat::Gpx: return SaveFlightGpx(Output.FileName, Flight);
    case TFlightFormat::Csv: return SaveFlightCsv(Output.FileName, Flight);
    case TFlightFormat::Html: return SaveFlightPage(Output.FileName, Flight);
  }
}

std::optional<std::string> Refusal(const TFlight& Flight, const std::string& Output,
                                   std::span<const std::string> ProtectedFiles) {
  // The log itself is checked first, so its refusal wins when the target also matches a protected
  // file.
  if (std::optional<std::string> same = SameFileRefusal(Flight.Name, Output)) return same;
  for (const std::string& file : ProtectedFiles)
    if (std::optional<std::string> same = SameFileRefusal(file, Output)) return same;
  return std::nullopt;
}

}  // namespace

TTABULON& TFlightReport::Of(const TFlight& Flight) {
  if (!FBuilt) {
    // FBuilt is set only after this returns, so a build that throws leaves nothing built and the
    // next call tries again.
    BuildFlyReport(Flight, FWorkbook);
    FBuilt = true;
    ++FBuilds;
  }
  return FWorkbook;
}

std::vector<TOutputResult> WriteFlightOutputs(const TFlight& Flight, std::span<const TFlightOutput> Outputs,
                                              TFlightReport& Report, std::span<const std::string> ProtectedFiles) {
  std::vector<TOutputResult> results;
  for (const TFlightOutput& output : Outputs) {
    TOutputResult& result = results.emplace_back(TOutputResult{output, TOutputResult::TStatus::Written, {}});
    if (std::optional<std::string> refusal = Refusal(Flight, output.FileName, ProtectedFiles)) {
      result.Status = TOutputResult::TStatus::Refused;
      result.Reason = std::move(*refusal);
      continue;
    }
    try {
      Save(output, Flight, Report);
    } catch (const std::exception& error) {
      result.Status = TOutputResult::TStatus::Failed;
      result.Reason = error.what();
    }
  }
  return results;
}
