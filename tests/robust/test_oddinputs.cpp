// Inputs that real machines produce and tidy fixtures do not: a log whose file name holds spaces,
// quotes, non-ASCII letters and an ampersand; a log of the largest values every record field can
// hold; a log header with a date and time that name no day. Each goes through every export, and
// what LibreOffice and GDAL read back is compared with the report.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "export/kmlexport.h"
#include "export/reportsave.h"
#include "tabulon/tabulon.h"
#include "tests/common/schemas.h"
#include "tests/robust/robustfixture.h"

#ifdef VENTOREL_HAVE_CLI
#include "app/cliconvert.h"
#endif

namespace robust {
namespace {

using TRows = std::vector<std::vector<std::string>>;


std::string Cell(const TRows& Rows, size_t Row, size_t Col) {
  return Row < Rows.size() && Col < Rows[Row].size() ? Rows[Row][Col] : std::string("<missing>");
}

std::string ReportText(TTABULON& Report, int Col, int Row) {
  const TKCell* cell = Report.Sheets()->Sheet(0)->Cell(Col, Row);
  return cell ? cell->Data() : std::string();
}

// Converts each spreadsheet to CSV with LibreOffice (one run, a profile of its own) and returns
// the cells per file. Empty when soffice is not installed.
std::map<fs::path, TRows> LibreOfficeCells(const std::vector<fs::path>& Files, const fs::path& Work) {
  std::map<fs::path, TRows> cells;
  if (!HaveProgram("soffice")) {
    std::printf("[  NOTE    ] soffice not installed: the LibreOffice read-back is not run\n");
    return cells;
  }
  // Comma, quote, UTF-8, from line 1; the cells as shown.
  const testsupport::TRunResult run = testsupport::LibreOfficeConvert(
      Files, "csv:Text - txt - csv (StarCalc):44,34,76,1", Work / "csv", Work / "profile");
  const std::string output = run.Out + run.Err;
  for (const fs::path& file : Files) {
    const fs::path csv = Work / "csv" / file.filename().replace_extension(".csv");
    EXPECT_TRUE(fs::exists(csv)) << "LibreOffice did not convert " << file << ": " << output;
    cells[file] = ParseCsv(ReadBytes(csv));
  }
  return cells;
}

// ogrinfo's listing of every layer; empty when GDAL is not installed.
std::string OgrInfo(const fs::path& File) {
  if (!HaveProgram("ogrinfo")) return {};
  std::string output;
  // Without header detection the ODS driver gives every row as a feature with fields Field1...
  RunProgram("env", {"OGR_ODS_HEADERS=DISABLE", "ogrinfo", "-ro", "-al", "-q", File.string()}, &output);
  return output;
}

// The value of the first "  <Field> (<type>) = value" line.
std::string OgrField(const std::string& Listing, const std::string& Field) {
  const std::string key = "  " + Field + " (";
  const size_t at = Listing.find(key);
  if (at == std::string::npos) return "<missing>";
  const size_t value = Listing.find(" = ", at) + 3;
  return Listing.substr(value, Listing.find('\n', value) - value);
}

int CountOf(const std::string& Text, const std::string& Piece) {
  int count = 0;
  for (size_t at = Text.find(Piece); at != std::string::npos; at = Text.find(Piece, at + 1)) ++count;
  return count;
}

// Well-formed report documents, content.xml valid against the OpenDocument schema, the KML
// valid against the KML 2.2 schema.
void ExpectValidDocuments(const fs::path& Xml, const fs::path& Ods, const fs::path& Kml) {
  std::string why;
  EXPECT_TRUE(WellFormedXml(ReadBytes(Xml), &why)) << Xml << ": " << why;
  const std::string content = ReadZipEntry(Ods, "content.xml");
  EXPECT_TRUE(WellFormedXml(content, &why)) << "content.xml: " << why;
  EXPECT_TRUE(WellFormedXml(ReadBytes(Kml), &why)) << Kml << ": " << why;
  EXPECT_EQ(testsupport::ValidateAgainstSchema(testsupport::TSchema::OpenDocument12, content), "");
  EXPECT_EQ(testsupport::ValidateAgainstSchema(testsupport::TSchema::Kml22, ReadBytes(Kml)), "");
}

TFlyLogHeader PlainHeader() {
  TFlyLogHeader header{};
  header.iSWVer = 112;
  header.iHWVer = 3;
  header.Year = 2024;
  header.Month = 6;
  header.Day = 15;
  header.Hour = 10;
  header.Minute = 30;
  header.TimeZone = 2;
  return header;
}

TEST(OddInputs, FileNameWithQuotesAmpersandAndNonAsciiLettersComesBackIntact) {
  TTempDir dir;
  const std::string stem = "Flug \"Nord\" & S\xC3\xBC" "d \xE2\x80\x93 Pilot's Log";
  const fs::path log = dir / (stem + ".r");
  WriteBytes(log, SampleLog(30));
  const fs::path xml = dir / (stem + ".xml");
  const fs::path ods = dir / (stem + " (ods).ods");
  const fs::path kml = dir / (stem + ".kml");
  std::string output;
  ASSERT_EQ(RunProgram(VENTOREL_EXPORT_PROGRAM, {log.string(), xml.string(), ods.string(), kml.string()}, &output), 0) << output;
  ExpectValidDocuments(xml, ods, kml);

#ifdef VENTOREL_HAVE_CLI
  const fs::path converted = dir / (stem + " (cli).xml");
  ASSERT_EQ(RunCommandLineConversion(log.string(), converted.string()), 0);
  std::string why;
  EXPECT_TRUE(WellFormedXml(ReadBytes(converted), &why)) << why;
#endif

  for (const auto& [file, rows] : LibreOfficeCells({xml, ods}, dir.Path())) {
    EXPECT_EQ(Cell(rows, 0, 0), "File Name:") << file;
    EXPECT_EQ(Cell(rows, 0, 1), log.string()) << file;
  }

  const std::string odsListing = OgrInfo(ods);
  const std::string kmlListing = OgrInfo(kml);
  if (odsListing.empty() && kmlListing.empty()) {
    std::printf("[  NOTE    ] ogrinfo not installed: the GDAL read-back is not run\n");
    return;
  }
  EXPECT_EQ(OgrField(odsListing, "Field2"), log.string()) << odsListing.substr(0, 400);
  EXPECT_EQ(CountOf(kmlListing, "OGRFeature("), 3) << kmlListing;
  EXPECT_NE(kmlListing.find("Name (String) = Start point"), std::string::npos);
  EXPECT_NE(kmlListing.find("Name (String) = Stop point"), std::string::npos);
  EXPECT_EQ(CountOf(kmlListing, "LINESTRING Z ("), 1);
}

// Every byte of every record 0xFF: the largest unsigned fields, -1 in the signed ones, a time
// of 255:255:255 and the temperature byte that shows as 0. 40 records fill two blocks and part
// of a third.
TEST(OddInputs, RecordsOfTheLargestValues) {
  TTempDir dir;
  constexpr int kRecords = 40;
  const std::string log = LogBytes(2, PlainHeader(), std::vector<std::string>(kRecords, std::string(kFlyRecordSize, '\xFF')));
  TTABULON report(nullptr);
  BuildReportFromBytes(log, report, "max.r");
  ASSERT_EQ(report.Sheets()->Sheet(0)->RowCount(), kRecords + 20);

  // Columns 1 to 12 as numbers; column 0 is the time text.
  const double expected[13] = {0, 255, -0.000001, -0.000001, -0.1, 6553.5, 6553.5, 0, 65535, 6553.5, 6553.5, 6553.5, 255};
  for (int row : {10, 10 + kRecords - 1}) {
    EXPECT_EQ(ReportText(report, 0, row), "255:255:255");
    for (int col = 1; col <= 12; ++col)
      EXPECT_DOUBLE_EQ(std::strtod(ReportText(report, col, row).c_str(), nullptr), expected[col])
          << "column " << col << ": " << ReportText(report, col, row);
  }

  const fs::path xml = dir / "max.xml", ods = dir / "max.ods", kml = dir / "max.kml";
  SaveFlyReport(xml.string(), report, TFlightFormat::Xml);
  SaveFlyReport(ods.string(), report, TFlightFormat::Ods);
  ASSERT_TRUE(ExportFlightPathKml(kml.string(), report, nullptr));
  ExpectValidDocuments(xml, ods, kml);

  // LibreOffice reads the values and evaluates the statistics formulas over them: with every
  // record the same, MIN, MAX and AVG are that value.
  const auto cells = LibreOfficeCells({xml, ods}, dir.Path());
  for (const auto& [file, rows] : cells) {
    EXPECT_EQ(Cell(rows, 10, 0), "255:255:255") << file;
    for (int row : {10, 10 + kRecords - 1, 10 + kRecords, 11 + kRecords, 12 + kRecords}) {
      for (int col = (row < 10 + kRecords ? 1 : 2); col <= 12; ++col) {
        const std::string text = Cell(rows, row, col);
        EXPECT_NEAR(std::strtod(text.c_str(), nullptr), expected[col], 1e-9)
            << file << " row " << row << " column " << col << ": " << text;
      }
    }
  }
  const std::string listing = OgrInfo(kml);
  if (!listing.empty()) {
    EXPECT_EQ(CountOf(listing, "OGRFeature("), 3) << listing;
    EXPECT_EQ(CountOf(listing, "POINT Z (-0.000001 -0.000001 -0.1)"), 2) << listing;
    EXPECT_EQ(CountOf(listing, "-0.000001 -0.000001 -0.1"), 2 + kRecords) << "start, stop and every path point";
  }
}

// A header whose date and time name no day: year 0, a negative month, day 99, hour -1, minute
// 75, second -30, time zone -128, software version 65535. The report writes what the header
// holds, and every document stays well-formed and valid.
TEST(OddInputs, HeaderDateThatNamesNoDay) {
  TTempDir dir;
  TFlyLogHeader header = PlainHeader();
  header.iSWVer = 65535;
  header.Year = 0;
  header.Month = -5;
  header.Day = 99;
  header.Hour = -1;
  header.Minute = 75;
  header.Second = -30;
  header.TimeZone = -128;
  TTABULON report(nullptr);
  BuildReportFromBytes(LogBytes(2, header, SampleRecords(10)), report, "nonsense.r");
  const std::string date = ReportText(report, 1, 5);
  EXPECT_EQ(date.rfind("0000.", 0), 0u) << date;
  EXPECT_NE(date.find('-'), std::string::npos) << "the month keeps its sign: " << date;
  EXPECT_EQ(ReportText(report, 1, 7), "-128");
  EXPECT_EQ(ReportText(report, 1, 3), "65535");

  const fs::path xml = dir / "nonsense.xml", ods = dir / "nonsense.ods", kml = dir / "nonsense.kml";
  SaveFlyReport(xml.string(), report, TFlightFormat::Xml);
  SaveFlyReport(ods.string(), report, TFlightFormat::Ods);
  ASSERT_TRUE(ExportFlightPathKml(kml.string(), report, nullptr));
  ExpectValidDocuments(xml, ods, kml);
  EXPECT_NE(ReadBytes(kml).find("Date: " + date + "<br>"), std::string::npos);

  // The header texts come back from LibreOffice as they stand in the report.
  const auto cells = LibreOfficeCells({xml, ods}, dir.Path());
  for (const auto& [file, rows] : cells) {
    for (int row : {3, 5, 6, 7}) EXPECT_EQ(Cell(rows, row, 1), ReportText(report, 1, row)) << file << " row " << row;
  }
}

}  // namespace
}  // namespace robust
