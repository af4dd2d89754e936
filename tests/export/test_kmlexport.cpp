/*
 * Tests for writing a flight path as KML, either from a built report workbook or straight from a
 * flight's records. BuildReport turns Count generated records into a report through
 * BuildFlyReport, and each test exports it with ExportFlightPathKml and reads the file back. The
 * tests pin the exact bytes of a two-record document, the number of path tuples for several record
 * counts and report versions, and validity against the KML 2.2 schema. They also check that
 * failures are logged without touching an existing file, and that both export routes give
 * identical bytes.
 */
#include <gtest/gtest.h>

#include "base/messagelog.h"
#include "base/streams.h"
#include "export/flight.h"
#include "export/flyreport.h"
#include "export/kmlexport.h"
#include "tabulon/tabulon.h"
#include "tests/common/schemas.h"
#include "tests/export/exportfixture.h"
#include "tools/flightgen.h"

namespace {

// Records are numbered 0 to Count-1, and the same Count is passed as the record count beside the
// array. Version defaults to 2, and the report is named "f.r".
void BuildReport(TTABULON& Workbook, int Count, int32_t Version = 2) {
  TFlyOSDArray records;
  for (int i = 0; i < Count; ++i) records.push_back(MakeRecord(i));
  BuildFlyReport(records, Count, MakeHeader(), Version, Workbook, "f.r");
}

// Each search resumes one character past the last hit, so overlapping hits are counted: "aaa"
// holds "aa" twice.
size_t CountOf(const std::string& Text, const std::string& Piece) {
  size_t n = 0;
  for (size_t at = Text.find(Piece); at != std::string::npos; at = Text.find(Piece, at + 1)) ++n;
  return n;
}

}  // namespace

// Pins every byte of a two-record export: CRLF line ends, a start and a stop placemark around one
// LineString, and a path where each longitude,latitude,altitude tuple is followed by one space.
TEST(KmlExport, DocumentOfTwoRecordsByteForByte) {
  TTempDir dir;
  TTABULON workbook(nullptr);
  BuildReport(workbook, 2);
  TVectorLog log;
  // A successful export must log nothing, so the log is checked for emptiness right after.
  ASSERT_TRUE(ExportFlightPathKml((dir / "f.kml").string(), workbook, &log));
  EXPECT_TRUE(log.Lines.empty());
  // The start point repeats the first tuple of the path and the stop point repeats its last one;
  // the start description has a Date line because the report is version 2.
  const std::string expected =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
      "<kml xmlns=\"http://www.opengis.net/kml/2.2\">\r\n"
      " <Document>\r\n"
      "  <name>Flight path</name>\r\n"
      "  <description>\r\n"
      "   <![CDATA[Start point, flight path and stop point.]]>\r\n"
      "  </description>\r\n"
      "  <Placemark>\r\n"
      "   <name>Start point</name>\r\n"
      "   <description>\r\n"
      "    <![CDATA[Start time: 09:05:03<br>Date: 0012.02.09<br>]]>\r\n"
      "   </description>\r\n"
      "   <Point>\r\n"
      "    <coordinates>151.2093,-33.8688,58.5</coordinates>\r\n"
      "   </Point>\r\n"
      "  </Placemark>\r\n"
      "  <Placemark>\r\n"
      "   <name>Flight path</name>\r\n"
      "   <LineString>\r\n"
      "    <extrude>0</extrude>\r\n"
      "    <tessellate>0</tessellate>\r\n"
      "    <altitudeMode>absolute</altitudeMode>\r\n"
      "    <coordinates>151.2093,-33.8688,58.5 151.209299,-33.868799,59.5 </coordinates>\r\n"
      "   </LineString>\r\n"
      "  </Placemark>\r\n"
      "  <Placemark>\r\n"
      "   <name>Stop point</name>\r\n"
      "   <description>\r\n"
      "    <![CDATA[Stop time: 09:05:03]]>\r\n"
      "   </description>\r\n"
      "   <Point>\r\n"
      "    <coordinates>151.209299,-33.868799,59.5</coordinates>\r\n"
      "   </Point>\r\n"
      "  </Placemark>\r\n"
      " </Document>\r\n"
      "</kml>\r\n";
  EXPECT_EQ(ReadBytes(dir / "f.kml"), expected);
}

