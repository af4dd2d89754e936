/*
 * Holds one table of the six flight formats, in usage order, and answers lookups against it: by
 * format, by an exact command-line key, or by a file's extension compared without regard to ASCII
 * case. NeedsReport is true only for the two spreadsheet formats.
 */
#include "export/flightformat.h"

#include <algorithm>
#include <array>

namespace {

constexpr std::array<TFlightFormatInfo, 6> kFormats = {{
    {TFlightFormat::Xml, "xml", "spreadsheet report, Excel 2003 XML Spreadsheet", true},
    {TFlightFormat::Ods, "ods", "spreadsheet report, OpenDocument spreadsheet", true},
    {TFlightFormat::Kml, "kml", "flight path (start point, path with altitudes, stop point) for map viewers", false},
    {TFlightFormat::Gpx, "gpx", "GPX 1.1 track, with UTC times when the log's date is known; the events as waypoints",
     false},
    {TFlightFormat::Csv, "csv", "one row per record (RFC 4180), with UTC times when known", false},
    {TFlightFormat::Html, "html", "flight page to share: summary, charts, path and events in one file that opens offline",
     false},
}};

bool EqualsIgnoringCase(std::string_view A, std::string_view B) {
  return A.size() == B.size() && std::equal(A.begin(), A.end(), B.begin(), [](char a, char b) {
           // Only A to Z are folded, so any other byte, non-ASCII letters included, must match
           // exactly.
           const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
           return lower(a) == lower(b);
         });
}

}  // namespace

std::span<const TFlightFormatInfo> FlightFormats() { return kFormats; }

const TFlightFormatInfo& FlightFormatInfo(TFlightFormat Format) {
  // The table lists every TFlightFormat value, so the find always lands on an entry.
  return *std::find_if(kFormats.begin(), kFormats.end(), [Format](const auto& info) { return info.Format == Format; });
}

std::optional<TFlightFormat> FlightFormatOfFile(std::string_view FileName) {
  const size_t dot = FileName.find_last_of('.');
  const size_t slash = FileName.find_last_of('/');
  // The extension is what follows the last dot after the last slash: "dir.v2/flight" gives
  // nullopt, "flight.KML" gives Kml, and "flight." compares an empty extension that no key
  // matches.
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
