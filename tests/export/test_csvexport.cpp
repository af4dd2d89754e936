// The CSV of a log: its exact bytes, and value texts that are the report's own for a whole
// generated flight.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "export/csvexport.h"
#include "export/flyreport.h"
#include "export/reportlayout.h"
#include "tabulon/tabulon.h"
#include "tests/common/readers.h"
#include "tests/export/exportfixture.h"
#include "tests/export/trackfixture.h"
#include "tools/flightgen.h"

namespace {

constexpr const char* kHeaderRow =
    "record,time,utc,state,latitude,longitude,altitude_m,speed,azimuth_deg,temperature_c,rotate_speed,battery_v,"
    "video_battery_v,current_a,fly_mode\r\n";

std::string SaveAndReadCsv(const TFlight& Log) {
  TTempDir dir;
  SaveFlightCsv((dir / "f.csv").string(), Log);
  return ReadBytes(dir / "f.csv");
}

}  // namespace

// The time column is the log's clock; the utc column spreads the records of a clock second over it.
TEST(CsvExport, BytesOfSmallLogs) {
  const std::vector<TFlyOSDRecord> two = {MakeRecord(0), MakeRecord(1)};
  std::vector<TFlyOSDRecord> threeInOneSecond = {MakeRecord(0), MakeRecord(1), MakeRecord(2)};
  threeInOneSecond[2].Second = 3;
  struct TCase {
    const char* Name;
    TFlight Log;
    std::string Expected;
  } cases[] = {
      {"two records with a date", MakeLog(two, MakeHeader(), 2),
       std::string(kHeaderRow) +
           "0,09:05:03,0012-02-09T12:05:03Z,0,-33.8688,151.2093,58.5,12.5,359.9,25,1000,12.6,11.8,5.7,2\r\n"
           "1,09:05:03,0012-02-09T12:05:03.500Z,1,-33.868799,151.209299,59.5,12.6,359.8,-54,1001,12.5,11.8,5.8,2\r\n"},
      {"three records in one second", MakeLog(threeInOneSecond, MakeHeader(), 2),
       std::string(kHeaderRow) +
           "0,09:05:03,0012-02-09T12:05:03Z,0,-33.8688,151.2093,58.5,12.5,359.9,25,1000,12.6,11.8,5.7,2\r\n"
           "1,09:05:03,0012-02-09T12:05:03.333Z,1,-33.868799,151.209299,59.5,12.6,359.8,-54,1001,12.5,11.8,5.8,2\r\n"
           "2,09:05:03,0012-02-09T12:05:03.666Z,2,-33.868798,151.209298,60.5,12.7,359.7,25,1002,12.4,11.8,5.9,2\r\n"},
      {"two records without a date", MakeLog(two, MakeHeader(), 1),
       std::string(kHeaderRow) +
           "0,09:05:03,,0,-33.8688,151.2093,58.5,12.5,359.9,25,1000,12.6,11.8,5.7,2\r\n"
           "1,09:05:03,,1,-33.868799,151.209299,59.5,12.6,359.8,-54,1001,12.5,11.8,5.8,2\r\n"},
      {"no records", MakeLog({}, MakeHeader(), 2), kHeaderRow},
  };
  for (const TCase& c : cases) EXPECT_EQ(SaveAndReadCsv(c.Log), c.Expected) << c.Name;
}

// Every value text of every row is the text of the report's cell for that record, whatever the
// values (a generated flight has negative temperatures and altitudes, six-decimal coordinates).
TEST(CsvExport, ValueTextsAreTheReportsCells) {
  TFlightGenOptions options;
  options.Records = 3000;
  options.GroundAltitude = -20;
  options.GroundTemperature = -3;
  const std::vector<TFlyOSDRecord> records = GenerateFlightRecords(options);
  const TFlight log = MakeLog(records, GenerateFlightHeader(options));
  TTABULON workbook(nullptr);
  BuildFlyReport(log.Records, static_cast<int32_t>(log.Records.size()), log.Header, log.Version, workbook, "flight.r");
  const TKSheet& sheet = *workbook.Sheets()->Sheet(0);

  const testsupport::TTable rows = testsupport::ParseCsv(SaveAndReadCsv(log));
  ASSERT_EQ(rows.size(), records.size() + 1);
  for (size_t i = 0; i < records.size(); ++i) {
    const std::vector<std::string>& row = rows[i + 1];
    ASSERT_EQ(row.size(), 15u) << "row " << i;
    EXPECT_EQ(row[0], std::to_string(i));
    const int32_t reportRow = kReportFirstRecordRow + static_cast<int32_t>(i);
    EXPECT_EQ(row[1], sheet.Cell(kReportTimeColumn, reportRow)->Data()) << "row " << i;
    for (int32_t col = kReportStateColumn; col < kReportValueColumns; ++col)
      EXPECT_EQ(row[static_cast<size_t>(col) + 2], sheet.Cell(col, reportRow)->Data())
          << "row " << i << " column " << col;
  }
}
