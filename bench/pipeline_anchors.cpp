/*
 * Produces and checks the outputs of a flight-report pipeline in several ways. libxml2's text
 * writer builds an XML spreadsheet workbook and a GPX track, std::to_chars builds the same
 * workbook as hand-assembled text, libxlsxwriter builds an xlsx workbook, and an external soffice
 * process converts a CSV. CompareXmlContent reads two XML files as flat event streams, so output
 * from different writers can be checked for equal content whatever their indentation or
 * empty-element form. ReadZipEntries loads archive members into memory, and the three Deflate
 * functions measure compressed size with zlib, igzip and libdeflate while discarding the
 * compressed bytes. The plain writer writes as fixed text the styles, columns and page setup that
 * the libxml2 writer reads from the workbook.
 */
#include "bench/pipeline_anchors.h"

#include <isa-l/igzip_lib.h>
#include <libdeflate.h>
#include <libxml/xmlreader.h>
#include <libxml/xmlwriter.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xlsxwriter.h>
#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <vector>

#include "base/numtext.h"
#include "base/version.h"
#include "bench/pipeline_fixture.h"
#include "export/eventtext.h"
#include "export/flight.h"
#include "export/flightevents.h"
#include "export/flightposition.h"
#include "export/flighttime.h"
#include "export/flyreport.h"
#include "flightlog/flydisplay.h"
#include "tabulon/save/savehelpers.h"
#include "tabulon/tabulon.h"

extern char** environ;

namespace {

// ---------------------------------------------------------------------------------------------
// libxml2 xmlTextWriter

const xmlChar* X(const char* Text) { return reinterpret_cast<const xmlChar*>(Text); }

// Owns one libxml2 text writer opened on a file path and turns every negative libxml2 result into
// std::runtime_error, so a chain of Start/Attr/End calls stops at the first failure. Indentation
// is on, with one space per level. Elements must be closed in the reverse order they were opened.
// End lets libxml2 write an element with no content in self-closing form, while FullEnd always
// writes a separate closing tag.
class TLibxml2Writer {
 public:
  explicit TLibxml2Writer(const std::string& Path) : FW(xmlNewTextWriterFilename(Path.c_str(), 0)) {
    if (!FW) throw std::runtime_error("xmlNewTextWriterFilename failed for " + Path);
    xmlTextWriterSetIndent(FW, 1);
    xmlTextWriterSetIndentString(FW, X(" "));
  }
  ~TLibxml2Writer() { xmlFreeTextWriter(FW); }
  // Copying is deleted because two copies would free the same writer handle.
  TLibxml2Writer(const TLibxml2Writer&) = delete;
  TLibxml2Writer& operator=(const TLibxml2Writer&) = delete;

  void Start(const char* Name) { Check(xmlTextWriterStartElement(FW, X(Name))); }
  void Attr(const char* Name, const char* Value) { Check(xmlTextWriterWriteAttribute(FW, X(Name), X(Value))); }
  void Attr(const char* Name, const std::string& Value) { Attr(Name, Value.c_str()); }
  void Text(const std::string& Value) { Check(xmlTextWriterWriteString(FW, X(Value.c_str()))); }
  void End() { Check(xmlTextWriterEndElement(FW)); }
  void FullEnd() { Check(xmlTextWriterFullEndElement(FW)); }
  void Element(const char* Name, const char* Value) { Check(xmlTextWriterWriteElement(FW, X(Name), X(Value))); }
  void Element(const char* Name, const std::string& Value) { Element(Name, Value.c_str()); }
  // Writes Name with the given attributes and no content, so End produces the self-closing form,
  // e.g. <Border ss:Position="Left" .../>.
  void Empty(const char* Name, std::initializer_list<std::pair<const char*, const char*>> Attributes) {
    Start(Name);
    for (const auto& [name, value] : Attributes) Attr(name, value);
    End();
  }
  // Exposes the handle for document-level calls (start and end of document, processing
  // instructions) that the wrapper has no method for; pass their results through Check.
  xmlTextWriterPtr Raw() { return FW; }
  void Check(int Result) {
    if (Result < 0) throw std::runtime_error("xmlTextWriter failed");
  }

