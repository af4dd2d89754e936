// The formats a flight can be written in, found by a file's extension or by name: one table for
// the command lines' usage texts, the batch's output names and the conversion.
#pragma once

#include <optional>
#include <span>
#include <string_view>

enum class TFlightFormat { Xml, Ods, Kml, Gpx, Csv, Html };

struct TFlightFormatInfo {
  TFlightFormat Format;
  const char* Key;          // "xml": the name on the command line, and the extension without its dot
  const char* Description;  // for usage texts
  bool NeedsReport;         // written from the spreadsheet report rather than from the records
};

// Every format, in the order usage texts list them.
std::span<const TFlightFormatInfo> FlightFormats();
const TFlightFormatInfo& FlightFormatInfo(TFlightFormat Format);
// The format a file's extension names, in any case ("flight.KML"); nullopt for any other.
std::optional<TFlightFormat> FlightFormatOfFile(std::string_view FileName);
// The format of a key ("xml", "ods", ...: exact, lower case); nullopt for any other.
std::optional<TFlightFormat> FlightFormatOfKey(std::string_view Key);
