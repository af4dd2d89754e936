// The spreadsheet report of a decoded flight log.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "export/reportlayout.h"
#include "flightlog/flylog.h"

class TTABULON;
struct TFlight;

// Rebuilds the report in Workbook's first sheet: header block, column titles, one row per record
// and, for more than three records, MIN/MAX/AVG rows with R1C1 formulas. FileName is shown as it
// stands, except that bytes which are not UTF-8 and characters XML does not allow (controls other
// than tab, LF, CR) become U+FFFD, so that any name gives readable documents.
// RecordCount is the number of Records to show; a count beyond Records.size() shows them all.
void BuildFlyReport(const TFlyOSDArray& Records, int32_t RecordCount, const TFlyLogHeader& Header,
                    int32_t Version, TTABULON& Workbook, const std::string& FileName);
// The report of a flight: all its records, its name shown.
void BuildFlyReport(const TFlight& Flight, TTABULON& Workbook);

// A file name as text an XML document declaring UTF-8 can hold, while a Linux file name is any
// bytes but '/' and NUL (a Latin-1 name from an old memory card, a control character): bytes that
// are not UTF-8 and characters XML forbids become U+FFFD; everything else stays as it is
// (XmlSafeText of the XML writer). Every output shows a log's name this way.
std::string DisplayableFileName(std::string_view Name);
