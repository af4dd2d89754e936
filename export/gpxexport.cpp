#include "export/gpxexport.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "base/blockstream.h"
#include "base/bytecopy.h"
#include "base/streams.h"
#include "base/version.h"
#include "export/eventtext.h"
#include "export/flight.h"
#include "export/flightevents.h"
#include "export/flightposition.h"
#include "export/flighttime.h"
#include "export/flyreport.h"
#include "flightlog/flydisplay.h"
#include "flightlog/recordfields.h"
#include "tabulon/save/savehelpers.h"
#include "tabulon/xml/ksspxml.h"

namespace {

constexpr const char* kGpxNamespace = "http://www.topografix.com/GPX/1/1";
constexpr const char* kSchemaInstanceNamespace = "http://www.w3.org/2001/XMLSchema-instance";
constexpr const char* kGpxSchemaLocation =
    "http://www.topografix.com/GPX/1/1 http://www.topografix.com/GPX/1/1/gpx.xsd";

// The fields a track point shows: degrees, and the altitude in metres.
constexpr const TRecordFieldInfo& kLatitude = RecordFieldInfo(TRecordField::Latitude);
constexpr const TRecordFieldInfo& kLongitude = RecordFieldInfo(TRecordField::Longitude);
constexpr const TRecordFieldInfo& kAltitude = RecordFieldInfo(TRecordField::Altitude);

// The longest plain text of an int32_t field in degrees or tenths: "-2147483.648" and the like.
constexpr size_t kExactDecimalMaxLength = 12;

// The markup of a track point, around its numbers and its time.
constexpr std::string_view kPointOpen = "<trkpt lat=\"";
constexpr std::string_view kPointLon = "\" lon=\"";
constexpr std::string_view kPointEle = "\"><ele>";
constexpr std::string_view kPointEleEnd = "</ele>";
constexpr std::string_view kPointTime = "<time>";
constexpr std::string_view kPointTimeEnd = "</time>";
constexpr std::string_view kPointEnd = "</trkpt>";
constexpr size_t kPointBound = kPointOpen.size() + kPointLon.size() + kPointEle.size() + kPointEleEnd.size() +
                               kPointTime.size() + kPointTimeEnd.size() + kPointEnd.size() +
                               3 * kExactDecimalMaxLength + kUtcMillisecondsTextLength;

// Track points are the bulk of a document: each goes into the writer's buffer as one ready piece,
// on a line of its own at the depth of its segment.
class TTrackPointWriter {
 public:
  explicit TTrackPointWriter(TKsspXMLWriter& Writer) : FWriter(Writer) {}

  // Call with the segment open, before its first point.
  void StartSegment() {
    FLineStart.clear();
    if (!FWriter.LineBreaks()) return;
    FLineStart = FWriter.LineBreakText();
    for (int level = 0; level < FWriter.Depth(); ++level) FLineStart += FWriter.IndentUnit();
  }

  // Utc in milliseconds (TRecordUtcTimes).
  void Write(const TFlyOSDRecord& Record, std::optional<int64_t> Utc) {
    char* out = FWriter.ReserveRaw(FLineStart.size() + kPointBound);
    out = PutBytes(out, FLineStart);
    out = PutBytes(out, kPointOpen);
    out = PutPlainQuotient(out, kLatitude.Raw(Record), kLatitude.Divisor);
    out = PutBytes(out, kPointLon);
    out = PutPlainQuotient(out, kLongitude.Raw(Record), kLongitude.Divisor);
    out = PutBytes(out, kPointEle);
    out = PutPlainQuotient(out, kAltitude.Raw(Record), kAltitude.Divisor);
    out = PutBytes(out, kPointEleEnd);
    if (Utc) {
      out = PutBytes(out, kPointTime);
      out = FTimes.Put(out, *Utc);
      out = PutBytes(out, kPointTimeEnd);
    }
    out = PutBytes(out, kPointEnd);
    FWriter.CommitRaw(out);
  }