 private:
  xmlTextWriterPtr FW;
};

// Writes the Styles block: a Default style with the plain Arial font, then styles s20 to s24 from
// the table below. Each has optional alignment, optional thin borders on four sides, and a bold or
// plain font. The ids line up with StyleId, which maps cell style 0 to s20.
void WriteLibxml2Styles(TLibxml2Writer& W) {
  auto font = [&](bool Bold) {
    W.Start("Font");
    W.Attr("ss:FontName", "Arial");
    W.Attr("x:CharSet", "1");
    if (Bold) W.Attr("ss:Bold", "1");
    W.End();
  };
  auto borders = [&] {
    W.Start("Borders");
    for (const char* side : {"Left", "Top", "Right", "Bottom"})
      W.Empty("Border", {{"ss:Position", side}, {"ss:LineStyle", "Continuous"}, {"ss:Weight", "1"}});
    W.End();
  };
  // Each row gives the id, the horizontal and vertical alignment (nullptr leaves that attribute
  // out), whether to add borders and whether the font is bold.
  struct TStyleRow {
    const char* Id;
    const char* Horizontal;
    const char* Vertical;
    bool Borders;
    bool Bold;
  };
  const TStyleRow styles[] = {{"s20", "Left", "Center", false, true},
                              {"s21", nullptr, nullptr, true, false},
                              {"s22", "Center", nullptr, true, true},
                              {"s23", "Right", "Center", false, false},
                              {"s24", "Left", nullptr, true, true}};
  W.Start("Styles");
  W.Start("Style");
  W.Attr("ss:ID", "Default");
  W.Attr("ss:Name", "Normal");
  font(false);
  W.End();
  for (const TStyleRow& style : styles) {
    W.Start("Style");
    W.Attr("ss:ID", style.Id);
    // Alignment is written only when at least one side is set, so s21 gets no Alignment element.
    if (style.Horizontal || style.Vertical) {
      W.Start("Alignment");
      if (style.Horizontal) W.Attr("ss:Horizontal", style.Horizontal);
      if (style.Vertical) W.Attr("ss:Vertical", style.Vertical);
      W.End();
    }
    if (style.Borders) borders();
    font(style.Bold);
    W.End();
  }
  W.End();
}

std::string NumberText(int64_t Value) { return IntText(Value); }

// Maps a cell style index to its id by an offset of 20, e.g. style 3 gives "s23". The only caller
// passes styles of 0 or more, since -1 marks an unstyled cell.
std::string StyleId(int32_t Style) {
  std::string id = "s";
  AppendInt(id, int64_t{Style} + 20);
  return id;
}

// Column widths and margins as the document states them: hundredths of a point, general form.
std::string SizeText(double Points) { return FormatGeneral(std::nearbyint(Points * 100) / 100); }

// Writes the Table element of one sheet. Columns at the default width get no Column element, and
// the next written column then carries ss:Index so later positions stay right. Cells are skipped
// the same way: merge-covered cells other than the top-left one, and empty unstyled cells before
// the last column. The next written cell then carries its 1-based ss:Index.
void WriteLibxml2Table(TLibxml2Writer& W, const TKSheet& Sheet) {
  W.Start("Table");
  W.Attr("ss:ExpandedColumnCount", NumberText(Sheet.ColCount()));
  W.Attr("ss:ExpandedRowCount", NumberText(Sheet.RowCount()));
  W.Attr("x:FullRows", "1");
  W.Attr("x:FullColumns", "1");
  // Widths are compared after rounding to hundredths, the precision SizeText writes, so a width
  // that prints like the default counts as the default.
  const double defaultWidth = std::nearbyint(Sheet.DefaultColWidth() * 100);
  bool needIndex = false;
  for (int32_t c = 0; c < Sheet.ColCount(); ++c) {
    const double size = Sheet.Columns(c)->Size();
    // If columns 2 and 3 are at the default width, column 4 is written with ss:Index="5", and
    // column 5 follows without an index.
    if (std::nearbyint(size * 100) == defaultWidth) {
      needIndex = true;
      continue;
    }
    W.Start("Column");
    if (needIndex) W.Attr("ss:Index", NumberText(int64_t{c} + 1));
    W.Attr("ss:Width", SizeText(size));
    W.End();
    needIndex = false;
  }

  // Merged areas by their rows; the report has a handful.
  std::map<int32_t, std::vector<TKCellRect>> merges;
  const TKMergeCells& areas = *Sheet.MergeCells();
  // Each area is listed under every row it spans, so an area from row 0 to row 1 appears in
  // merges[0] and in merges[1]; rows without merges skip the inner search.
  for (int32_t i = 0; i < areas.Count(); ++i) {
    const TKCellRect area = areas.Areas(i);
    for (int32_t r = area.Top; r <= area.Bottom; ++r) merges[r].push_back(area);
  }

  const int32_t lastColumn = Sheet.ColCount() - 1;
  for (int32_t r = 0; r < Sheet.RowCount(); ++r) {
    const auto rowMerges = merges.find(r);
    bool rowOpen = false;
    needIndex = false;
    for (int32_t c = 0; c <= lastColumn; ++c) {
      const TKCell& cell = *Sheet.Cell(c, r);
      const TKCellRect* corner = nullptr;
      bool inside = false;
      if (rowMerges != merges.end()) {
        // A cell can be inside an area and also be its top-left corner; only the corner is
        // written, and it carries the span.
        for (const TKCellRect& area : rowMerges->second) {
          if (c < area.Left || c > area.Right) continue;
          inside = true;
          if (c == area.Left && r == area.Top) corner = &area;
        }
      }
      // Covered cells are dropped and force an index on the next written cell, since the corner's
      // span already implies their positions.
      if (inside && !corner) {
        needIndex = true;
        continue;
      }
      const bool hasFormula = !cell.Formula().empty();
      const bool hasData = hasFormula || !cell.Data().empty();
      const bool styled = cell.CellStyle() >= 0;
      // The last column is always written, even when empty, so a row whose last cell is not
      // covered by a merge always produces a Row. Empty cells elsewhere are written only when they
      // are styled or a merge corner.
      if (!hasData && c != lastColumn && !styled && !corner) {
        needIndex = true;
        continue;
      }
      // Row elements open only when the first cell is written and always carry ss:Index, so rows
      // that are skipped entirely need no bookkeeping.
      if (!rowOpen) {
        W.Start("Row");
        W.Attr("ss:Index", NumberText(int64_t{r} + 1));
        rowOpen = true;
      }
      W.Start("Cell");
      if (needIndex) W.Attr("ss:Index", NumberText(int64_t{c} + 1));
      needIndex = false;
      // MergeAcross and MergeDown count the extra cells, not the total: an area from column 1 to
      // column 12 gives ss:MergeAcross="11".
      if (corner && corner->Right > corner->Left) W.Attr("ss:MergeAcross", NumberText(corner->Right - corner->Left));
      if (corner && corner->Bottom > corner->Top) W.Attr("ss:MergeDown", NumberText(corner->Bottom - corner->Top));
      if (hasFormula) W.Attr("ss:Formula", cell.Formula());
      if (styled) W.Attr("ss:StyleID", StyleId(cell.CellStyle()));
      // A data cell closes with FullEnd, so its Cell gets an explicit closing tag after the nested
      // ss:Data. An empty last-column cell also gets an open and close tag pair, while other empty
      // cells come out self-closing.
      if (hasData) {
        W.Start("ss:Data");
        W.Attr("ss:Type", CellTypeToText(cell.CellType()));
        W.Text(cell.Data());
        W.End();
        W.FullEnd();
      } else if (c == lastColumn) {
        W.FullEnd();
      } else {
        W.End();
      }
    }
    if (rowOpen) W.End();
  }
  W.End();
}

void WriteLibxml2WorksheetOptions(TLibxml2Writer& W, const TKSheet& Sheet) {
  const TKSheetOptions& options = *Sheet.SheetOptions();
  W.Start("WorksheetOptions");
  W.Attr("xmlns", "urn:schemas-microsoft-com:office:excel");
  W.Start("PageSetup");
  W.Empty("Layout", {{"x:Orientation", options.PortraitOrientation() ? "Portrait" : "Landscape"}});
  W.Start("PageMargins");
  W.Attr("x:Bottom", FormatGeneral(options.MarginBottom() / 25.4));
  W.Attr("x:Left", FormatGeneral(options.MarginLeft() / 25.4));
  W.Attr("x:Right", FormatGeneral(options.MarginRight() / 25.4));
  W.Attr("x:Top", FormatGeneral(options.MarginTop() / 25.4));
  W.End();
  W.End();
  W.Start("Print");
  W.Empty("ValidPrinterInfo", {});
  W.Element("PaperSizeIndex", NumberText(options.PaperSize()));
  W.Element("HorizontalResolution", "600");
  W.Element("VerticalResolution", "600");
  W.End();
  W.End();
}

}  // namespace

// Writes the first sheet of Workbook to Path as an XML spreadsheet workbook. The order is:
// declaration, mso-application processing instruction, namespaces, document properties, window
// settings, styles, then one Worksheet holding the table and its options. Any libxml2 failure
// throws, and the writer's destructor still releases the handle.
void WriteExcelXmlWithLibxml2(const TTABULON& Workbook, const std::string& Path) {
  TLibxml2Writer W(Path);
  W.Check(xmlTextWriterStartDocument(W.Raw(), "1.0", "UTF-8", nullptr));
  W.Check(xmlTextWriterWritePI(W.Raw(), X("mso-application"), X("progid=\"Excel.Sheet\"")));
  W.Start("Workbook");
  W.Attr("xmlns", "urn:schemas-microsoft-com:office:spreadsheet");
  W.Attr("xmlns:o", "urn:schemas-microsoft-com:office:office");
  W.Attr("xmlns:x", "urn:schemas-microsoft-com:office:excel");
  W.Attr("xmlns:ss", "urn:schemas-microsoft-com:office:spreadsheet");
  W.Attr("xmlns:html", "http://www.w3.org/TR/REC-html40");

  const TTABULDocumentProperties& properties = *Workbook.DocumentProperties();
  W.Start("DocumentProperties");
  W.Attr("xmlns", "urn:schemas-microsoft-com:office:office");
  W.Element("Author", properties.Author());
  W.Element("LastAuthor", properties.LastAuthor());
  // Created gets a literal Z suffix appended to DateTimeToXmlText's text.
  W.Element("Created", DateTimeToXmlText(properties.Created()) + "Z");
  W.Element("Company", properties.Company());
  W.Element("Version", properties.Version());
  W.End();
  W.Start("ExcelWorkbook");
  W.Attr("xmlns", "urn:schemas-microsoft-com:office:excel");
  W.Element("WindowHeight", NumberText(properties.WindowHeight()));
  W.Element("WindowWidth", NumberText(properties.WindowWidth()));
  W.Element("WindowTopX", NumberText(properties.WindowTopX()));
  W.Element("WindowTopY", NumberText(properties.WindowTopY()));
  W.Element("ProtectStructure", "False");
  W.Element("ProtectWindows", "False");
  W.End();
  WriteLibxml2Styles(W);

  // Only the first sheet is written. An empty title falls back to "list", the name the plain and
  // libxlsxwriter writers always use.
  const TKSheet& sheet = *Workbook.Sheets()->Sheet(0);
  W.Start("Worksheet");
  W.Attr("ss:Name", sheet.Title().empty() ? "list" : sheet.Title().c_str());
  WriteLibxml2Table(W, sheet);
  WriteLibxml2WorksheetOptions(W, sheet);
  W.End();
  W.End();
  W.Check(xmlTextWriterEndDocument(W.Raw()));
}

