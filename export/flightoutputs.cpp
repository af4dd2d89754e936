/*
 * Maps a decoded log to files. A five-entry format table (xml, ods, kml, gpx, csv) serves lookups
 * by key, by file extension in any ASCII case, and by format, while SaveFlightAs dispatches one
 * write. The two spreadsheet formats write from a workbook the caller has already built, as
 * FormatNeedsReport tells it. The others write from the TDecodedLog itself, and GPX also takes
 * LogName.
 */
#include "export/flightoutputs.h"

#include <algorithm>
#include <array>

#include "base/messagelog.h"
#include "base/streams.h"
#include "export/csvexport.h"
#include "export/gpxexport.h"
#include "export/kmlexport.h"
#include "export/reportsave.h"

namespace {

// Each entry gives the format, the key that is also the extension, and the usage description;
// their order is the order FlightFormats returns.
constexpr std::array<TFlightFormatInfo, 5> kFormats = {{
    {TFlightFormat::Xml, "xml", "spreadsheet report, Excel 2003 XML Spreadsheet"},
    {TFlightFormat::Ods, "ods", "spreadsheet report, OpenDocument spreadsheet"},
    {TFlightFormat::Kml, "kml", "flight path (start point, path with altitudes, stop point) for map viewers"},
    {TFlightFormat::Gpx, "gpx", "GPX 1.1 track, with UTC times when the log's date is known"},
    {TFlightFormat::Csv, "csv", "one row per record (RFC 4180), with UTC times when known"},
}};

bool EqualsIgnoringCase(std::string_view A, std::string_view B) {
  return A.size() == B.size() && std::equal(A.begin(), A.end(), B.begin(), [](char a, char b) {
           // Folds only A to Z; any other byte must match exactly.
           const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
           return lower(a) == lower(b);
         });
}

// The KML export reports by its result and its log lines; here they become an error.
void SaveKml(const std::string& FileName, const TDecodedLog& Log) {
  TVectorLog log;
  if (ExportFlightPathKml(FileName, Log, &log)) return;
  std::string why;
  for (const std::string& line : log.Lines) why += (why.empty() ? "" : "; ") + line;
  // A failed export's logged lines, e.g. "a" and "b", are joined into "a; b"; with none, the
  // message names the file instead.
  throw EWriteError(why.empty() ? "Can not save to " + FileName : why);
}

}  // namespace

std::span<const TFlightFormatInfo> FlightFormats() { return kFormats; }

const TFlightFormatInfo& FlightFormatInfo(TFlightFormat Format) {
  return *std::find_if(kFormats.begin(), kFormats.end(), [Format](const auto& info) { return info.Format == Format; });
}

std::optional<TFlightFormat> FlightFormatOfFile(std::string_view FileName) {
  const size_t dot = FileName.find_last_of('.');
  const size_t slash = FileName.find_last_of('/');
  // A dot inside a directory name is no extension: "old.d/log" gives nullopt, while "log.Csv"
  // gives Csv.
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return std::nullopt;
  for (const TFlightFormatInfo& info : kFormats)
    if (EqualsIgnoringCase(FileName.substr(dot + 1), info.Key)) return info.Format;
  return std::nullopt;
}

std::optional<TFlightFormat> FlightFormatOfKey(std::string_view Key) {
  for (const TFlightFormatInfo& info : kFormats)
    if (Key == info.Key) return info.Format;
  return std::nullopt;
}

// True for xml and ods, the formats SaveFlightAs writes from Report rather than from Log.
bool FormatNeedsReport(TFlightFormat Format) {
  return Format == TFlightFormat::Xml || Format == TFlightFormat::Ods;
}

void SaveFlightAs(TFlightFormat Format, const std::string& FileName, const TDecodedLog& Log, TTABULON& Report,
                  const std::string& LogName) {
  switch (Format) {
    case TFlightFormat::Xml: return SaveFlyReport(FileName, Report, TReportKind::ExcelXml);
    case TFlightFormat::Ods: return SaveFlyReport(FileName, Report, TReportKind::Ods);
    case TFlightFormat::Kml: return SaveKml(FileName, Log);
    case TFlightFormat::Gpx: return SaveFlightGpx(FileName, Log, LogName);
    case TFlightFormat::Csv: return SaveFlightCsv(FileName, Log);
  }
}
