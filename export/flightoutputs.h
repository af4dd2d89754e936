// The formats a flight can be written in, found by a file's extension or by name, and one call
// that writes any of them: the command lines and the window share it.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "export/decodedlog.h"

class TTABULON;

enum class TFlightFormat { Xml, Ods, Kml, Gpx, Csv };

struct TFlightFormatInfo {
  TFlightFormat Format;
  const char* Key;          // "xml": the name on the command line, and the extension without its dot
  const char* Description;  // for usage texts
};

// Every format, in the order usage texts list them.
std::span<const TFlightFormatInfo> FlightFormats();
const TFlightFormatInfo& FlightFormatInfo(TFlightFormat Format);
// The format a file's extension names, in any case ("flight.KML"); nullopt for any other.
std::optional<TFlightFormat> FlightFormatOfFile(std::string_view FileName);
// The format of a key ("xml", "ods", ...: exact, lower case); nullopt for any other.
std::optional<TFlightFormat> FlightFormatOfKey(std::string_view Key);

// True for the formats written from the report (built from the log by ReadLogIntoReport); the
// others (KML, GPX, CSV) read the decoded log alone.
bool FormatNeedsReport(TFlightFormat Format);

// Writes the flight as Format to FileName: the report formats from Report, KML, GPX and CSV
// from Log; LogName is the log's path as the user gave it (the GPX shows its name). Throws an
// EStreamError descendant whose message names the file when it cannot be written; an existing
// file is then left as it was.
void SaveFlightAs(TFlightFormat Format, const std::string& FileName, const TDecodedLog& Log, TTABULON& Report,
                  const std::string& LogName);
