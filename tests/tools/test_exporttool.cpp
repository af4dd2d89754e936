// ventorel-export as users and scripts run it: its forms, options, exit codes and messages.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "base/version.h"
#include "tests/common/environment.h"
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
      {{"flight.r", "out.GPX", "out.csv"}, 0, "", ""},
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
  for (const char* name : {"out.xml", "out.ods", "out.kml", "out.GPX", "out.csv"})
    EXPECT_GT(fs::file_size(dir / name), 0u) << name;
  EXPECT_EQ(ReadBytes(dir / "out.csv").rfind("record,time,utc,", 0), 0u);
  EXPECT_NE(ReadBytes(dir / "out.GPX").find("<trk>"), std::string::npos);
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

namespace {

// The last line of standard error and the lines before it.
std::string LastLine(const std::string& Text) {
  const size_t end = Text.find_last_not_of('\n');
  if (end == std::string::npos) return "";
  const size_t start = Text.rfind('\n', end);
  return Text.substr(start == std::string::npos ? 0 : start + 1, end - (start == std::string::npos ? 0 : start + 1) + 1);
}

class BatchTest : public testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(Dir / "a");
    fs::create_directories(Dir / "b");
    WriteBytes(Dir / "a" / "one.r", SampleLog(40));
    WriteBytes(Dir / "a" / "two.R", SampleLog(41));
    WriteBytes(Dir / "b" / "one.r", SampleLog(42));
  }
  testsupport::TRunResult Run(const std::vector<std::string>& Arguments) { return RunExport(Arguments, Dir.Path()); }
  TTempDir Dir;
};

TEST_F(BatchTest, NamesOutputsAfterTheirLogsBesideThemOrInAFolder) {
  testsupport::TRunResult run = Run({"--to", "xml,kml", "a/one.r", "a/two.R"});
  EXPECT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_EQ(run.Err, "2 converted, 0 failed\n");
  for (const char* name : {"a/one.xml", "a/one.kml", "a/two.xml", "a/two.kml"})
    EXPECT_GT(fs::file_size(Dir / name), 0u) << name;

  run = Run({"--to", "ods,gpx,csv", "--out-dir", "reports/2024", "--jobs", "2", "a/one.r", "b/../a/two.R"});
  EXPECT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_EQ(testsupport::ListFolder(Dir / "reports" / "2024"),
            (std::vector<std::string>{"one.csv", "one.gpx", "one.ods", "two.csv", "two.gpx", "two.ods"}));
}

TEST_F(BatchTest, CollidingOutputsAreAUsageErrorBeforeAnythingIsWritten) {
  fs::create_directory_symlink("a", Dir / "same-as-a");
  const std::vector<std::string> collisions[] = {
      {"--to", "xml", "--out-dir", "out", "a/one.r", "b/one.r"},      // two logs of one name
      {"--to", "xml", "--out-dir", "out", "a/one.r", "a/one.r"},      // one log twice
      {"--to", "kml", "a/one.r", "a/./one.r"},                        // one log, two spellings
      {"--to", "kml", "a/one.r", "same-as-a/one.r"},                  // through a linked folder
      {"--to", "xml,kml,xml", "--out-dir", "out", "a/one.r", "b/one.r"},  // a format named twice counts once
  };
  for (const std::vector<std::string>& arguments : collisions) {
    const testsupport::TRunResult run = Run(arguments);
    EXPECT_EQ(run.ExitCode, 2) << arguments.back() << "\n" << run.Err;
    EXPECT_NE(run.Err.find("would both write"), std::string::npos) << run.Err;
  }
  EXPECT_FALSE(fs::exists(Dir / "out"));
  EXPECT_FALSE(fs::exists(Dir / "a" / "one.kml"));
}

TEST_F(BatchTest, AFailingLogDoesNotStopTheOthers) {
  WriteBytes(Dir / "a" / "data.xml", SampleLog(10));  // a log whose name another log's output takes
  const std::string kept = ReadBytes(Dir / "a" / "data.xml");
  WriteBytes(Dir / "a" / "data.r", SampleLog(12));
  const testsupport::TRunResult run =
      Run({"--to", "xml", "--jobs", "3", "a/missing.r", "a/one.r", "a/data.r", "a/data.xml", "a/two.R"});
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_EQ(LastLine(run.Err), "3 converted, 2 failed");
  EXPECT_NE(run.Err.find("a/missing.r: cannot read"), std::string::npos) << run.Err;
  EXPECT_NE(run.Err.find("a/data.r: a/data.xml is the flight log a/data.xml itself"), std::string::npos) << run.Err;
  EXPECT_EQ(ReadBytes(Dir / "a" / "data.xml"), kept);
  for (const char* name : {"a/one.xml", "a/two.xml", "a/data.xml.xml"}) EXPECT_TRUE(fs::exists(Dir / name)) << name;
  EXPECT_EQ(run.Err.find('\r'), std::string::npos) << "no progress line when standard error is no terminal";
}

