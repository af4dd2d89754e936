#include <gtest/gtest.h>

#include "base/streams.h"
#include "export/flyreport.h"
#include "export/reportsave.h"
#include "tabulon/tabulon.h"
#include "tests/export/exportfixture.h"

namespace {

void BuildReport(TTABULON& Workbook, int Count) {
  TFlyOSDArray records;
  for (int i = 0; i < Count; ++i) records.push_back(MakeRecord(i));
  BuildFlyReport(records, Count, MakeHeader(), 2, Workbook, "f.r");
}

}  // namespace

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

TEST(ReportSave, FewRecordsGiveNoFormula) {
  TTempDir dir;
  TTABULON workbook(nullptr);
  BuildReport(workbook, 3);
  SaveFlyReport((dir / "r.ods").string(), workbook, TFlightFormat::Ods);
  SaveFlyReport((dir / "r.xml").string(), workbook, TFlightFormat::Xml);
  EXPECT_EQ(ReadZipEntry(dir / "r.ods", "content.xml").find("table:formula"), std::string::npos);
  EXPECT_EQ(ReadBytes(dir / "r.xml").find("ss:Formula"), std::string::npos);
}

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
  EXPECT_THROW(SaveFlyReport((dir / "taken.xml").string(), workbook, TFlightFormat::Xml), EStreamError);
  EXPECT_TRUE(std::filesystem::is_directory(dir / "taken.xml"));
  EXPECT_EQ(workbook.Sheets()->Sheet(0)->Cell(2, 15)->Formula(), "=MIN(R[-5]C:R[-1]C)");
}
