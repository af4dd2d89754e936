#include "export/kmlexport.h"

#include <exception>
#include <memory>

#include "base/messagelog.h"
#include "base/streams.h"
#include "export/reportlayout.h"
#include "tabulon/ksspxml.h"
#include "tabulon/tabulon.h"

namespace {

constexpr const char* kKmlNamespace = "http://www.opengis.net/kml/2.2";

const std::string& CellText(const TKSheet& Sheet, int32_t Col, int32_t Row) {
  static const std::string kEmpty;
  const TKCell* cell = Sheet.Cell(Col, Row);
  return cell ? cell->Data() : kEmpty;
}

// "longitude,latitude,altitude" exactly as the report's cells hold them.
void AppendCoordinates(std::string& Out, const TKSheet& Sheet, int32_t Row) {
  Out += CellText(Sheet, kReportLongitudeColumn, Row);
  Out += ',';
  Out += CellText(Sheet, kReportLatitudeColumn, Row);
  Out += ',';
  Out += CellText(Sheet, kReportAltitudeColumn, Row);
}

std::string Coordinates(const TKSheet& Sheet, int32_t Row) {
  std::string out;
  AppendCoordinates(out, Sheet, Row);
  return out;
}

// The record rows run from row 10 to the row before the statistics marker, never beyond the last
// row the report keeps for records.
bool IsRecordRow(const TKSheet& Sheet, int32_t Row) {
  return Row >= kReportFirstRecordRow && Row <= Sheet.RowCount() - kReportRowsAfterLastRecord &&
         CellText(Sheet, kReportTimeColumn, Row) != kReportStatisticsMarker;
}

void WritePlacemarkPoint(TKsspXMLWriter& Writer, const std::string& Name, const std::string& Description,
                         const std::string& Coordinates) {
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

// The "coordinates" element of the path, one "lon,lat,alt " per record row from First on; returns
// the last record row. A long flight makes it megabytes long, so it goes to the writer in blocks
// instead of being collected first, and the rows are found in the same pass.
int32_t WritePathCoordinates(TKsspXMLWriter& Writer, const TKSheet& Sheet, int32_t First) {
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
  int32_t row = First;
  for (; IsRecordRow(Sheet, row); ++row) {
    AppendCoordinates(block, Sheet, row);
    block += ' ';
    if (block.size() >= kBlock) flush();
  }
  flush();
  Writer.EndElement();
  return row - 1;
}

void WriteDocument(TKsspXMLWriter& Writer, const TKSheet& Sheet) {
  TKAttributes& attributes = Writer.Attributes();
  attributes.Add("version", "1.0");
  attributes.Add("encoding", "UTF-8");
  Writer.WritePI("xml", false, true);
  attributes.Clear();
  attributes.Add("xmlns", kKmlNamespace);
  Writer.StartElement("kml", true, true, true);
  attributes.Clear();

  Writer.StartElement("Document", true, true, true);
  Writer.WriteElement("name", "Flight path");
  Writer.StartElement("description", true, true, true);
  Writer.WriteCDataSection("Start point, flight path and stop point.", false, true);
  Writer.EndElement();

  const int32_t first = kReportFirstRecordRow;

  std::string start = "Start time: " + CellText(Sheet, kReportTimeColumn, first) + "<br>";
  const std::string& date = CellText(Sheet, kReportValueColumn, kReportDateRow);
  if (!date.empty()) start += "Date: " + date + "<br>";
  WritePlacemarkPoint(Writer, "Start point", start, Coordinates(Sheet, first));

  Writer.StartElement("Placemark", true, true, true);
  Writer.WriteElement("name", "Flight path");
  Writer.StartElement("LineString", true, true, true);
  Writer.WriteElement("extrude", "0");
  Writer.WriteElement("tessellate", "0");
  Writer.WriteElement("altitudeMode", "absolute");
  const int32_t last = WritePathCoordinates(Writer, Sheet, first);
  Writer.EndElement();
  Writer.EndElement();

  WritePlacemarkPoint(Writer, "Stop point", "Stop time: " + CellText(Sheet, kReportTimeColumn, last), Coordinates(Sheet, last));

  Writer.EndElement();  // Document
  Writer.EndElement();  // kml
  Writer.Close();
}

}  // namespace

bool ExportFlightPathKml(const std::string& FileName, TTABULON& Workbook, TMessageLog* Log) {
  try {
    // A path needs at least one record; without one the start and stop points would be read
    // from the title row.
    const TKSheet* sheet = Workbook.Sheets()->Sheet(0);
    if (!sheet || !IsRecordRow(*sheet, kReportFirstRecordRow)) {
      LogLine(Log, "Error (kml): the report holds no flight records");
      return false;
    }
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
    WriteDocument(writer, *sheet);
    file->Commit();
    return true;
  } catch (const std::exception& e) {
    LogLine(Log, std::string("Error (kml): ") + e.what());
    return false;
  }
}
