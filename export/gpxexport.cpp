#include "export/gpxexport.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <optional>
#include <span>
#include <string_view>

#include "base/blockstream.h"
#include "base/bytecopy.h"
#include "base/streams.h"
#include "base/version.h"
#include "export/flight.h"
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

// The UTC time of the first record with a position, in milliseconds; nullopt when there is none or
// it has no time. The times see every record before it, as the date rules need.
std::optional<int64_t> FirstTrackPointTime(const TFlight& Flight) {
  TRecordUtcTimes times(Flight.Header, Flight.Version, Flight.Records);
  for (const TFlyOSDRecord& record : Flight.Records) {
    const std::optional<int64_t> utc = times.Next();
    if (HasPosition(record)) return utc;
  }
  return std::nullopt;
}

void WriteUtcElement(TKsspXMLWriter& Writer, int64_t Utc) {
  char text[kUtcMillisecondsTextLength];
  Writer.WriteElement("time", std::string_view(text, static_cast<size_t>(PutUtcMillisecondsText(text, Utc) - text)));
}

void WriteHead(TKsspXMLWriter& Writer, const TFlight& Flight, std::string_view FileName) {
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
  if (const std::optional<int64_t> time = FirstTrackPointTime(Flight)) WriteUtcElement(Writer, *time);
  Writer.EndElement();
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
  WriteHead(writer, Flight, fileName);
  WriteTrack(writer, Flight, WithoutLogEnding(fileName));
  writer.Close();
  blocks.Flush();
  file.Commit();
}