// ---------------------------------------------------------------------------------------------
// libxml2 xmlTextWriter: the GPX track

namespace {

// Raw / 10^Decimals exactly in plain decimal notation, as a C string in Out (16 bytes).
const char* PlainDecimal(char* Out, int32_t Raw, int Decimals) {
  // unit is 10^Decimals. The magnitude is taken in 64 bits, so negating INT32_MIN cannot overflow.
  int64_t unit = 1;
  for (int i = 0; i < Decimals; ++i) unit *= 10;
  // With Decimals 6 the longest int32 result is "-2147.483648", and with Decimals 1 it is
  // "-214748364.8"; both take 13 bytes with the terminator, inside the 16 the callers give.
  const int64_t magnitude = Raw < 0 ? -int64_t{Raw} : int64_t{Raw};
  char* end = Out;
  if (Raw < 0) *end++ = '-';
  end = std::to_chars(end, Out + 16, magnitude / unit).ptr;
  int64_t fraction = magnitude % unit;
  // Trailing zeros of the fraction are dropped, and no point is written when the fraction is zero.
  // Raw 1234500 with Decimals 6 gives "1" and a fraction of 234500, trimmed to 2345 over four
  // digits, so "1.2345". Raw -5 with Decimals 1 gives "-0.5", and Raw 3000000 with Decimals 6
  // gives "3".
  if (fraction != 0) {
    int digits = Decimals;
    while (fraction % 10 == 0) {
      fraction /= 10;
      --digits;
    }
    *end++ = '.';
    // Digits are filled from the right, so leading zeros of the fraction survive: Raw 5 with
    // Decimals 3 writes "005" after the point, giving "0.005".
    for (int i = digits - 1; i >= 0; --i) {
      end[i] = static_cast<char>('0' + fraction % 10);
      fraction /= 10;
    }
    end += digits;
  }
  *end = '\0';
  return Out;
}

// The UTC text of a time in milliseconds as a C string in Out (kUtcMillisecondsTextLength + 1 bytes).
const char* UtcText(char* Out, int64_t Utc) {
  *PutUtcMillisecondsText(Out, Utc) = '\0';
  return Out;
}

}  // namespace

// Writes Log as a GPX 1.1 document. The metadata is named after the log's file name, each flight
// event that has a position becomes one wpt, and one trk holds the positioned records, split into
// segments at records without a position.
void WriteGpxWithLibxml2(const TFlight& Log, const std::string& LogName, const std::string& Path) {
  // The name is the part after the last '/', e.g. "logs/a.R" yields "a.R", before
  // DisplayableFileName is applied. The track name then drops a trailing ".r" or ".R" only when at
  // least one character precedes it, so "a.R" becomes "a" but ".R" stays.
  const size_t slash = LogName.rfind('/');
  const std::string fileName = DisplayableFileName(slash == std::string::npos ? LogName : LogName.substr(slash + 1));
  std::string trackName = fileName;
  const size_t length = trackName.size();
  if (length > 2 && trackName[length - 2] == '.' && (trackName.back() == 'r' || trackName.back() == 'R'))
    trackName.resize(length - 2);
  const std::span<const TFlyOSDRecord> records = Log.Records;

  // The metadata time is the first track point's, which comes later in the document; so do the
  // waypoints' times: one walk over the records finds them all.
  std::vector<TFlightEvent> waypoints = FindFlightEvents(Log.Records);
  // Events without a position cannot be placed, so they are dropped before times are matched.
  // waypoints[w].Record indexes records below.
  std::erase_if(waypoints, [](const TFlightEvent& Event) { return !Event.Position; });
  bool hasTrack = false;
  std::optional<int64_t> firstTime;
  std::vector<std::optional<int64_t>> waypointTimes;
  {
    TRecordUtcTimes times(Log.Header, Log.Version, records);
    // TRecordUtcTimes yields one time per call, in record order, so Next runs once per record even
    // when that record is not needed. The walk stops once the first positioned record is found and
    // every waypoint has its time. Waypoints are matched in list order, each record index being
    // compared only with the next unmatched waypoint, so the list must be sorted by Record.
    // Several waypoints on one record all take that record's time.
    for (size_t i = 0; i < records.size() && (!hasTrack || waypointTimes.size() < waypoints.size()); ++i) {
      const std::optional<int64_t> utc = times.Next();
      if (!hasTrack && HasPosition(Log.Records[i])) {
        hasTrack = true;
        firstTime = utc;
      }
      while (waypointTimes.size() < waypoints.size() && waypoints[waypointTimes.size()].Record == static_cast<int64_t>(i))
        waypointTimes.push_back(utc);
    }
  }

  // PlainDecimal and UtcText write into these buffers and return them, and each result is passed
  // to a writer call before its buffer is written again.
  char lat[16], lon[16], ele[16], time[kUtcMillisecondsTextLength + 1];
  TLibxml2Writer W(Path);
  W.Check(xmlTextWriterStartDocument(W.Raw(), "1.0", "UTF-8", nullptr));
  W.Start("gpx");
  W.Attr("version", "1.1");
  W.Attr("creator", std::string("Ventorel ") + kVentorelVersion);
  W.Attr("xmlns", "http://www.topografix.com/GPX/1/1");
  W.Attr("xmlns:xsi", "http://www.w3.org/2001/XMLSchema-instance");
  W.Attr("xsi:schemaLocation", "http://www.topografix.com/GPX/1/1 http://www.topografix.com/GPX/1/1/gpx.xsd");
  W.Start("metadata");
  W.Element("name", fileName);
  // The metadata time is left out when no record has a position or when the first positioned
  // record has no UTC time.
  if (hasTrack && firstTime) W.Element("time", UtcText(time, *firstTime));
  W.End();
  for (size_t w = 0; w < waypoints.size(); ++w) {
    const TFlyOSDRecord& record = records[static_cast<size_t>(waypoints[w].Record)];
    W.Start("wpt");
    // Latitude and longitude are integers in millionths of a degree and altitude in tenths, e.g. a
    // Latitude of 48123456 writes "48.123456".
    W.Attr("lat", PlainDecimal(lat, record.Latitude, 6));
    W.Attr("lon", PlainDecimal(lon, record.Longitude, 6));
    W.Element("ele", PlainDecimal(ele, record.MSL_Altitude, 1));
    if (waypointTimes[w]) W.Element("time", UtcText(time, *waypointTimes[w]));
    W.Element("name", EventSentence(waypoints[w]));
    W.Element("type", std::string(EventKindKey(waypoints[w].Kind)));
    W.End();
  }
  if (hasTrack) {
    W.Start("trk");
    W.Element("name", trackName);
    // A fresh TRecordUtcTimes restarts the time sequence at the first record, because the one used
    // above has already been advanced.
    TRecordUtcTimes times(Log.Header, Log.Version, records);
    bool segmentOpen = false;
    for (const TFlyOSDRecord& record : records) {
      const std::optional<int64_t> utc = times.Next();
      // A record without a position closes the open segment, so positioned, positioned,
      // unpositioned, positioned gives two trkseg elements holding two points and one point.
      if (!HasPosition(record)) {
        if (segmentOpen) W.End();
        segmentOpen = false;
        continue;
      }
      if (!segmentOpen) W.Start("trkseg");
      segmentOpen = true;
      W.Start("trkpt");
      W.Attr("lat", PlainDecimal(lat, record.Latitude, 6));
      W.Attr("lon", PlainDecimal(lon, record.Longitude, 6));
      W.Element("ele", PlainDecimal(ele, record.MSL_Altitude, 1));
      if (utc) W.Element("time", UtcText(time, *utc));
      W.End();
    }
    if (segmentOpen) W.End();
    W.End();
  }
  W.End();
  W.Check(xmlTextWriterEndDocument(W.Raw()));
}

