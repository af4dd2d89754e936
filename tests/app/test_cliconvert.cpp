/*
 * Tests of the command-line conversion. RunCommandLineConversion turns a flight log into an Excel
 * XML report and returns 0, or 1 when the log can't be read or the output can't be written.
 * ConversionRefusal is checked alongside it: it refuses any output that would overwrite the log or
 * another log.
 */
#include <gtest/gtest.h>

#include "app/cliconvert.h"
#include "tests/export/exportfixture.h"
#include "tools/flightgen.h"

namespace {

// A generated log of Records records in format Version, with every other generator option left at
// its default.
std::string SampleLog(int Records, int Version = 2) {
  TFlightGenOptions options;
  options.Records = Records;
  options.Version = Version;
  return GenerateFlightLog(options);
}

}  // namespace

TEST(CommandLineConversion, WritesExcelXmlWhateverTheExtension) {
  TTempDir dir;
  WriteBytes(dir / "flight.r", SampleLog(30));
  EXPECT_EQ(RunCommandLineConversion((dir / "flight.r").string(), (dir / "out.ods").string()), 0);
  const std::string xml = ReadBytes(dir / "out.ods");
  // rfind(prefix, 0) == 0 is a starts-with test: the spreadsheet XML header comes first even
  // though the name ends in .ods.
  EXPECT_EQ(xml.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<?mso-application progid=\"Excel.Sheet\"?>", 0), 0u);
  EXPECT_NE(xml.find("<ss:Data ss:Type=\"String\">" + (dir / "flight.r").string() + "</ss:Data>"), std::string::npos);
  // A minimum over the 30 rows above it, matching the 30 records written.
  EXPECT_NE(xml.find("=MIN(R[-30]C:R[-1]C)"), std::string::npos);
}

TEST(CommandLineConversion, ExitCodes) {
  TTempDir dir;
  WriteBytes(dir / "flight.r", SampleLog(10));
  WriteBytes(dir / "empty.r", "");
  // The first 700 bytes of a 40-record log: a log cut mid-record.
  WriteBytes(dir / "cut.r", SampleLog(40).substr(0, 700));
  struct Case {
    const char* name;
    std::string log;
    std::string output;
    int code;
    bool written;
  } cases[] = {
      {"good log", "flight.r", "a.xml", 0, true},
      {"empty log still gives the header block", "empty.r", "b.xml", 0, true},
      {"truncated log converts what was decoded", "cut.r", "c.xml", 0, true},
      {"missing log", "nothing.r", "d.xml", 1, false},
      {"log is a folder", ".", "e.xml", 1, false},
      {"output folder missing", "flight.r", "no/f.xml", 1, false},
  };
  // Each case checks both the exit code and whether any output file was left behind.
  for (const Case& c : cases) {
    const auto output = dir / c.output;
    EXPECT_EQ(RunCommandLineConversion((dir / c.log).string(), output.string()), c.code) << c.name;
    EXPECT_EQ(std::filesystem::exists(output), c.written) << c.name;
  }
  // Even an empty log's report carries the "Time" header cell.
  EXPECT_NE(ReadBytes(dir / "b.xml").find("<ss:Data ss:Type=\"String\">Time</ss:Data>"), std::string::npos);
}

TEST(CommandLineConversion, AFailedConversionKeepsTheOldOutput) {
  TTempDir dir;
  WriteBytes(dir / "out.xml", "previous report");
  EXPECT_EQ(RunCommandLineConversion((dir / "nothing.r").string(), (dir / "out.xml").string()), 1);
  EXPECT_EQ(ReadBytes(dir / "out.xml"), "previous report");
}

TEST(CommandLineConversion, NeverWritesOverItsLogOrAnotherLog) {
  TTempDir dir;
  const std::string log = SampleLog(12);
  WriteBytes(dir / "flight.r", log);
  WriteBytes(dir / "older.R", "older log");
  // report.xml is a symbolic link to the log, and older.R holds no real log, yet both are refused.
  std::filesystem::create_symlink("flight.r", dir / "report.xml");
  for (const char* output : {"flight.r", "report.xml", "older.R"}) {
    EXPECT_EQ(RunCommandLineConversion((dir / "flight.r").string(), (dir / output).string()), 1) << output;
    EXPECT_TRUE(ConversionRefusal((dir / "flight.r").string(), (dir / output).string())) << output;
  }
  EXPECT_EQ(ReadBytes(dir / "flight.r"), log);
  EXPECT_EQ(ReadBytes(dir / "older.R"), "older log");
  // A fresh .xml name beside the log is allowed.
  EXPECT_FALSE(ConversionRefusal((dir / "flight.r").string(), (dir / "flight.xml").string()));
}
