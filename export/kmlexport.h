// The KML 2.2 flight path (start point, path with absolute altitudes, stop point) of the report.
#pragma once

#include <string>

class TTABULON;
class TMessageLog;

// Writes the flight path read back from the report in Workbook's first sheet. Returns true when
// the document was written; otherwise logs why (when Log is given) and returns false, leaving an
// existing file of that name as it was. Never throws.
bool ExportFlightPathKml(const std::string& FileName, TTABULON& Workbook, TMessageLog* Log);