// ---------------------------------------------------------------------------------------------
// XML content comparison

namespace {

// The document as a list of events: "<name a=v ...", ">" (end), "?name value", "'text".
class TXmlEvents {
 public:
  // Throws when the reader cannot be created. XML_PARSE_HUGE lifts libxml2's default limits on
  // very large or deep documents.
  explicit TXmlEvents(const std::string& Path) : FReader(xmlReaderForFile(Path.c_str(), nullptr, XML_PARSE_HUGE)) {
    if (!FReader) throw std::runtime_error("cannot read " + Path);
  }
  ~TXmlEvents() { xmlFreeTextReader(FReader); }
  TXmlEvents(const TXmlEvents&) = delete;
  TXmlEvents& operator=(const TXmlEvents&) = delete;

  // The next event, or "" at the end.
  std::string Next() {
    // The reader reports an empty element as one node with no end node, so Next returns its start
    // event now and a ">" on the following call. As a result <a/> and <a></a> give the same
    // events.
    if (FPendingEnd) {
      FPendingEnd = false;
      return ">";
    }
    while (xmlTextReaderRead(FReader) == 1) {
      const int type = xmlTextReaderNodeType(FReader);
      const std::string name = Str(xmlTextReaderConstName(FReader));
      switch (type) {
        case XML_READER_TYPE_ELEMENT: {
          std::string event = "<";
          event += name;
          const bool empty = xmlTextReaderIsEmptyElement(FReader) == 1;
          // Attributes are appended in document order, so the same attributes in a different order
          // compare as different.
          while (xmlTextReaderMoveToNextAttribute(FReader) == 1) {
            event += ' ';
            event += Str(xmlTextReaderConstName(FReader));
            event += '=';
            event += Str(xmlTextReaderConstValue(FReader));
          }
          xmlTextReaderMoveToElement(FReader);
          FPendingEnd = empty;
          return event;
        }
        case XML_READER_TYPE_END_ELEMENT:
          return ">";
        case XML_READER_TYPE_PROCESSING_INSTRUCTION:
        {
          std::string event = "?";
          event += name;
          event += ' ';
          event += Str(xmlTextReaderConstValue(FReader));
          return event;
        }
        case XML_READER_TYPE_TEXT:
        case XML_READER_TYPE_CDATA: {
          const std::string text = Str(xmlTextReaderConstValue(FReader));
          // Whitespace-only text is skipped, so differences in indentation and line ends do not
          // count. Other text is compared whole, and text and CDATA give the same event.
          if (text.find_first_not_of(" \t\r\n") == std::string::npos) continue;
          std::string event = "'";
          event += text;
          return event;
        }
        // Comments, whitespace nodes and other node kinds produce no event.
        default:
          continue;
      }
    }
    return "";
  }

 private:
  // libxml2 gives null for a missing name or value, which reads here as an empty string.
  static std::string Str(const xmlChar* Text) { return Text ? reinterpret_cast<const char*>(Text) : ""; }
  xmlTextReaderPtr FReader;
  bool FPendingEnd = false;
};

}  // namespace

// Walks both files in lockstep and returns "" when their event lists match, or a message for the
// first difference, e.g. "event 12: [<Cell ss:Index=15] vs [>]". A file that ends early shows as
// an empty bracket. Throws if either reader cannot be created.
std::string CompareXmlContent(const std::string& PathA, const std::string& PathB) {
  TXmlEvents a(PathA);
  TXmlEvents b(PathB);
  for (int64_t index = 0;; ++index) {
    const std::string ea = a.Next();
    const std::string eb = b.Next();
    if (ea != eb) return "event " + std::to_string(index) + ": [" + ea + "] vs [" + eb + "]";
    if (ea.empty()) return "";
  }
}

// ---------------------------------------------------------------------------------------------
// Plain formatting with std::to_chars

namespace {

// Buffered writer over a caller's buffer. Text is appended without bounds checks, and Reserve
// flushes to the callback when fewer than Count bytes remain, so callers reserve before each
// bounded chunk. FFlush refers to the caller's function, which must outlive the writer. Total
// counts the bytes already flushed plus those still pending.
class TPlainOut {
 public:
  TPlainOut(char* Buffer, size_t Capacity, const std::function<void(std::string_view)>& Flush)
      : FBegin(Buffer), FPos(Buffer), FEnd(Buffer + Capacity), FFlush(Flush) {}

  // Makes room for Count bytes (a row at most); the rest of the calls do not check.
  void Reserve(size_t Count) {
    // A flush empties the whole buffer, so Count must not exceed the capacity. With 3000 bytes
    // free, Reserve(4096) flushes and Reserve(2048) does nothing.
    if (static_cast<size_t>(FEnd - FPos) < Count) Flush();
  }
  // Passes the pending bytes, possibly none, to the callback and starts again at the buffer head.
  void Flush() {
    FFlush(std::string_view(FBegin, static_cast<size_t>(FPos - FBegin)));
    FTotal += FPos - FBegin;
    FPos = FBegin;
  }
  void Put(std::string_view Text) {
    std::memcpy(FPos, Text.data(), Text.size());
    FPos += Text.size();
  }
  // to_chars stops at FEnd, but the room comes from Reserve. The 15 significant digits in
  // PutGeneral print 0.1 as "0.1" without the binary tail.
  void PutInt(int64_t Value) { FPos = std::to_chars(FPos, FEnd, Value).ptr; }
  void PutGeneral(double Value) { FPos = std::to_chars(FPos, FEnd, Value, std::chars_format::general, 15).ptr; }
  // Writes the last two decimal digits, zero-padded: 7 gives "07" and 123 gives "23".
  void PutTwoDigits(unsigned Value) {
    FPos[0] = static_cast<char>('0' + Value / 10 % 10);
    FPos[1] = static_cast<char>('0' + Value % 10);
    FPos += 2;
  }
  int64_t Total() const { return FTotal + (FPos - FBegin); }

