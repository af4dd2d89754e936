// The flight as a GPX 1.1 track, for map, GIS and video-overlay tools.
//
// The document:
//   gpx          version "1.1", creator "Ventorel <version>", the GPX 1.1 namespace
//    metadata    name: the log's file name without its folder; time: the first track point's
//                UTC time, when that point has one
//    wpt         one per event of the flight with a position (export/flightevents.h), in record
//                order: lat, lon and ele those of the event's record's track point, written as
//                there; time that point's time, when it has one; name the event's short sentence
//                ("Flight mode 2 -> 3", "Max altitude: 512.3 m": EventSentence); type the event's
//                kind ("mode", "max_altitude": EventKindKey). A waypoint spans lines, one child
//                element a line.
//    trk         only when some record has a position; name: the file name without its ".r"
//                ending (any case)
//     trkseg     one per run of consecutive records with a position (HasPosition); a record
//                without one ends the segment
//      trkpt     lat and lon in degrees (micro-degrees / 1,000,000) and ele in metres
//                (tenths / 10), exact and in plain decimal notation (xsd:decimal has no
//                exponent); time in UTC when the log's date is known, in milliseconds where
//                several records share a clock second ("2024-06-15T08:30:00.500Z"), so that
//                the times of a track increase (TRecordUtcTimes)
//
// One space of indentation per level, CR LF line ends, one track point per line.
#pragma once

#include <string>

struct TFlight;

// Writes the GPX document of Flight to FileName. The file name of Flight.Name (made displayable: bytes that are not UTF-8 and characters XML forbids become U+FFFD)
// names the metadata and the track. The file is replaced atomically: when it cannot be created or
// written, an EStreamError descendant naming it is thrown and an existing file stays as it was.
void SaveFlightGpx(const std::string& FileName, const TFlight& Flight);
