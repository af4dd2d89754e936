/*
 * Builds the small decoded logs that the GPX and CSV tests start from, and reads an exported GPX
 * document back into a TGpxReading. MakeLog, HeaderAt and RecordAt fill in their inputs field by
 * field. ReadGpx first runs the schema validator and then parses the text. It pulls out the
 * metadata, the waypoints and the first track's segments with namespace-qualified XPath, through
 * TextAt and ReadPoint. Every query goes through kGpx, so the g: prefix in each path resolves to
 * the GPX 1.1 namespace.
 */
#include "tests/export/trackfixture.h"

#include <utility>

#include "tests/common/schemas.h"
#include "tests/common/xmldoc.h"

namespace {

using testsupport::FindNodes;
using testsupport::NodeText;

// Binds the prefix g to the GPX 1.1 namespace. A document whose elements are in another namespace,
// or in none, matches no path here, so its reading comes back with empty fields and no points.
const testsupport::TXmlNamespaces kGpx = {{"g", "http://www.topografix.com/GPX/1/1"}};

// The text of the one node XPath selects below Context, or nullopt when there is none.
std::optional<std::string> TextAt(xmlDoc* Doc, const std::string& XPath, xmlNode* Context = nullptr) {
  const std::vector<xmlNode*> nodes = FindNodes(Doc, XPath, kGpx, Context);
  // When XPath matches several nodes, only the first one FindNodes returns is read and the rest
  // are ignored.
  if (nodes.empty()) return std::nullopt;
  return NodeText(nodes.front());
}

// A track point or a waypoint.
TGpxPoint ReadPoint(xmlDoc* Doc, xmlNode* Point) {
  // Lat and lon are attributes, while ele and time are child elements. A missing child gives an
  // empty string rather than an error.
  return {testsupport::Attr(Point, "lat"), testsupport::Attr(Point, "lon"), TextAt(Doc, "g:ele", Point).value_or(""),
          TextAt(Doc, "g:time", Point).value_or("")};
}

}  // namespace

TFlight MakeLog(std::vector<TFlyOSDRecord> Records, const TFlyLogHeader& Header, int32_t Version) {
  TFlight log;
  log.Name = "f.r";
  log.Records = std::move(Records);
  log.Header = Header;
  log.Version = Version;
  return log;
}

TFlyLogHeader HeaderAt(int Year, int Month, int Day, int Hour, int Minute, int Second, int TimeZone) {
  TFlyLogHeader header{};
  // The software and hardware versions are fixed, so tests vary only the date, time of day and
  // zone.
  header.iSWVer = 112;
  header.iHWVer = 3;
  header.Year = static_cast<int16_t>(Year);
  header.Month = static_cast<int16_t>(Month);
  header.Day = static_cast<int16_t>(Day);
  header.Hour = static_cast<int16_t>(Hour);
  header.Minute = static_cast<int16_t>(Minute);
  header.Second = static_cast<int16_t>(Second);
  header.TimeZone = static_cast<int8_t>(TimeZone);
  return header;
}

TFlyOSDRecord RecordAt(int Hour, int Minute, int Second, bool Positioned) {
  TFlyOSDRecord record{};
  // These are raw integers. At the display scale of 10^6 per degree that ShownLatitude uses, they
  // read as 47.397742 and 8.545594.
  record.Latitude = Positioned ? 47397742 : 0;
  record.Longitude = Positioned ? 8545594 : 0;
  // The altitude is the same whether positioned or not. At the tenths scale of ShownAltitude, 4300
  // reads as 430.
  record.MSL_Altitude = 4300;
  record.Hour = static_cast<uint8_t>(Hour);
  record.Minute = static_cast<uint8_t>(Minute);
  record.Second = static_cast<uint8_t>(Second);
  return record;
}

TGpxReading ReadGpx(const std::string& Document) {
  TGpxReading reading;
  // Validation runs on the raw text before parsing. A document that fails to parse still reports
  // the validator's messages, followed by the parser's errors.
  reading.Problems = testsupport::ValidateAgainstSchema(testsupport::TSchema::Gpx11, Document);
  std::string errors;
  const testsupport::TXmlDoc doc = testsupport::ParseXml(Document, errors);
  if (!doc) {
    reading.Problems += errors;
    return reading;
  }
  // A missing metadata name reads as empty, while Time stays nullopt. Tests can then tell an
  // absent time from an empty one.
  reading.Name = TextAt(doc.get(), "/g:gpx/g:metadata/g:name").value_or("");
  reading.Time = TextAt(doc.get(), "/g:gpx/g:metadata/g:time");
  for (xmlNode* waypoint : FindNodes(doc.get(), "/g:gpx/g:wpt", kGpx))
    reading.Waypoints.push_back({ReadPoint(doc.get(), waypoint), TextAt(doc.get(), "g:name", waypoint).value_or(""),
                                 TextAt(doc.get(), "g:type", waypoint).value_or("")});
  const std::vector<xmlNode*> tracks = FindNodes(doc.get(), "/g:gpx/g:trk", kGpx);
  // All trk elements are counted, but only the first one is read below.
  reading.Tracks = static_cast<int>(tracks.size());
  if (tracks.empty()) return reading;
  reading.TrackName = TextAt(doc.get(), "g:name", tracks.front()).value_or("");
  for (xmlNode* segment : FindNodes(doc.get(), "g:trkseg", kGpx, tracks.front())) {
    // A segment with no trkpt still adds an empty entry, so Segments.size() always equals the
    // number of trkseg elements in the first track.
    std::vector<TGpxPoint>& points = reading.Segments.emplace_back();
    for (xmlNode* point : FindNodes(doc.get(), "g:trkpt", kGpx, segment)) points.push_back(ReadPoint(doc.get(), point));
  }
  return reading;
}