 private:
  char* FBegin;
  char* FPos;
  char* FEnd;
  const std::function<void(std::string_view)>& FFlush;
  int64_t FTotal = 0;
};

// These are fixed fragments of the workbook text, with every line ending in CRLF. kPlainHead1
// stops inside Created, where the caller's time text goes, and kPlainHead2 resumes after it.
constexpr std::string_view kPlainHead1 =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
    "<?mso-application progid=\"Excel.Sheet\"?>\r\n"
    "<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\" xmlns:o=\"urn:schemas-microsoft-com:office:office\" "
    "xmlns:x=\"urn:schemas-microsoft-com:office:excel\" xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\" "
    "xmlns:html=\"http://www.w3.org/TR/REC-html40\">\r\n"
    " <DocumentProperties xmlns=\"urn:schemas-microsoft-com:office:office\">\r\n"
    "  <Author>none</Author>\r\n"
    "  <LastAuthor>none</LastAuthor>\r\n"
    "  <Created>";
// Reused by each bordered style: s21, s22 and s24.
constexpr std::string_view kBorders =
    "   <Borders>\r\n"
    "    <Border ss:Position=\"Left\" ss:LineStyle=\"Continuous\" ss:Weight=\"1\"/>\r\n"
    "    <Border ss:Position=\"Top\" ss:LineStyle=\"Continuous\" ss:Weight=\"1\"/>\r\n"
    "    <Border ss:Position=\"Right\" ss:LineStyle=\"Continuous\" ss:Weight=\"1\"/>\r\n"
    "    <Border ss:Position=\"Bottom\" ss:LineStyle=\"Continuous\" ss:Weight=\"1\"/>\r\n"
    "   </Borders>\r\n";
constexpr std::string_view kFont = "   <Font ss:FontName=\"Arial\" x:CharSet=\"1\"/>\r\n";
constexpr std::string_view kBoldFont = "   <Font ss:FontName=\"Arial\" x:CharSet=\"1\" ss:Bold=\"1\"/>\r\n";
constexpr std::string_view kPlainHead2 =
    "</Created>\r\n"
    "  <Company>none</Company>\r\n"
    "  <Version>11.9999</Version>\r\n"
    " </DocumentProperties>\r\n"
    " <ExcelWorkbook xmlns=\"urn:schemas-microsoft-com:office:excel\">\r\n"
    "  <WindowHeight>20000</WindowHeight>\r\n"
    "  <WindowWidth>20000</WindowWidth>\r\n"
    "  <WindowTopX>150</WindowTopX>\r\n"
    "  <WindowTopY>150</WindowTopY>\r\n"
    "  <ProtectStructure>False</ProtectStructure>\r\n"
    "  <ProtectWindows>False</ProtectWindows>\r\n"
    " </ExcelWorkbook>\r\n"
    " <Styles>\r\n"
    "  <Style ss:ID=\"Default\" ss:Name=\"Normal\">\r\n";
// Starts with the quote that closes the ExpandedRowCount value written by the caller. It holds ten
// widths, for 1-based columns 1, 2 and 5 to 12, the same columns the libxlsxwriter writer sizes.
// The third Column carries ss:Index="5" because columns 3 and 4 are not written.
constexpr std::string_view kPlainColumns =
    "\" x:FullRows=\"1\" x:FullColumns=\"1\">\r\n"
    "   <Column ss:Width=\"56.69\"/>\r\n"
    "   <Column ss:Width=\"56.69\"/>\r\n"
    "   <Column ss:Index=\"5\" ss:Width=\"70.86\"/>\r\n"
    "   <Column ss:Width=\"42.52\"/>\r\n"
    "   <Column ss:Width=\"42.52\"/>\r\n"
    "   <Column ss:Width=\"65.19\"/>\r\n"
    "   <Column ss:Width=\"65.19\"/>\r\n"
    "   <Column ss:Width=\"56.69\"/>\r\n"
    "   <Column ss:Width=\"65.19\"/>\r\n"
    "   <Column ss:Width=\"56.69\"/>\r\n";
// Closes the table, then writes landscape orientation, 10 mm margins in inches and the print
// settings as fixed text.
constexpr std::string_view kPlainTail =
    "  </Table>\r\n"
    "  <WorksheetOptions xmlns=\"urn:schemas-microsoft-com:office:excel\">\r\n"
    "   <PageSetup>\r\n"
    "    <Layout x:Orientation=\"Landscape\"/>\r\n"
    "    <PageMargins x:Bottom=\"0.393700787401575\" x:Left=\"0.393700787401575\" x:Right=\"0.393700787401575\" "
    "x:Top=\"0.393700787401575\"/>\r\n"
    "   </PageSetup>\r\n"
    "   <Print>\r\n"
    "    <ValidPrinterInfo/>\r\n"
    "    <PaperSizeIndex>9</PaperSizeIndex>\r\n"
    "    <HorizontalResolution>600</HorizontalResolution>\r\n"
    "    <VerticalResolution>600</VerticalResolution>\r\n"
    "   </Print>\r\n"
    "  </WorksheetOptions>\r\n"
    " </Worksheet>\r\n"
    "</Workbook>\r\n";
// Every row ends with an empty cell at index 15, the last of the 15 columns declared in
// ExpandedColumnCount, written with an open and close tag.
constexpr std::string_view kRowEnd =
    "    <Cell ss:Index=\"15\">\r\n"
    "    </Cell>\r\n"
    "   </Row>\r\n";
constexpr std::string_view kDataEnd = "</ss:Data>\r\n    </Cell>\r\n";

// Writes everything up to and including the Column elements: the head, styles s20 to s24 with the
// same alignment, border and font choices as WriteLibxml2Styles, the single Worksheet named
// "list", and the Table start with RowCount as its expanded row count.
void PutHead(TPlainOut& Out, const std::string& CreatedText, int64_t RowCount) {
  Out.Put(kPlainHead1);
  Out.Put(CreatedText);
  Out.Put(kPlainHead2);
  Out.Put(kFont);
  Out.Put("  </Style>\r\n  <Style ss:ID=\"s20\">\r\n   <Alignment ss:Horizontal=\"Left\" ss:Vertical=\"Center\"/>\r\n");
  Out.Put(kBoldFont);
  Out.Put("  </Style>\r\n  <Style ss:ID=\"s21\">\r\n");
  Out.Put(kBorders);
  Out.Put(kFont);
  Out.Put("  </Style>\r\n  <Style ss:ID=\"s22\">\r\n   <Alignment ss:Horizontal=\"Center\"/>\r\n");
  Out.Put(kBorders);
  Out.Put(kBoldFont);
  Out.Put("  </Style>\r\n  <Style ss:ID=\"s23\">\r\n   <Alignment ss:Horizontal=\"Right\" ss:Vertical=\"Center\"/>\r\n");
  Out.Put(kFont);
  Out.Put("  </Style>\r\n  <Style ss:ID=\"s24\">\r\n   <Alignment ss:Horizontal=\"Left\"/>\r\n");
  Out.Put(kBorders);
  Out.Put(kBoldFont);
  Out.Put("  </Style>\r\n </Styles>\r\n <Worksheet ss:Name=\"list\">\r\n");
  Out.Put("  <Table ss:ExpandedColumnCount=\"15\" ss:ExpandedRowCount=\"");
  Out.PutInt(RowCount);
  Out.Put(kPlainColumns);
}

void PutRowStart(TPlainOut& Out, int64_t Row) {
  Out.Put("   <Row ss:Index=\"");
  Out.PutInt(Row + 1);
  Out.Put("\">\r\n");
}

// Attributes is copied as it is between "<Cell " and ">". Text is copied without escaping, so it
// must already be valid XML character data.
void PutStringCell(TPlainOut& Out, std::string_view Attributes, std::string_view Text) {
  Out.Put("    <Cell ");
  Out.Put(Attributes);
  Out.Put(">\r\n     <ss:Data ss:Type=\"String\">");
  Out.Put(Text);
  Out.Put(kDataEnd);
}

// Writes 0-based rows 0 to 9: the file name spanning columns 1 to 12, a row of two styled empty
// cells, six label/value rows from the header, an empty row, then the 13 column titles. All of it
// follows one Reserve(8192) in the caller, since none of these calls checks the room.
void PutHeaderBlock(TPlainOut& Out, const TPipelineFlight& Flight) {
  const TFlyLogHeader& h = Flight.Header;
  PutRowStart(Out, 0);
  PutStringCell(Out, "ss:StyleID=\"s20\"", "File Name:");
  PutStringCell(Out, "ss:MergeAcross=\"11\"", Flight.LogPath);
  Out.Put(kRowEnd);
  PutRowStart(Out, 1);
  Out.Put("    <Cell ss:StyleID=\"s20\"/>\r\n    <Cell ss:StyleID=\"s23\"/>\r\n");
  Out.Put(kRowEnd);
  char text[32];
  auto put = [&](int64_t Row, std::string_view Label, std::string_view Value) {
    PutRowStart(Out, Row);
    PutStringCell(Out, "ss:StyleID=\"s20\"", Label);
    PutStringCell(Out, "ss:StyleID=\"s23\"", Value);
    Out.Put(kRowEnd);
  };
  // number writes into the single text buffer and returns a view of it, so each view is valid only
  // until the next number call; put copies it out before then.
  auto number = [&](int64_t Value) { return std::string_view(text, std::to_chars(text, text + 32, Value).ptr); };
  put(2, "Version:", number(Flight.Version));
  put(3, "iSWVer:", number(h.iSWVer));
  put(4, "iHWVer:", number(h.iHWVer));
  put(5, "Date:", HeaderDateText(h));
  put(6, "Time:", HeaderTimeText(h));
  put(7, "Time Zone:", number(h.TimeZone));
  PutRowStart(Out, 8);
  Out.Put(kRowEnd);
  PutRowStart(Out, 9);
  for (const char* title : {"Time", "State", "Latitude", "longitude", "MSL_Altitude", "Speed", "Azimuth", "Temperature",
                            "RotateSpeed", "SYSBatVol", "SYSBatVideo", "SYSBatCur", "FlyMode"})
    PutStringCell(Out, "ss:StyleID=\"s22\"", title);
  Out.Put(kRowEnd);
}

}  // namespace

