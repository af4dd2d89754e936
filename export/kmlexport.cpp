#include "export/kmlexport.h"

#include <exception>
#include <memory>
#include <optional>
#include <string_view>

#include "base/messagelog.h"
#include "base/streams.h"
#include "export/flight.h"
#include "export/reportlayout.h"
#include "flightlog/flydisplay.h"
#include "tabulon/save/savehelpers.h"
#include "tabulon/tabulon.h"
#include "tabulon/xml/ksspxml.h"

namespace {

constexpr const char* kKmlNamespace = "http://www.opengis.net/kml/2.2";

// The two sources of the document's texts. Each has Count() points (at least one), and gives the
// time text and the "lon,lat,alt" text of a point and the log's date text ("" for none).

// A flight's records, their texts made as the report makes its cells.
class TRecordPoints {
 public:
  explicit TRecordPoints(const TFlight& Flight) : FFlight(Flight) {}

  size_t Count() const { return FFlight.Records.size(); }
  void AppendTime(std::string& Out, size_t Index) const { AppendRecordTime(Out, FFlight.Records[Index]); }
  void AppendCoordinates(std::string& Out, size_t Index) const {
    const TFlyOSDRecord& record = FFlight.Records[Index];
    char text[3 * kShownQuotientMaxLength + 2];
    char* end = PutShownQuotient(text, record.Longitude, kDegreesDivisor);
    *end++ = ',';
    end = PutShownQuotient(end, record.Latitude, kDegreesDivisor);
    *end++ = ',';
    end = PutShownQuotient(end, record.MSL_Altitude, kTenthsDivisor);
    Out.append(text, end);
  }
  std::string DateText() const {
    return ReportShowsLogHeader(FFlight.Version) ? HeaderDateText(FFlight.Header) : std::string();
  }

 private:
  const TFlight& FFlight;
};

// The record rows of a report: from row 10 to the row before the statistics marker, never beyond
// the last row the report keeps for records.
class TReportPoints {
 public:
  explicit TReportPoints(const TKSheet& Sheet) : FSheet(Sheet) {
    while (IsRecordRow(kReportFirstRecordRow + static_cast<int32_t>(FCount))) ++FCount;
  }

  size_t Count() const { return FCount; }
  void AppendTime(std::string& Out, size_t Index) const { Out += Text(kReportTimeColumn, Index); }
  void AppendCoordinates(std::string& Out, size_t Index) const {
    Out += Text(kReportLongitudeColumn, Index);
    Out += ',';
    Out += Text(kReportLatitudeColumn, Index);
    Out += ',';
    Out += Text(kReportAltitudeColumn, Index);
  }
  std::string DateText() const { return CellText(kReportValueColumn, kReportDateRow); }

 private:
  const std::string& CellText(int32_t Col, int32_t Row) const {
    static const std::string kEmpty;
    const TKCell* cell = FSheet.Cell(Col, Row);
    return cell ? cell->Data() : kEmpty;
  }
  const std::string& Text(int32_t Col, size_t Index) const {
    return CellText(Col, kReportFirstRecordRow + static_cast<int32_t>(Index));
  }
  bool IsRecordRow(int32_t Row) const {
    return Row <= FSheet.RowCount() - kReportRowsAfterLastRecord &&
           CellText(kReportTimeColumn, Row) != kReportStatisticsMarker;
  }

