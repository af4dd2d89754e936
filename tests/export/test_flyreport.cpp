/*
 * Builds fly report workbooks from fixture records and checks the first sheet's cells, styles,
 * merges and page setup. Rows 0 to 7 hold the file name, version, firmware values, date, time and
 * time zone, and row 9 holds the column titles. Records fill the rows from row 10 on, and for more
 * than three records the MIN, MAX and AVG rows follow directly after them. Build fills a TBuilt
 * with the workbook and its first sheet, and every test reads texts, styles and formulas through
 * that sheet pointer.
 */
#include <gtest/gtest.h>

#include <clocale>

#include "export/flyreport.h"
#include "tabulon/tabulon.h"
#include "tests/export/exportfixture.h"

namespace {

// Cells are addressed column first. Sheet is set only by Build, so Text and Style must not be
// called before a build.
struct TBuilt {
  TTABULON Workbook{nullptr};
  TKSheet* Sheet = nullptr;
  std::string Text(int32_t Col, int32_t Row) const { return Sheet->Cell(Col, Row)->Data(); }
  int32_t Style(int32_t Col, int32_t Row) const { return Sheet->Cell(Col, Row)->CellStyle(); }
};

// Records are MakeRecord(0) to MakeRecord(Count - 1). A version below 2 gets a zeroed header with
// only 09:05 set, so the time cell reads "09:05:00" while the date and zone stay empty. Building
// again into the same TBuilt reuses its workbook, which the rebuild test relies on.
void Build(TBuilt& Out, int Count, int32_t Version = 2, const std::string& FileName = "flight.r") {
  TFlyOSDArray records;
  for (int i = 0; i < Count; ++i) records.push_back(MakeRecord(i));
  TFlyLogHeader header = MakeHeader();
  if (Version < 2) {
    header = TFlyLogHeader{};
    header.Hour = 9;
    header.Minute = 5;
  }
  BuildFlyReport(records, Count, header, Version, Out.Workbook, FileName);
  // The sheet is fetched again after each build because a build replaces the sheets; after
  // SetCount(3), the count is back to one.
  Out.Sheet = Out.Workbook.Sheets()->Sheet(0);
}

}  // namespace

