// ventorel-export as users and scripts run it: its forms, options, exit codes and messages.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/version.h"
#include "tests/common/files.h"
#include "tests/common/readers.h"
#include "tools/flightgen.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ReadBytes;
using testsupport::TTempDir;
using testsupport::WriteBytes;

testsupport::TRunResult RunExport(std::vector<std::string> Arguments, const fs::path& WorkDir = {}) {
  Arguments.insert(Arguments.begin(), VENTOREL_EXPORT_PROGRAM);
  return testsupport::RunProgram(Arguments, WorkDir);
}

std::string SampleLog(int Records) {
  TFlightGenOptions options;
  options.Records = Records;
  return GenerateFlightLog(options);
}

TEST(ExportTool, OptionsAndUsageErrors) {
  TTempDir dir;
  WriteBytes(dir / "flight.r", SampleLog(20));
  struct TCase {
    std::vector<std::string> Arguments;
    int ExitCode;
    const char* Out;    // the start of standard output
    const char* Error;  // a piece of standard error
  } cases[] = {
      {{"--version"}, 0, "ventorel-export ", ""},
      {{"--help"}, 0, "Converts flight logs", ""},
      {{"-h"}, 0, "Converts flight logs", ""},
      {{}, 2, "", "Usage: ventorel-export"},
      {{"flight.r"}, 2, "", "at least one output"},
      {{"flight.r", "out.txt"}, 2, "", "out.txt: unknown output format"},
      {{"--bogus", "flight.r", "out.xml"}, 2, "", "Usage: ventorel-export"},
      {{"missing.r", "out.xml"}, 1, "", "cannot read missing.r"},
      {{"flight.r", "out.xml", "out.ods", "out.kml"}, 0, "", ""},
  };
  for (const TCase& c : cases) {
    const testsupport::TRunResult run = RunExport(c.Arguments, dir.Path());
    std::string shown;
    for (const std::string& argument : c.Arguments) shown += " " + argument;
    EXPECT_EQ(run.ExitCode, c.ExitCode) << shown << "\n" << run.Err;
    EXPECT_EQ(run.Out.rfind(c.Out, 0), 0u) << shown << "\n" << run.Out;
    EXPECT_NE(run.Err.find(c.Error), std::string::npos) << shown << "\n" << run.Err;
  }
  EXPECT_EQ(RunExport({"--version"}).Out, std::string("ventorel-export ") + kVentorelVersion + "\n");
  EXPECT_FALSE(fs::exists(dir / "out.txt"));
  for (const char* name : {"out.xml", "out.ods", "out.kml"}) EXPECT_GT(fs::file_size(dir / name), 0u) << name;
}

// An output that is the log itself, through any of its names, is refused with a message naming
// both; the other outputs are still written and the log is untouched.
TEST(ExportTool, NeverWritesOverTheLog) {
  TTempDir dir;
  const std::string log = SampleLog(30);
  WriteBytes(dir / "flight.r", log);
  fs::create_symlink("flight.r", dir / "link.kml");
  fs::create_hard_link(dir / "flight.r", dir / "hard.xml");
  const testsupport::TRunResult run = RunExport({"flight.r", "link.kml", "hard.xml", "good.ods"}, dir.Path());
  EXPECT_EQ(run.ExitCode, 1);
  for (const char* output : {"link.kml", "hard.xml"})
    EXPECT_NE(run.Err.find(std::string(output) + " is the flight log flight.r itself"), std::string::npos) << run.Err;
  EXPECT_EQ(ReadBytes(dir / "flight.r"), log);
  EXPECT_TRUE(fs::is_symlink(dir / "link.kml"));
  EXPECT_GT(fs::file_size(dir / "good.ods"), 0u);
}

}  // namespace