// Writes the whole report for Flight through Buffer and Flush, and returns the total bytes
// produced. Rows 0 to 9 are the header and rows 10 to 9+n hold one decoded record each. Three
// statistics rows follow when n > 3, then empty rows up to rowCount. For n = 100: data rows 10 to
// 109, MIN/MAX/AVG at 110 to 112, empty rows 113 to 119, ExpandedRowCount 120.
int64_t FormatReportPlain(const TPipelineFlight& Flight, const std::string& CreatedText, char* Buffer,
                          size_t Capacity, const std::function<void(std::string_view)>& Flush) {
  TPlainOut out(Buffer, Capacity, Flush);
  const int64_t n = Flight.Count;
  // rowCount leaves 20 rows beyond the records: 10 header rows, up to 3 statistics rows, and empty
  // padding.
  const int64_t rowCount = n + 20;
  out.Reserve(8192);
  PutHead(out, CreatedText, rowCount);
  out.Reserve(8192);
  PutHeaderBlock(out, Flight);

  // Running minimum, maximum and sum per column let the statistics rows carry cached values. The
  // sum is a long double to keep rounding low over many rows, and index 0 (the time text) is never
  // updated.
  std::array<double, 13> minimum, maximum;
  std::array<long double, 13> sum{};
  minimum.fill(std::numeric_limits<double>::infinity());
  maximum.fill(-std::numeric_limits<double>::infinity());
  for (int64_t i = 0; i < n; ++i) {
    const TFlyOSDRecord& r = Flight.Decoded[static_cast<size_t>(i)];
    // 4096 bytes covers one data row: 13 cells of under 100 bytes of markup each plus at most
    // about 24 characters per number.
    out.Reserve(4096);
    PutRowStart(out, 10 + i);
    out.Put("    <Cell ss:StyleID=\"s21\">\r\n     <ss:Data ss:Type=\"String\">");
    out.PutTwoDigits(r.Hour);
    out.Put(":");
    out.PutTwoDigits(r.Minute);
    out.Put(":");
    out.PutTwoDigits(r.Second);
    out.Put(kDataEnd);
    // Columns 1 to 12 hold the shown values in the same order as the titles; slot 0 is a
    // placeholder because column 0 is the time text.
    const double values[13] = {0,
                               static_cast<double>(r.State),
                               ShownLatitude(r),
                               ShownLongitude(r),
                               ShownAltitude(r),
                               ShownSpeed(r),
                               ShownAzimuth(r),
                               static_cast<double>(ShownTemperature(r)),
                               static_cast<double>(r.RotateSpeed),
                               ShownBatVol(r),
                               ShownBatVideo(r),
                               ShownBatCur(r),
                               static_cast<double>(r.FlyMode)};
    for (int c = 1; c < 13; ++c) {
      out.Put("    <Cell ss:StyleID=\"s21\">\r\n     <ss:Data ss:Type=\"Number\">");
      out.PutGeneral(values[c]);
      out.Put(kDataEnd);
      minimum[c] = std::min(minimum[c], values[c]);
      maximum[c] = std::max(maximum[c], values[c]);
      sum[c] += values[c];
    }
    out.Put(kRowEnd);
  }

  // Each formula is R1C1-relative. In statistics row 10+n+k, R[-(n+k)] points back to row 10, the
  // first record, and R[-(k+1)] points to row 9+n, the last one. For n = 100 and k = 1 this gives
  // =MAX(R[-101]C:R[-2]C).
  if (n > 3) {
    const char* const labels[3] = {"MIN", "MAX", "AVG"};
    const char* const functions[3] = {"MIN", "MAX", "AVERAGE"};
    for (int k = 0; k < 3; ++k) {
      out.Reserve(8192);
      PutRowStart(out, 10 + n + k);
      PutStringCell(out, "ss:MergeAcross=\"1\" ss:StyleID=\"s24\"", labels[k]);
      // Column 1 gets no statistic because the label cell spans columns 0 and 1, so the first
      // formula cell carries ss:Index="3".
      for (int c = 2; c < 13; ++c) {
        out.Put(c == 2 ? "    <Cell ss:Index=\"3\" ss:Formula=\"=" : "    <Cell ss:Formula=\"=");
        out.Put(functions[k]);
        out.Put("(R[-");
        out.PutInt(n + k);
        out.Put("]C:R[-");
        out.PutInt(k + 1);
        out.Put("]C)\" ss:StyleID=\"s21\">\r\n     <ss:Data ss:Type=\"Number\">");
        // The cached value comes from the running totals, so the file shows results without
        // recalculation.
        const double value = k == 0   ? minimum[c]
                             : k == 1 ? maximum[c]
                                      : static_cast<double>(sum[c] / static_cast<long double>(n));
        out.PutGeneral(value);
        out.Put(kDataEnd);
      }
      out.Put(kRowEnd);
    }
  }
  // Pads with empty Row elements up to rowCount, so the number of Row elements equals
  // ExpandedRowCount whether or not statistics rows were written.
  for (int64_t row = 10 + n + (n > 3 ? 3 : 0); row < rowCount; ++row) {
    out.Reserve(4096);
    PutRowStart(out, row);
    out.Put(kRowEnd);
  }
  out.Reserve(4096);
  out.Put(kPlainTail);
  // The final Flush hands over the rest, so on return every byte has reached the callback and
  // Total equals what the callback received.
  out.Flush();
  return out.Total();
}

// ---------------------------------------------------------------------------------------------
// libxlsxwriter

namespace {

// Turns any libxlsxwriter error code into std::runtime_error carrying the library's message.
void CheckLxw(lxw_error Error) {
  if (Error != LXW_NO_ERROR) throw std::runtime_error(std::string("libxlsxwriter: ") + lxw_strerror(Error));
}

}  // namespace