TEST_F(BatchTest, UsageErrors) {
  const std::vector<std::string> cases[] = {
      {"--to", "pdf", "a/one.r"},
      {"--to", "", "a/one.r"},
      {"--to", "xml,", "a/one.r"},
      {"--to", "xml", "--jobs", "0", "a/one.r"},
      {"--to", "xml"},
      {"--out-dir", "out", "a/one.r", "x.xml"},
      {"--jobs", "2", "a/one.r", "x.xml"},
  };
  for (const std::vector<std::string>& arguments : cases) {
    const testsupport::TRunResult run = Run(arguments);
    std::string shown;
    for (const std::string& argument : arguments) shown += " " + argument;
    EXPECT_EQ(run.ExitCode, 2) << shown << "\n" << run.Err;
    EXPECT_NE(run.Err.find("ventorel-export: "), std::string::npos) << shown;
  }
  EXPECT_FALSE(fs::exists(Dir / "out"));
  EXPECT_FALSE(fs::exists(Dir / "x.xml"));
  EXPECT_FALSE(fs::exists(Dir / "a" / "one.xml"));
}

// One worker or several: the same files, byte for byte (the reports' time of making fixed by
// SOURCE_DATE_EPOCH, which the runs inherit).
TEST_F(BatchTest, ParallelJobsWriteWhatOneJobWrites) {
  const testsupport::TScopedEnv clock("SOURCE_DATE_EPOCH", "1718440200");
  ASSERT_EQ(Run({"--to", "kml,xml,ods", "--out-dir", "serial", "--jobs", "1", "a/one.r", "a/two.R"}).ExitCode, 0);
  ASSERT_EQ(Run({"--to", "kml,xml,ods", "--out-dir", "parallel", "--jobs", "2", "a/one.r", "a/two.R"}).ExitCode, 0);
  for (const char* name : {"one.kml", "two.kml", "one.xml", "two.xml", "one.ods", "two.ods"})
    EXPECT_EQ(ReadBytes(Dir / "serial" / name), ReadBytes(Dir / "parallel" / name)) << name;
}

}  // namespace

namespace {

TEST(ExportToolSummary, EachFormAndALogThatCannotBeOpened) {
  TTempDir dir;
  WriteBytes(dir / "one.r", SampleLog(40));
  std::string cut = SampleLog(40);
  cut.resize(512 + 512 + 2 + 3 * 30 + 7);  // header block, 17 + 3 records and a cut one: a warning, no failure
  WriteBytes(dir / "cut.r", cut);

  testsupport::TRunResult run = RunExport({"--summary", "--json", "one.r", "missing.r", "cut.r"}, dir.Path());
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_NE(run.Err.find("cannot read missing.r"), std::string::npos) << run.Err;
  EXPECT_NE(run.Err.find("cut.r: Error: Wrong length!"), std::string::npos) << run.Err;
  EXPECT_EQ(run.Out.rfind("[{\"file\":\"one.r\",\"records\":40,", 0), 0u) << run.Out;
  EXPECT_NE(run.Out.find("},{\"file\":\"cut.r\",\"records\":20,"), std::string::npos) << run.Out;
  EXPECT_EQ(run.Out.find("missing"), std::string::npos);

  run = RunExport({"--summary", "--csv", "one.r", "cut.r"}, dir.Path());
  EXPECT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_EQ(run.Out.rfind("file,records,version,start_date,", 0), 0u) << run.Out;
  EXPECT_EQ(std::count(run.Out.begin(), run.Out.end(), '\n'), 3) << run.Out;
  EXPECT_NE(run.Out.find("\r\none.r,40,2,"), std::string::npos) << run.Out;

  run = RunExport({"--summary", "one.r", "cut.r"}, dir.Path());
  EXPECT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_NE(run.Out.find("one.r\n"), std::string::npos) << run.Out;
  EXPECT_NE(run.Out.find("\n\nFile:"), std::string::npos) << "a blank line between the blocks\n" << run.Out;

  for (const std::vector<std::string>& usage : {std::vector<std::string>{"--json", "one.r"},
                                                std::vector<std::string>{"--summary", "--json", "--csv", "one.r"},
                                                std::vector<std::string>{"--summary", "--to", "xml", "one.r"},
                                                std::vector<std::string>{"--summary"}})
    EXPECT_EQ(RunExport(usage, dir.Path()).ExitCode, 2) << usage.front() << " " << usage.back();
}

}  // namespace
