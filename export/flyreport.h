// The spreadsheet report of a decoded flight log.
#pragma once

#include <cstdint>
#include <string>

#include "flightlog/flylog.h"

class TTABULON;

// Rebuilds the report in Workbook's first sheet: header block, column titles, one row per record
// and, for more than three records, MIN/MAX/AVG rows with R1C1 formulas. FileName is shown as it
// stands, except that bytes which are not UTF-8 and characters XML does not allow (controls other
// than tab, LF, CR) become U+FFFD, so that any name gives readable documents.
void BuildFlyReport(const TFlyOSDArray& Records, int32_t RecordCount, const TFlyLogHeader& Header,
                    int32_t Version, TTABULON& Workbook, const std::string& FileName);