 private:
  TKsspXMLWriter& FWriter;
  std::string FLineStart;  // line break and indentation of a point
  TUtcTextMaker FTimes;
};

// The file name without its folder.
std::string_view BaseName(std::string_view Path) {
  const size_t slash = Path.rfind('/');
  return slash == std::string_view::npos ? Path : Path.substr(slash + 1);
}

// The file name without a ".r" ending in any case (a name that is nothing but ".r" keeps it).
std::string_view WithoutLogEnding(std::string_view Name) {
  if (Name.size() > 2 && Name[Name.size() - 2] == '.' && (Name.back() == 'r' || Name.back() == 'R'))
    Name.remove_suffix(2);
  return Name;
}

// The events with a position: the waypoints, in record order.
std::vector<TFlightEvent> Waypoints(const TFlight& Flight) {
  std::vector<TFlightEvent> events = FindFlightEvents(Flight.Records);
  std::erase_if(events, [](const TFlightEvent& Event) { return !Event.Position; });
  return events;
}

// The UTC times, in milliseconds, of the records the document names before its track: the first
// track point's (the metadata's) and each waypoint's. The track's own pass hands out every
// record's time; these come from one walk that jumps from record to record (TRecordUtcTimes::At),
// so that the head does not cost a second full pass.
struct THeadTimes {
  std::optional<int64_t> FirstPoint;
  std::vector<std::optional<int64_t>> Waypoints;  // one per waypoint
};

THeadTimes HeadTimes(const TFlight& Flight, std::span<const TFlightEvent> Waypoints) {
  THeadTimes head;
  const auto first = std::ranges::find_if(Flight.Records, [](const TFlyOSDRecord& R) { return HasPosition(R); });
  if (first == Flight.Records.end()) return head;  // no track point and so no waypoint
  TRecordUtcTimes times(Flight.Header, Flight.Version, Flight.Records);
  size_t record = static_cast<size_t>(first - Flight.Records.begin());
  std::optional<int64_t> utc = times.At(record);
  head.FirstPoint = utc;
  head.Waypoints.reserve(Waypoints.size());
  // A waypoint lies on a track point, at or after the first; several may share a record.
  for (const TFlightEvent& waypoint : Waypoints) {
    if (static_cast<size_t>(waypoint.Record) != record) {
      record = static_cast<size_t>(waypoint.Record);
      utc = times.At(record);
    }
    head.Waypoints.push_back(utc);
  }
  return head;
}

// The exact plain decimal of a record's field (lat, lon, ele) in Out, which has room for
// kExactDecimalMaxLength bytes.
std::string_view ExactDecimal(char* Out, const TRecordFieldInfo& Field, const TFlyOSDRecord& Record) {
  return {Out, static_cast<size_t>(PutPlainQuotient(Out, Field.Raw(Record), Field.Divisor) - Out)};
}

void WriteUtcElement(TKsspXMLWriter& Writer, int64_t Utc) {
  char text[kUtcMillisecondsTextLength];
  Writer.WriteElement("time", std::string_view(text, static_cast<size_t>(PutUtcMillisecondsText(text, Utc) - text)));
}

// A waypoint where its record's track point lies, with that point's altitude and time.
void WriteWaypoint(TKsspXMLWriter& Writer, const TFlyOSDRecord& Record, const TFlightEvent& Event,
                   std::optional<int64_t> Utc) {
  char lat[kExactDecimalMaxLength], lon[kExactDecimalMaxLength], ele[kExactDecimalMaxLength];
  Writer.OpenElement("wpt", {{"lat", ExactDecimal(lat, kLatitude, Record)}, {"lon", ExactDecimal(lon, kLongitude, Record)}});
  Writer.WriteElement("ele", ExactDecimal(ele, kAltitude, Record));
  if (Utc) WriteUtcElement(Writer, *Utc);
  Writer.WriteElement("name", EventSentence(Event));
  Writer.WriteElement("type", EventKindKey(Event.Kind));
  Writer.EndElement();
}

void WriteHead(TKsspXMLWriter& Writer, std::string_view FileName,
               std::optional<int64_t> FirstPointTime) {
  WriteXmlDeclaration(Writer, "UTF-8", "");
  const std::string creator = std::string("Ventorel ") + kVentorelVersion;
  Writer.StartElement("gpx",
                      {{"version", "1.1"},
                       {"creator", creator},
                       {"xmlns", kGpxNamespace},
                       {"xmlns:xsi", kSchemaInstanceNamespace},
                       {"xsi:schemaLocation", kGpxSchemaLocation}},
                      true, true, true);

  Writer.StartElement("metadata", true, true, true);
  Writer.WriteElement("name", FileName);
  if (FirstPointTime) WriteUtcElement(Writer, *FirstPointTime);
  Writer.EndElement();
}

void WriteWaypoints(TKsspXMLWriter& Writer, const TFlight& Flight, std::span<const TFlightEvent> Waypoints,
                    std::span<const std::optional<int64_t>> Times) {
  for (size_t i = 0; i < Waypoints.size(); ++i)
    WriteWaypoint(Writer, Flight.Records[static_cast<size_t>(Waypoints[i].Record)], Waypoints[i], Times[i]);
}

// The track, when some record has a position: one segment per run of records with one. Every
// record takes its time, positioned or not, in order.
void WriteTrack(TKsspXMLWriter& Writer, const TFlight& Flight, std::string_view TrackName) {
  TRecordUtcTimes times(Flight.Header, Flight.Version, Flight.Records);
  TTrackPointWriter points(Writer);
  bool trackOpen = false;
  bool segmentOpen = false;
  for (const TFlyOSDRecord& record : Flight.Records) {
    const std::optional<int64_t> utc = times.Next();
    if (!HasPosition(record)) {
      if (segmentOpen) Writer.EndElement();
      segmentOpen = false;
      continue;
    }
    if (!trackOpen) {
      Writer.StartElement("trk", true, true, true);
      Writer.WriteElement("name", TrackName);
      trackOpen = true;
    }
    if (!segmentOpen) {
      Writer.StartElement("trkseg", true, true, true);
      points.StartSegment();
      segmentOpen = true;
    }
    points.Write(record, utc);
  }
  if (segmentOpen) Writer.EndElement();
  if (trackOpen) Writer.EndElement();
}

}  // namespace

void SaveFlightGpx(const std::string& FileName, const TFlight& Flight) {
  const std::string fileName = DisplayableFileName(BaseName(Flight.Name));
  // The streams outlive the writer, which refers to them; an uncommitted file removes its
  // temporary file, so a failure leaves the target as it was. The writer hands on every 4 KB: the
  // block stream turns that into a few writes per megabyte.
  TSafeFileStream file(FileName);
  TBlockWriteStream blocks(file);
  TKsspXMLWriter writer;
  writer.SetIndentWidth(1);
  writer.SetIndentChar(' ');
  writer.OpenStream(&blocks);
  const std::vector<TFlightEvent> waypoints = Waypoints(Flight);
  const THeadTimes times = HeadTimes(Flight, waypoints);
  WriteHead(writer, fileName, times.FirstPoint);
  WriteWaypoints(writer, Flight, waypoints, times.Waypoints);
  WriteTrack(writer, Flight, WithoutLogEnding(fileName));
  writer.Close();
  blocks.Flush();
  file.Commit();
}