// A file name is any bytes but '/' and NUL; the header cell must hold text both documents (which
// declare UTF-8 and XML 1.0) can carry, and keep every name that already is such text.
TEST(FlyReport, FileNameCellHoldsOnlyXmlTextInUtf8) {
  // Tab, newline, carriage return and DEL pass through unchanged. Each sequence the side comments
  // mark as not allowed turns into the UTF-8 bytes of the replacement character, and the empty
  // name stays empty.
  const struct {
    const char* Name;
    const char* Shown;
  } cases[] = {
      {"Flug über Zürich & \"Tal\".r", "Flug über Zürich & \"Tal\".r"},
      {"tab\there\nand\rthere.r", "tab\there\nand\rthere.r"},
      {"\xF0\x9F\x9B\xA9 \xE2\x82\xAC \xDF\xBF \xEF\xBF\xBD.r", "\xF0\x9F\x9B\xA9 \xE2\x82\xAC \xDF\xBF \xEF\xBF\xBD.r"},
      {"flight\x01\x1B\x7F.r", "flight\xEF\xBF\xBD\xEF\xBF\xBD\x7F.r"},       // controls; DEL is allowed
      {"Fl\xFCg.r", "Fl\xEF\xBF\xBDg.r"},                                      // Latin-1
      {"cut \xE2\x82.r", "cut \xEF\xBF\xBD.r"},                                // one mark for a cut sequence
      {"end \xF0\x9F\x9B", "end \xEF\xBF\xBD"},                               // cut at the end
      {"\xC0\xAF \xE0\x80\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD \xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // overlong
      {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},                   // surrogate
      {"\xF4\x90\x80\x80 \xF8", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD \xEF\xBF\xBD"},  // above U+10FFFF
      {"\xEF\xBF\xBE\xEF\xBF\xBF.r", "\xEF\xBF\xBD\xEF\xBF\xBD.r"},                 // non-characters
      {"", ""},
  };
  // Each case gets a fresh one-record report. PrintToString shows the name's raw bytes escaped
  // when a check fails.
  for (const auto& c : cases) {
    TBuilt r;
    Build(r, 1, 2, c.Name);
    EXPECT_EQ(r.Text(1, 0), c.Shown) << ::testing::PrintToString(std::string(c.Name));
  }
}

// In every report in these tests the row count is 20 + Count, so 5 records give 25 rows. Five
// records are above three, so four merges exist: the file name, which is the first area and spans
// columns 1 to 12 of row 0, plus one label merge per statistics row. Column 1 of row 0 has style
// -1, while the other header values use style 3.
TEST(FlyReport, HeaderBlockTitlesAndLayoutOfAVersion2Log) {
  TBuilt r;
  Build(r, 5, 2, "my flight.r");
  EXPECT_EQ(r.Workbook.Sheets()->Count(), 1);
  EXPECT_EQ(r.Sheet->ColCount(), 15);
  EXPECT_EQ(r.Sheet->RowCount(), 25);
  const std::pair<std::string, std::string> header[] = {
      {"File Name:", "my flight.r"}, {"", ""},          {"Version:", "2"},  {"iSWVer:", "112"},
      {"iHWVer:", "3"},              {"Date:", "0012.02.09"}, {"Time:", "16:30:04"}, {"Time Zone:", "-3"}};
  for (int row = 0; row < 8; ++row) {
    EXPECT_EQ(r.Text(0, row), header[row].first) << row;
    EXPECT_EQ(r.Text(1, row), header[row].second) << row;
    EXPECT_EQ(r.Style(0, row), 0) << row;
    EXPECT_EQ(r.Style(1, row), row == 0 ? -1 : 3) << row;
  }
  const char* titles[] = {"Time",        "State",       "Latitude",  "longitude",   "MSL_Altitude",
                          "Speed",       "Azimuth",     "Temperature", "RotateSpeed", "SYSBatVol",
                          "SYSBatVideo", "SYSBatCur",   "FlyMode"};
  for (int col = 0; col < 13; ++col) {
    EXPECT_EQ(r.Text(col, 9), titles[col]);
    EXPECT_EQ(r.Style(col, 9), 2);
  }
  const TKMergeCells& merges = *r.Sheet->MergeCells();
  ASSERT_EQ(merges.Count(), 4);
  const TKCellRect fileName = merges.Areas(0);
  EXPECT_EQ(std::make_tuple(fileName.Left, fileName.Top, fileName.Right, fileName.Bottom), std::make_tuple(1, 0, 12, 0));
  const TKSheetOptions& page = *r.Sheet->SheetOptions();
  EXPECT_FALSE(page.PortraitOrientation());
  EXPECT_EQ(page.MarginTop() + page.MarginBottom() + page.MarginLeft() + page.MarginRight(), 40);
  const std::pair<int, double> widths[] = {{0, 20}, {1, 20}, {4, 25}, {5, 15}, {6, 15}, {7, 23},
                                           {8, 23}, {9, 20}, {10, 23}, {11, 20}, {2, 16.93}, {14, 16.93}};
  for (auto [col, mm] : widths) EXPECT_NEAR(r.Sheet->Columns(col)->SizeMM(), mm, 0.006) << col;
}

// Record 1 is in row 11 because the records start at row 10. The time column holds a string, and
// every other column holds a number. The comment above gives the stored integers that the expected
// texts show scaled. Row 10, column 7 holds record 0's temperature.
TEST(FlyReport, RecordRowsShowTheDisplayRules) {
  TBuilt r;
  Build(r, 2);
  // Record 1: latitude -33868799, longitude 151209299, altitude 595, speed 126, azimuth 3598,
  // temperature byte 201, battery 125, current 58.
  const char* expected[] = {"09:05:03", "1",    "-33.868799", "151.209299", "59.5", "12.6", "359.8",
                            "-54",      "1001", "12.5",       "11.8",       "5.8",  "2"};
  for (int col = 0; col < 13; ++col) {
    EXPECT_EQ(r.Text(col, 11), expected[col]) << col;
    EXPECT_EQ(r.Style(col, 11), 1) << col;
    EXPECT_EQ(r.Sheet->Cell(col, 11)->CellType(), col == 0 ? KCString : KCNumber) << col;
  }
  EXPECT_EQ(r.Text(7, 10), "25");
}

// The statistics rows begin at row Count + 10. The R1C1 references are relative to each formula's
// own row, so the MAX and AVG ranges reach one and two rows further back. For Count 4, MIN sits in
// row 14, and R[-4] to R[-1] covers rows 10 to 13, which are exactly the records. Only columns 2
// to 12 get formulas.
TEST(FlyReport, StatisticsRowsOnlyAboveThreeRecordsWithFormulasAndValues) {
  struct Case {
    int count;
    const char* min;
    const char* max;
    const char* avg;
  } cases[] = {{4, "=MIN(R[-4]C:R[-1]C)", "=MAX(R[-5]C:R[-2]C)", "=AVERAGE(R[-6]C:R[-3]C)"},
               {5, "=MIN(R[-5]C:R[-1]C)", "=MAX(R[-6]C:R[-2]C)", "=AVERAGE(R[-7]C:R[-3]C)"}};
  for (const Case& c : cases) {
    TBuilt r;
    Build(r, c.count);
    const int row = c.count + 10;
    EXPECT_EQ(r.Text(0, row), "MIN");
    EXPECT_EQ(r.Text(0, row + 1), "MAX");
    EXPECT_EQ(r.Text(0, row + 2), "AVG");
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(r.Style(0, row + k), 4);
      EXPECT_GE(r.Sheet->MergeCells()->FindAreaByCorner(0, row + k), 0);
      EXPECT_TRUE(r.Sheet->Cell(1, row + k)->Formula().empty()) << "no statistics over State";
    }
    for (int col = 2; col < 13; ++col) {
      EXPECT_EQ(r.Sheet->Cell(col, row)->Formula(), c.min);
      EXPECT_EQ(r.Sheet->Cell(col, row + 1)->Formula(), c.max);
      EXPECT_EQ(r.Sheet->Cell(col, row + 2)->Formula(), c.avg);
      EXPECT_EQ(r.Sheet->Cell(col, row)->CellType(), KCNumber);
      EXPECT_EQ(r.Style(col, row + 2), 1);
    }
  }
  // Speed of 4 records: 12.5 12.6 12.7 12.8; the stored values are what a reader shows without
  // recalculating.
  TBuilt r;
  // The cached results are min 12.5, max 12.8 and average (12.5 + 12.6 + 12.7 + 12.8) / 4 = 12.65.
  Build(r, 4);
  EXPECT_EQ(r.Text(5, 14), "12.5");
  EXPECT_EQ(r.Text(5, 15), "12.8");
  EXPECT_EQ(r.Text(5, 16), "12.65");
  // (25 - 54 + 25 - 54) / 4 = -14.5.
  EXPECT_EQ(r.Text(7, 16), "-14.5");  // temperatures 25, -54, 25, -54

  // Three records are too few for statistics, so no cell holds a formula and only the file-name
  // merge remains.
  TBuilt three;
  Build(three, 3);
  for (int row = 0; row < three.Sheet->RowCount(); ++row)
    for (int col = 0; col < 15; ++col) EXPECT_TRUE(three.Sheet->Cell(col, row)->Formula().empty());
  EXPECT_EQ(three.Sheet->MergeCells()->Count(), 1);
}

// Even with no records, the titles stay in row 9 and the sheet has 20 rows.
TEST(FlyReport, EmptyAndVersion1Logs) {
  TBuilt empty;
  Build(empty, 0);
  EXPECT_EQ(empty.Sheet->RowCount(), 20);
  EXPECT_EQ(empty.Text(0, 9), "Time");
  EXPECT_EQ(empty.Text(0, 10), "");

  TBuilt v1;
  Build(v1, 2, 1);
  // In a version 1 log, rows 3, 4, 5 and 7 stay blank, yet they keep the label and value styles.
  // The version and the time from Build's header still appear.
  for (int row : {3, 4, 5, 7}) {
    EXPECT_EQ(v1.Text(0, row), "") << row;
    EXPECT_EQ(v1.Text(1, row), "") << row;
    EXPECT_EQ(v1.Style(0, row), 0) << row;
    EXPECT_EQ(v1.Style(1, row), 3) << row;
  }
  EXPECT_EQ(v1.Text(1, 2), "1");
  EXPECT_EQ(v1.Text(1, 6), "09:05:00");
}

// A 6-record report with three sheets is rebuilt as a version 1 report of 2 records. Afterwards
// there is one sheet and five styles, not a doubled set, and there are 22 rows. The only merge is
// the file name, and no old values are left in the header.
TEST(FlyReport, RebuildReplacesTheEarlierReport) {
  TBuilt r;
  Build(r, 6);
  r.Workbook.Sheets()->SetCount(3);
  Build(r, 2, 1, "second.r");
  EXPECT_EQ(r.Workbook.Sheets()->Count(), 1);
  EXPECT_EQ(r.Workbook.Styles()->Count(), 5);
  EXPECT_EQ(r.Sheet->RowCount(), 22);
  EXPECT_EQ(r.Sheet->MergeCells()->Count(), 1);
  EXPECT_EQ(r.Text(1, 0), "second.r");
  EXPECT_EQ(r.Text(1, 3), "");
}

// Style 0 is for header labels, 1 for data and average cells, 2 for titles, 3 for header values
// and 4 for statistics labels. Beyond the four sides, style 1 has a fifth border entry with no
// line.
TEST(FlyReport, StylesAreTheReportStyles) {
  TBuilt r;
  Build(r, 1);
  const TKStyles& styles = *r.Workbook.Styles();
  EXPECT_TRUE(styles.Items(0)->Font()->HasStyle(fsBold));
  EXPECT_EQ(styles.Items(0)->Alignment()->Horizontal(), KHLeft);
  EXPECT_EQ(styles.Items(0)->Alignment()->Vertical(), KVCenter);
  for (int side = 0; side < 4; ++side) {
    EXPECT_EQ(styles.Items(1)->Border()->Sides(side)->Weight(), 1);
    EXPECT_EQ(styles.Items(1)->Border()->Sides(side)->LineStyle(), KEContinuous);
    EXPECT_EQ(styles.Items(4)->Border()->Sides(side)->Weight(), 1);
  }
  EXPECT_EQ(styles.Items(1)->Border()->Sides(4)->LineStyle(), KENone);
  EXPECT_TRUE(styles.Items(2)->Font()->HasStyle(fsBold));
  EXPECT_EQ(styles.Items(2)->Alignment()->Horizontal(), KHCenter);
  EXPECT_FALSE(styles.Items(3)->Font()->HasStyle(fsBold));
  EXPECT_EQ(styles.Items(3)->Alignment()->Horizontal(), KHRight);
  EXPECT_EQ(styles.Items(3)->Alignment()->Vertical(), KVCenter);
  EXPECT_EQ(styles.Items(4)->Alignment()->Horizontal(), KHLeft);
  EXPECT_TRUE(styles.Items(4)->Font()->HasStyle(fsBold));
}

TEST(FlyReport, DecimalCommaLocaleStillWritesPoints) {
  // If neither decimal-comma locale can be set, the test is skipped.
  if (!std::setlocale(LC_ALL, "de_DE.UTF-8") && !std::setlocale(LC_ALL, "fr_FR.UTF-8"))
    GTEST_SKIP() << "no decimal-comma locale installed";
  TBuilt r;
  Build(r, 1);
  // The "C" locale is restored before the check, so a failure leaves later tests unaffected. The
  // speed of record 0 must still use a point.
  std::setlocale(LC_ALL, "C");
  EXPECT_EQ(r.Text(5, 10), "12.5");
}

TEST(FlyReport, ACountAboveTheRecordsHeldIsNotTrusted) {
  TTABULON workbook(nullptr);
  TFlyOSDArray records = {MakeRecord(0)};
  // A count of 50 with one record held yields 21 rows, which is 20 + 1, so the report follows the
  // records it holds.
  BuildFlyReport(records, 50, MakeHeader(), 2, workbook, "x.r");
  EXPECT_EQ(workbook.Sheets()->Sheet(0)->RowCount(), 21);
}
