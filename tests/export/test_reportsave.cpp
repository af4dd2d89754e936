/*
 * Tests for saving a built flight report as ODS or as an XML spreadsheet. Each format must get its
 * own formula notation, and the workbook's stored formulas must survive any save. A target that
 * cannot be created must throw EStreamError and leave nothing behind. With SOURCE_DATE_EPOCH set,
 * two saves must give the same bytes. BuildReport builds a version 2 report of Count records into
 * the workbook passed to SaveFlyReport.
 */
#include <gtest/gtest.h>

#include "base/streams.h"
#include "export/flyreport.h"
#include "export/reportsave.h"
#include "tabulon/tabulon.h"
#include "tests/common/environment.h"
#include "tests/export/exportfixture.h"

namespace {

void BuildReport(TTABULON& Workbook, int Count) {
  TFlyOSDArray records;
  for (int i = 0; i < Count; ++i) records.push_back(MakeRecord(i));
  BuildFlyReport(records, Count, MakeHeader(), 2, Workbook, "f.r");
}

}  // namespace

// Saves one workbook five times in mixed order, so a conversion done for one save must not carry
// over into the next. After each save, cell (2, 15) still stores the relative form.
TEST(ReportSave, EachFormatGetsItsFormulaNotationInAnySaveOrder) {
  TTempDir dir;
  TTABULON workbook(nullptr);
  BuildReport(workbook, 5);
  const TFlightFormat kinds[] = {TFlightFormat::Ods, TFlightFormat::Xml, TFlightFormat::Xml, TFlightFormat::Ods, TFlightFormat::Ods};
  int n = 0;
  for (TFlightFormat kind : kinds) {
    std::string name = "r";
    name += std::to_string(n++);
    name += kind == TFlightFormat::Ods ? ".ods" : ".xml";
    const auto file = dir / name;
    SaveFlyReport(file.string(), workbook, kind);
    if (kind == TFlightFormat::Ods) {
      const std::string content = ReadZipEntry(file, "content.xml");
      // The ODS ranges are absolute and span the five record rows, 11 to 15. The XML ranges count
      // back from the formula's own row, -5 to -1 for MIN and -7 to -3 for AVERAGE.
      EXPECT_NE(content.find("table:formula=\"of:=MIN([.$C11]:[.$C15])\""), std::string::npos) << file;
      EXPECT_NE(content.find("table:formula=\"of:=AVERAGE([.$M11]:[.$M15])\""), std::string::npos) << file;
      EXPECT_EQ(content.find("R[-"), std::string::npos) << file;
    } else {
      const std::string xml = ReadBytes(file);
      EXPECT_NE(xml.find("ss:Formula=\"=MIN(R[-5]C:R[-1]C)\""), std::string::npos) << file;
      EXPECT_NE(xml.find("ss:Formula=\"=AVERAGE(R[-7]C:R[-3]C)\""), std::string::npos) << file;
      EXPECT_EQ(xml.find("$C11"), std::string::npos) << file;
    }
    EXPECT_EQ(workbook.Sheets()->Sheet(0)->Cell(2, 15)->Formula(), "=MIN(R[-5]C:R[-1]C)");
  }
}

// Three records are too few for either format to write a formula.
TEST(ReportSave, FewRecordsGiveNoFormula) {
  TTempDir dir;
  TTABULON workbook(nullptr);
  BuildReport(workbook, 3);
  SaveFlyReport((dir / "r.ods").string(), workbook, TFlightFormat::Ods);
  SaveFlyReport((dir / "r.xml").string(), workbook, TFlightFormat::Xml);
  EXPECT_EQ(ReadZipEntry(dir / "r.ods", "content.xml").find("table:formula"), std::string::npos);
  EXPECT_EQ(ReadBytes(dir / "r.xml").find("ss:Formula"), std::string::npos);
}

// For both formats, a target inside a folder that does not exist throws, and the folder is not
// created. The message names the file.
TEST(ReportSave, AFileThatCannotBeCreatedRaisesAndLeavesNothing) {
  TTempDir dir;
  TTABULON workbook(nullptr);
  BuildReport(workbook, 5);
  for (TFlightFormat kind : {TFlightFormat::Xml, TFlightFormat::Ods}) {
    const std::string target = (dir / "missing" / "r.out").string();
    EXPECT_THROW(SaveFlyReport(target, workbook, kind), EStreamError) << static_cast<int>(kind);
    EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
  }
  try {
    SaveFlyReport((dir / "missing" / "r.xml").string(), workbook, TFlightFormat::Xml);
  } catch (const EStreamError& e) {
    EXPECT_EQ(std::string(e.what()), "Can not create file " + (dir / "missing" / "r.xml").string());
  }
  // A folder in the way: the folder stays, nothing else appears.
  std::filesystem::create_directory(dir / "taken.xml");
  // A folder already at the target path also throws; it stays a folder, and the workbook's formula
  // is left unchanged.
  EXPECT_THROW(SaveFlyReport((dir / "taken.xml").string(), workbook, TFlightFormat::Xml), EStreamError);
  EXPECT_TRUE(std::filesystem::is_directory(dir / "taken.xml"));
  EXPECT_EQ(workbook.Sheets()->Sheet(0)->Cell(2, 15)->Formula(), "=MIN(R[-5]C:R[-1]C)");
}

// A report carries the time of its making; with SOURCE_DATE_EPOCH set that is the variable's
// moment, so the same flight saved twice, each time into a new report, gives the same bytes.
TEST(ReportSave, TwoSavesWithSourceDateEpochGiveTheSameBytes) {
  const testsupport::TScopedEnv clock("SOURCE_DATE_EPOCH", "1718440200");  // 2024-06-15 08:30:00 UTC
  TTempDir dir;
  const struct {
    TFlightFormat Kind;
    const char* Extension;
  } kinds[] = {{TFlightFormat::Xml, ".xml"}, {TFlightFormat::Ods, ".ods"}};
  for (const auto& kind : kinds) {
    std::string saved[2];
    for (int i = 0; i < 2; ++i) {
      // A fresh workbook for each save means the equal bytes come from the fixed clock, not from
      // saving the same object twice.
      TTABULON workbook(nullptr);
      BuildReport(workbook, 5);
      const auto file = dir / (std::to_string(i) + kind.Extension);
      SaveFlyReport(file.string(), workbook, kind.Kind);
      saved[i] = ReadBytes(file);
    }
    EXPECT_FALSE(saved[0].empty()) << kind.Extension;
    EXPECT_EQ(saved[0], saved[1]) << kind.Extension;
    // XML writes the moment with a trailing Z; the ODS meta entries carry the same moment without
    // it.
    if (kind.Kind == TFlightFormat::Xml) {
      EXPECT_NE(saved[0].find("<Created>2024-06-15T08:30:00Z</Created>"), std::string::npos);
    } else {
      const std::string meta = ReadZipEntry(dir / "0.ods", "meta.xml");
      EXPECT_NE(meta.find("<meta:creation-date>2024-06-15T08:30:00</meta:creation-date>"), std::string::npos) << meta;
      EXPECT_NE(meta.find("<dc:date>2024-06-15T08:30:00</dc:date>"), std::string::npos) << meta;
    }
  }
}