// Writes the report layout of FormatReportPlain to an xlsx file through libxlsxwriter. In
// constant-memory mode the library streams rows through temporary files in TempDir, and a cell
// written to a row earlier than the current one is ignored. For that reason every write here goes
// in ascending row order.
void WriteReportWithLibxlsxwriter(const TPipelineFlight& Flight, const std::string& Path, bool ConstantMemory,
                                  const std::string& TempDir) {
  // tmp gives options.tmpdir a mutable buffer that stays alive until workbook_close at the end.
  std::string tmp = TempDir;
  lxw_workbook_options options{};
  options.constant_memory = ConstantMemory ? LXW_TRUE : LXW_FALSE;
  options.tmpdir = tmp.data();
  lxw_workbook* book = workbook_new_opt(Path.c_str(), &options);
  if (!book) throw std::runtime_error("workbook_new_opt failed");
  lxw_worksheet* sheet = workbook_add_worksheet(book, "list");

  // The formats mirror styles s20 to s24: label (s20), value (s23), bordered cell (s21), column
  // title (s22) and statistics label (s24). Horizontal and vertical alignment are separate
  // settings, so the second format_set_align call adds to the first.
  lxw_format* label = workbook_add_format(book);
  format_set_bold(label);
  format_set_align(label, LXW_ALIGN_LEFT);
  format_set_align(label, LXW_ALIGN_VERTICAL_CENTER);
  lxw_format* value = workbook_add_format(book);
  format_set_align(value, LXW_ALIGN_RIGHT);
  format_set_align(value, LXW_ALIGN_VERTICAL_CENTER);
  lxw_format* cell = workbook_add_format(book);
  format_set_border(cell, LXW_BORDER_THIN);
  lxw_format* title = workbook_add_format(book);
  format_set_border(title, LXW_BORDER_THIN);
  format_set_bold(title);
  format_set_align(title, LXW_ALIGN_CENTER);
  lxw_format* statLabel = workbook_add_format(book);
  format_set_border(statLabel, LXW_BORDER_THIN);
  format_set_bold(statLabel);
  format_set_align(statLabel, LXW_ALIGN_LEFT);

  worksheet_set_landscape(sheet);
  worksheet_set_margins(sheet, 10 / 25.4, 10 / 25.4, 10 / 25.4, 10 / 25.4);
  // Widths in characters of the default font, from the report's millimetres.
  const std::pair<int, double> widths[] = {{0, 20}, {1, 20}, {4, 25}, {5, 15}, {6, 15},
                                           {7, 23}, {8, 23}, {9, 20}, {10, 23}, {11, 20}};
  // Columns 2, 3 and 12 are not listed and keep the default width.
  for (const auto& [column, mm] : widths)
    CheckLxw(worksheet_set_column(sheet, static_cast<lxw_col_t>(column), static_cast<lxw_col_t>(column), mm / 2.3, nullptr));

  const TFlyLogHeader& h = Flight.Header;
  // Row 0 holds the path merged over columns 1 to 12 with no format, then the label in column 0.
  CheckLxw(worksheet_merge_range(sheet, 0, 1, 0, 12, Flight.LogPath.c_str(), nullptr));
  CheckLxw(worksheet_write_string(sheet, 0, 0, "File Name:", label));
  CheckLxw(worksheet_write_blank(sheet, 1, 0, label));
  CheckLxw(worksheet_write_blank(sheet, 1, 1, value));
  const std::pair<const char*, std::string> headerRows[] = {{"Version:", IntText(Flight.Version)},
                                                            {"iSWVer:", IntText(h.iSWVer)},
                                                            {"iHWVer:", IntText(h.iHWVer)},
                                                            {"Date:", HeaderDateText(h)},
                                                            {"Time:", HeaderTimeText(h)},
                                                            {"Time Zone:", IntText(h.TimeZone)}};
  // Header values go to rows 2 to 7 as in the plain writer; row 8 stays empty and row 9 holds the
  // titles.
  lxw_row_t row = 2;
  for (const auto& [text, shown] : headerRows) {
    CheckLxw(worksheet_write_string(sheet, row, 0, text, label));
    CheckLxw(worksheet_write_string(sheet, row, 1, shown.c_str(), value));
    ++row;
  }
  const char* const titles[13] = {"Time",      "State",       "Latitude",  "longitude", "MSL_Altitude",
                                  "Speed",     "Azimuth",     "Temperature", "RotateSpeed", "SYSBatVol",
                                  "SYSBatVideo", "SYSBatCur", "FlyMode"};
  for (lxw_col_t c = 0; c < 13; ++c) CheckLxw(worksheet_write_string(sheet, 9, c, titles[c], title));

  std::array<double, 13> minimum, maximum;
  std::array<long double, 13> sum{};
  minimum.fill(std::numeric_limits<double>::infinity());
  maximum.fill(-std::numeric_limits<double>::infinity());
  const int64_t n = Flight.Count;
  // time keeps its colons between records; only the six digit positions are rewritten, each field
  // as its last two digits, e.g. 9:05:30 gives "09:05:30".
  char time[9] = "00:00:00";
  for (int64_t i = 0; i < n; ++i) {
    const TFlyOSDRecord& r = Flight.Decoded[static_cast<size_t>(i)];
    const lxw_row_t at = static_cast<lxw_row_t>(10 + i);
    time[0] = static_cast<char>('0' + r.Hour / 10 % 10);
    time[1] = static_cast<char>('0' + r.Hour % 10);
    time[3] = static_cast<char>('0' + r.Minute / 10 % 10);
    time[4] = static_cast<char>('0' + r.Minute % 10);
    time[6] = static_cast<char>('0' + r.Second / 10 % 10);
    time[7] = static_cast<char>('0' + r.Second % 10);
    CheckLxw(worksheet_write_string(sheet, at, 0, time, cell));
    const double values[13] = {0,
                               static_cast<double>(r.State),
                               ShownLatitude(r),
                               ShownLongitude(r),
                               ShownAltitude(r),
                               ShownSpeed(r),
                               ShownAzimuth(r),
                               static_cast<double>(ShownTemperature(r)),
                               static_cast<double>(r.RotateSpeed),
                               ShownBatVol(r),
                               ShownBatVideo(r),
                               ShownBatCur(r),
                               static_cast<double>(r.FlyMode)};
    for (lxw_col_t c = 1; c < 13; ++c) {
      CheckLxw(worksheet_write_number(sheet, at, c, values[c], cell));
      minimum[c] = std::min(minimum[c], values[c]);
      maximum[c] = std::max(maximum[c], values[c]);
      sum[c] += values[c];
    }
  }
  // Formulas use A1 references to 1-based rows 11 to 10+n, the same records as the plain writer's
  // R1C1 range. For n = 100 this gives =MIN(X11:X110), with X standing for the column's letters.
  // The cached result is stored with each formula.
  if (n > 3) {
    const char* const labels[3] = {"MIN", "MAX", "AVG"};
    const char* const functions[3] = {"MIN", "MAX", "AVERAGE"};
    for (int k = 0; k < 3; ++k) {
      const lxw_row_t at = static_cast<lxw_row_t>(10 + n + k);
      CheckLxw(worksheet_merge_range(sheet, at, 0, at, 1, labels[k], statLabel));
      for (lxw_col_t c = 2; c < 13; ++c) {
        const std::string letter = ColumnLetters(c, true);
        const std::string formula =
            std::string("=") + functions[k] + "(" + letter + "11:" + letter + IntText(10 + n) + ")";
        const double result = k == 0 ? minimum[c] : k == 1 ? maximum[c] : static_cast<double>(sum[c] / n);
        CheckLxw(worksheet_write_formula_num(sheet, at, c, formula.c_str(), cell, result));
      }
    }
  }
  CheckLxw(workbook_close(book));
}

// ---------------------------------------------------------------------------------------------
// ZIP entries, zlib, igzip, libdeflate

std::vector<std::pair<std::string, std::string>> ReadZipEntries(const std::string& Path) {
  // Reads every member of the archive at Path into memory and returns name/content pairs in index
  // order. Each member is read by one zip_fread of its stated size. A member that cannot be opened
  // or reads short closes the archive and throws. zip_discard closes the read-only archive without
  // writing anything back.
  int error = 0;
  zip_t* archive = zip_open(Path.c_str(), ZIP_RDONLY, &error);
  if (!archive) throw std::runtime_error("cannot open " + Path);
  std::vector<std::pair<std::string, std::string>> entries;
  const zip_int64_t count = zip_get_num_entries(archive, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    zip_stat_t stat;
    zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &stat);
    std::string data(static_cast<size_t>(stat.size), '\0');
    zip_file_t* file = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0);
    if (!file || zip_fread(file, data.data(), stat.size) != static_cast<zip_int64_t>(stat.size)) {
      if (file) zip_fclose(file);
      zip_close(archive);
      throw std::runtime_error("cannot read an entry of " + Path);
    }
    zip_fclose(file);
    entries.emplace_back(stat.name, std::move(data));
  }
  zip_discard(archive);
  return entries;
}