// Counts the path's tuples for each record count and version. If the export read past the last
// record row into the rows below it, the extra rows would show up as extra tuples and the stop
// time would change.
TEST(KmlExport, RecordRowsEndBeforeTheStatisticsAndAtTheLastRecord) {
  struct Case {
    int count;
    int32_t version;
    const char* stopTime;
  } cases[] = {{3, 2, "Stop time: 09:05:04"}, {6, 2, "Stop time: 09:05:05"}, {4, 1, "Stop time: 09:05:04"}};
  for (const Case& c : cases) {
    TTempDir dir;
    TTABULON workbook(nullptr);
    BuildReport(workbook, c.count, c.version);
    ASSERT_TRUE(ExportFlightPathKml((dir / "f.kml").string(), workbook, nullptr));
    const std::string kml = ReadBytes(dir / "f.kml");
    // The search starts at <LineString> to skip the start point's own coordinates, which come
    // earlier in the document.
    const size_t path = kml.find("<coordinates>", kml.find("<LineString>"));
    // The substring runs from the opening tag up to the closing tag; the tag holds no space, so
    // each space counted ends exactly one tuple.
    const std::string tuples = kml.substr(path, kml.find("</coordinates>", path) - path);
    EXPECT_EQ(CountOf(tuples, " "), static_cast<size_t>(c.count)) << c.count;
    EXPECT_NE(kml.find(c.stopTime), std::string::npos) << c.count;
    // Only reports of version 2 and up put a Date line in the start description, so the version 1
    // case must lack it.
    EXPECT_EQ(kml.find("Date: ") != std::string::npos, c.version >= 2);
  }
}

// Forty records give a longer path than the byte-exact test; the validator's result is compared
// with an empty string, which stands for no problems found.
TEST(KmlExport, ValidatesAgainstTheKml22Schema) {
  TTempDir dir;
  TTABULON workbook(nullptr);
  BuildReport(workbook, 40);
  ASSERT_TRUE(ExportFlightPathKml((dir / "f.kml").string(), workbook, nullptr));
  EXPECT_EQ(testsupport::ValidateAgainstSchema(testsupport::TSchema::Kml22, ReadBytes(dir / "f.kml")), "");
}

// Two kinds of failure are covered. A target that cannot be written returns false and logs exactly
// one "Can not save to" line; a report without records fails before anything is written.
TEST(KmlExport, FailuresAreLoggedAndLeaveExistingFilesAlone) {
  TTempDir dir;
  TTABULON workbook(nullptr);
  BuildReport(workbook, 3);
  TVectorLog log;
  const std::string missing = (dir / "no such folder" / "f.kml").string();
  EXPECT_FALSE(ExportFlightPathKml(missing, workbook, &log));
  ASSERT_EQ(log.Lines.size(), 1u);
  EXPECT_EQ(log.Lines[0], "Can not save to " + missing);
  // Failure must also work with a null log; the folder itself as target fails because it cannot be
  // written as a file.
  EXPECT_FALSE(ExportFlightPathKml(dir.Path().string(), workbook, nullptr)) << "a folder is not a file";

  // A report without records has no path: the title row must not become the start point.
  TTABULON empty(nullptr);
  BuildReport(empty, 0);
  // A file with known content shows that a failed export neither truncates nor replaces what is
  // already there.
  WriteBytes(dir / "keep.kml", "good");
  log.Lines.clear();
  EXPECT_FALSE(ExportFlightPathKml((dir / "keep.kml").string(), empty, &log));
  EXPECT_EQ(ReadBytes(dir / "keep.kml"), "good");
  ASSERT_EQ(log.Lines.size(), 1u);
  // rfind from position 0 can only match at the very start, so this checks that the line begins
  // with the prefix.
  EXPECT_EQ(log.Lines[0].rfind("Error (kml): ", 0), 0u);
  // After the failed export the folder holds only keep.kml, so no file made while writing may
  // remain.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1) << "no temporary file left";
}