  const TKSheet& FSheet;
  size_t FCount = 0;
};

template <class TPoints>
std::string TimeText(const TPoints& Points, size_t Index) {
  std::string text;
  Points.AppendTime(text, Index);
  return text;
}

template <class TPoints>
std::string CoordinatesText(const TPoints& Points, size_t Index) {
  std::string text;
  Points.AppendCoordinates(text, Index);
  return text;
}

void WritePlacemarkPoint(TKsspXMLWriter& Writer, std::string_view Name, std::string_view Description,
                         std::string_view Coordinates) {
  Writer.StartElement("Placemark", true, true, true);
  Writer.WriteElement("name", Name);
  Writer.StartElement("description", true, true, true);
  Writer.WriteCDataSection(Description, false, true);
  Writer.EndElement();
  Writer.StartElement("Point", true, true, true);
  Writer.WriteElement("coordinates", Coordinates);
  Writer.EndElement();
  Writer.EndElement();
}

// The "coordinates" element of the path, "lon,lat,alt " per point. A long flight makes it
// megabytes long, so it goes to the writer in blocks instead of being collected first.
template <class TPoints>
void WritePathCoordinates(TKsspXMLWriter& Writer, const TPoints& Points) {
  constexpr size_t kBlock = 64 * 1024;
  Writer.StartElement("coordinates", true, false, true);
  std::string block, escaped;
  block.reserve(kBlock + 256);
  auto flush = [&] {
    escaped.clear();
    AppendEscapedXml(escaped, block);
    Writer.WriteVerbatim(escaped, true, false);
    block.clear();
  };
  for (size_t i = 0; i < Points.Count(); ++i) {
    Points.AppendCoordinates(block, i);
    block += ' ';
    if (block.size() >= kBlock) flush();
  }
  flush();
  Writer.EndElement();
}

template <class TPoints>
void WriteDocument(TKsspXMLWriter& Writer, const TPoints& Points) {
  WriteXmlDeclaration(Writer, "UTF-8", "");
  Writer.StartElement("kml", {{"xmlns", kKmlNamespace}}, true, true, true);
  Writer.StartElement("Document", true, true, true);
  Writer.WriteElement("name", "Flight path");
  Writer.StartElement("description", true, true, true);
  Writer.WriteCDataSection("Start point, flight path and stop point.", false, true);
  Writer.EndElement();

  std::string start = "Start time: " + TimeText(Points, 0) + "<br>";
  const std::string date = Points.DateText();
  if (!date.empty()) start += "Date: " + date + "<br>";
  WritePlacemarkPoint(Writer, "Start point", start, CoordinatesText(Points, 0));

  Writer.StartElement("Placemark", true, true, true);
  Writer.WriteElement("name", "Flight path");
  Writer.StartElement("LineString", true, true, true);
  Writer.WriteElement("extrude", "0");
  Writer.WriteElement("tessellate", "0");
  Writer.WriteElement("altitudeMode", "absolute");
  WritePathCoordinates(Writer, Points);
  Writer.EndElement();  // LineString
  Writer.EndElement();  // Placemark

  const size_t last = Points.Count() - 1;
  WritePlacemarkPoint(Writer, "Stop point", "Stop time: " + TimeText(Points, last), CoordinatesText(Points, last));

  Writer.EndElement();  // Document
  Writer.EndElement();  // kml
  Writer.Close();
}

// Writes the document of Points to FileName, replacing it only when complete.
template <class TPoints>
bool SavePath(const std::string& FileName, const TPoints& Points, TMessageLog* Log) {
  try {
    std::unique_ptr<TSafeFileStream> file;
    try {
      file = std::make_unique<TSafeFileStream>(FileName);
    } catch (const EStreamError&) {
      LogLine(Log, "Can not save to " + FileName);
      return false;
    }
    TKsspXMLWriter writer;
    writer.SetIndentWidth(1);
    writer.SetIndentChar(' ');
    writer.OpenStream(file.get());
    WriteDocument(writer, Points);
    file->Commit();
    return true;
  } catch (const std::exception& e) {
    LogLine(Log, std::string("Error (kml): ") + e.what());
    return false;
  }
}

}  // namespace

bool ExportFlightPathKml(const std::string& FileName, const TFlight& Flight, TMessageLog* Log) {
  // A path needs at least one record for its start and stop points.
  if (Flight.Records.empty()) {
    LogLine(Log, "Error (kml): the flight has no records");
    return false;
  }
  return SavePath(FileName, TRecordPoints(Flight), Log);
}

bool ExportFlightPathKml(const std::string& FileName, TTABULON& Workbook, TMessageLog* Log) {
  const TKSheet* sheet = Workbook.Sheets()->Sheet(0);
  // Without a record row the start and stop points would be read from the title row.
  const std::optional<TReportPoints> points = sheet ? std::optional<TReportPoints>(*sheet) : std::nullopt;
  if (!points || points->Count() == 0) {
    LogLine(Log, "Error (kml): the report holds no flight records");
    return false;
  }
  return SavePath(FileName, *points, Log);
}