// Compresses Data as a raw deflate stream (negative window bits, so no zlib header or checksum)
// and returns only the compressed size. Scratch is the output window for every deflate round; each
// round's output is counted and then overwritten. Scratch must not be empty, since its size bounds
// each round.
size_t DeflateWithZlib(std::string_view Data, int Level, std::vector<char>& Scratch) {
  z_stream z{};
  if (deflateInit2(&z, Level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    throw std::runtime_error("deflateInit2 failed");
  size_t produced = 0;
  const char* next = Data.data();
  size_t left = Data.size();
  int rc = Z_OK;
  while (rc != Z_STREAM_END) {
    // Input in steps that fit zlib's 32-bit counters.
    if (z.avail_in == 0 && left > 0) {
      // For example, 2.5 GiB of input goes in as steps of 1 GiB, 1 GiB and 0.5 GiB.
      const size_t step = std::min<size_t>(left, size_t{1} << 30);
      z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(next));
      z.avail_in = static_cast<uInt>(step);
      next += step;
      left -= step;
    }
    z.next_out = reinterpret_cast<Bytef*>(Scratch.data());
    z.avail_out = static_cast<uInt>(Scratch.size());
    // Z_FINISH is passed only after the last input step has been handed over. deflate then returns
    // Z_OK until the window has taken all remaining output, and Z_STREAM_END ends the loop.
    // Z_BUF_ERROR only means no progress was possible in that round.
    rc = deflate(&z, left == 0 ? Z_FINISH : Z_NO_FLUSH);
    if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) {
      deflateEnd(&z);
      throw std::runtime_error("deflate failed");
    }
    produced += Scratch.size() - z.avail_out;
  }
  deflateEnd(&z);
  return produced;
}

// Makes the same measurement with ISA-L's igzip. The level is clamped to the supported range and
// indexes kLevelBufferSizes to size the level buffer. The stream and level buffer live only for
// this call, and output is counted per round in Scratch, then discarded.
size_t DeflateWithIgzip(std::string_view Data, int Level, std::vector<char>& Scratch) {
  static constexpr uint32_t kLevelBufferSizes[] = {ISAL_DEF_LVL0_DEFAULT, ISAL_DEF_LVL1_DEFAULT, ISAL_DEF_LVL2_DEFAULT,
                                                   ISAL_DEF_LVL3_DEFAULT};
  Level = std::clamp(Level, ISAL_DEF_MIN_LEVEL, ISAL_DEF_MAX_LEVEL);
  std::vector<uint8_t> levelBuffer(kLevelBufferSizes[Level]);
  auto stream = std::make_unique<isal_zstream>();
  isal_deflate_init(stream.get());
  stream->level = static_cast<uint32_t>(Level);
  stream->level_buf = levelBuffer.data();
  stream->level_buf_size = static_cast<uint32_t>(levelBuffer.size());
  size_t produced = 0;
  const char* next = Data.data();
  size_t left = Data.size();
  do {
    // Input in steps that fit the 32-bit counters.
    if (stream->avail_in == 0) {
      const size_t step = std::min<size_t>(left, size_t{1} << 30);
      stream->next_in = reinterpret_cast<uint8_t*>(const_cast<char*>(next));
      stream->avail_in = static_cast<uint32_t>(step);
      next += step;
      left -= step;
      stream->end_of_stream = left == 0 ? 1 : 0;
    }
    stream->next_out = reinterpret_cast<uint8_t*>(Scratch.data());
    stream->avail_out = static_cast<uint32_t>(Scratch.size());
    if (isal_deflate(stream.get()) != COMP_OK) throw std::runtime_error("isal_deflate failed");
    produced += Scratch.size() - stream->avail_out;
  } while (stream->internal_state.state != ZSTATE_END);
  return produced;
}

// One-shot compression. Out is grown to the compressor's worst-case bound so the call has room for
// any input, and a zero result counts as failure. The compressor is freed before that check, so it
// is released on both paths.
size_t DeflateWithLibdeflate(std::string_view Data, int Level, std::vector<char>& Out) {
  libdeflate_compressor* compressor = libdeflate_alloc_compressor(Level);
  if (!compressor) throw std::runtime_error("libdeflate_alloc_compressor failed");
  const size_t bound = libdeflate_deflate_compress_bound(compressor, Data.size());
  if (Out.size() < bound) Out.resize(bound);
  const size_t size = libdeflate_deflate_compress(compressor, Data.data(), Data.size(), Out.data(), Out.size());
  libdeflate_free_compressor(compressor);
  if (size == 0) throw std::runtime_error("libdeflate_deflate_compress failed");
  return size;
}

// ---------------------------------------------------------------------------------------------
// LibreOffice

void WriteReportCsv(const TTABULON& Workbook, const std::string& Path) {
  // Writes the first 13 columns of the first sheet as CSV, one line per row ending in '\n', using
  // cell data only, not formulas. A field containing a comma, quote, CR or LF is quoted, with
  // inner quotes doubled, e.g. a"b,c becomes "a""b,c".
  const TKSheet& sheet = *Workbook.Sheets()->Sheet(0);
  std::ofstream out(Path, std::ios::binary | std::ios::trunc);
  std::string line;
  for (int32_t r = 0; r < sheet.RowCount(); ++r) {
    line.clear();
    for (int32_t c = 0; c < 13; ++c) {
      if (c > 0) line += ',';
      const std::string& text = sheet.Cell(c, r)->Data();
      if (text.find_first_of(",\"\r\n") == std::string::npos) {
        line += text;
        continue;
      }
      line += '"';
      for (char ch : text) {
        if (ch == '"') line += '"';
        line += ch;
      }
      line += '"';
    }
    line += '\n';
    out << line;
  }
  // A failed open or write leaves the stream in a failed state, which flush reports here.
  if (!out.flush()) throw std::runtime_error("cannot write " + Path);
}

// Looks for an executable soffice in each PATH directory, splitting on ':'. Empty entries are
// skipped, and an unset PATH gives false. For example, "/usr/bin::/opt/bin" checks
// /usr/bin/soffice and then /opt/bin/soffice.
bool OfficeAvailable() {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "";
  size_t start = 0;
  // start can equal the string size after a trailing ':', which yields one empty entry and then
  // stops.
  while (start <= dirs.size()) {
    const size_t end = dirs.find(':', start);
    const std::string dir = dirs.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!dir.empty() && ::access((dir + "/soffice").c_str(), X_OK) == 0) return true;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return false;
}

// Runs soffice headless to convert Csv to an ODS file in OutDir, with ProfileDir as its user
// installation, and sends the child's stdout and stderr to /dev/null. Returns a default TOfficeRun
// when the spawn or the wait fails. Otherwise it returns the wall time from just before the spawn,
// the child's user plus system CPU time, and Ok only for a normal exit with status 0.
TOfficeRun ConvertCsvWithOffice(const std::string& Csv, const std::string& OutDir, const std::string& ProfileDir) {
  const std::string profile = "-env:UserInstallation=file://" + ProfileDir;
  std::vector<std::string> args = {"soffice",        profile,  "--headless",     "--norestore",
                                   "--infilter=CSV:44,34,76,1", "--convert-to", "ods", "--outdir", OutDir, Csv};
  std::vector<char*> argv;
  // argv points into the strings of args, which stay alive for the whole spawn call.
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  TOfficeRun run;
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  // posix_spawnp searches PATH for soffice.
  const int spawned = posix_spawnp(&pid, "soffice", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return run;
  int status = 0;
  rusage usage{};
  // wait4 blocks until that child exits and fills usage with its resource use, so the timing below
  // includes the whole run.
  if (wait4(pid, &status, 0, &usage) != pid) return run;
  run.WallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // Seconds and microseconds are summed separately, so a microsecond total above one million still
  // converts correctly: 800000 plus 400000 us adds 1.2 s.
  run.ChildCpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                        static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
  run.Ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return run;
}