namespace {

// Builds a flight in memory with the same name and header BuildReport uses, so its direct export
// can be compared with the export of a report built from the same records.
TFlight FlightOf(TFlyOSDArray Records, int32_t Version) {
  TFlight flight;
  flight.Name = "f.r";
  flight.Records = std::move(Records);
  flight.Header = MakeHeader();
  flight.Version = Version;
  return flight;
}

// Generated log bytes are written into a memory stream and decoded from it. The position is set
// back to 0 after writing so decoding starts at the first byte.
TFlight GeneratedFlight(int32_t Records, int Version) {
  TFlightGenOptions options;
  options.Records = Records;
  options.Version = Version;
  TMemoryStream stream;
  const std::string bytes = GenerateFlightLog(options);
  stream.Write(bytes.data(), static_cast<int64_t>(bytes.size()));
  stream.SetPosition(0);
  return DecodeFlight(stream, "generated.r");
}

}  // namespace

// The path written from the records is the path read back from the report, byte for byte.
TEST(KmlExport, FromTheRecordsAsFromTheReport) {
  TFlyOSDArray odd;
  odd.push_back(MakeRecord(0, 0, 0, 0));
  odd.back().MSL_Altitude = -2147483647 - 1;  // no position, the lowest altitude
  odd.push_back(MakeRecord(1, 5, -5, 0));      // degrees below 1E-4 take the exponent form
  odd.back().MSL_Altitude = 2147483647;
  odd.back().Hour = 255;                       // an impossible time is shown as stored
  // The unknown version 3 case checks that both routes treat a version they do not know in the
  // same way.
  struct Case {
    const char* name;
    TFlight flight;
  } cases[] = {
      {"one record", FlightOf({MakeRecord(0)}, 2)},
      {"version 1, three records", FlightOf({MakeRecord(0), MakeRecord(1), MakeRecord(2)}, 1)},
      {"unknown version 3, four records", FlightOf({MakeRecord(0), MakeRecord(1), MakeRecord(2), MakeRecord(3)}, 3)},
      {"without positions and extreme values", FlightOf(odd, 2)},
      {"generated version 2", GeneratedFlight(5000, 2)},
      {"generated version 1", GeneratedFlight(700, 1)},
  };
  // Each case is exported twice, once from a report built from the flight's records and once
  // straight from the flight. The two files must match byte for byte, and the direct export must
  // log nothing.
  for (const Case& c : cases) {
    TTempDir dir;
    TTABULON report(nullptr);
    BuildFlyReport(c.flight.Records, static_cast<int32_t>(c.flight.Records.size()), c.flight.Header,
                   c.flight.Version, report, "f.r");
    ASSERT_TRUE(ExportFlightPathKml((dir / "report.kml").string(), report, nullptr)) << c.name;
    TVectorLog log;
    ASSERT_TRUE(ExportFlightPathKml((dir / "records.kml").string(), c.flight, &log)) << c.name;
    EXPECT_TRUE(log.Lines.empty()) << c.name;
    EXPECT_EQ(ReadBytes(dir / "records.kml"), ReadBytes(dir / "report.kml")) << c.name;
  }
}

// A flight without records fails with exactly one error line and leaves an existing file alone. A
// flight with a record but an unwritable target logs the same "Can not save to" line as the report
// route.
TEST(KmlExport, AFlightWithoutRecordsHasNoPath) {
  TTempDir dir;
  WriteBytes(dir / "keep.kml", "good");
  TVectorLog log;
  EXPECT_FALSE(ExportFlightPathKml((dir / "keep.kml").string(), FlightOf({}, 2), &log));
  EXPECT_EQ(log.Lines, std::vector<std::string>{"Error (kml): the flight has no records"});
  EXPECT_EQ(ReadBytes(dir / "keep.kml"), "good");
  log.Lines.clear();
  const std::string missing = (dir / "no such folder" / "f.kml").string();
  EXPECT_FALSE(ExportFlightPathKml(missing, FlightOf({MakeRecord(0)}, 2), &log));
  EXPECT_EQ(log.Lines, std::vector<std::string>{"Can not save to " + missing});
}
