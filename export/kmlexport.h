// The KML 2.2 flight path: a start point, the path with absolute altitudes and a stop point.
//
// The document, one element per line, one space of indentation per level, CR LF line ends:
//   kml (the KML 2.2 namespace) / Document: name "Flight path", a description, then
//   Placemark "Start point": description "Start time: hh:mm:ss<br>" and, for a log with a header,
//                            "Date: yyyy.mm.dd<br>"; the first record's coordinates
//   Placemark "Flight path": LineString with extrude 0, tessellate 0, altitudeMode absolute and
//                            "lon,lat,alt " for every record
//   Placemark "Stop point":  description "Stop time: hh:mm:ss" and the last record's coordinates
// Coordinates and times are the texts the report shows for them (PutShownQuotient, PutRecordTime),
// so the document written from a flight's records and the one read back from its report are the
// same bytes.
#pragma once

#include <string>

struct TFlight;
class TTABULON;
class TMessageLog;

// Writes the flight path of Log's records. Returns true when the document was written; otherwise
// logs why (when Log is given: "Error (kml): the flight has no records", "Can not save to NAME",
// "Error (kml): " and the error's message) and returns false, leaving an existing file of that
// name as it was. Never throws.
bool ExportFlightPathKml(const std::string& FileName, const TFlight& Flight, TMessageLog* Log);

// The same document read back from the report in Workbook's first sheet (built by BuildFlyReport):
// times, coordinates and the date as its cells hold them. A report without record rows is an
// error ("Error (kml): the report holds no flight records").
bool ExportFlightPathKml(const std::string& FileName, TTABULON& Workbook, TMessageLog* Log);
