// The program entry's decision over the command line, and the program itself answering options
// and refusing conversions without ever starting the window system.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/commandline.h"
#include "base/version.h"
#include "tests/common/files.h"
#include "tests/common/readers.h"
#include "tools/flightgen.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ReadBytes;
using testsupport::TTempDir;
using testsupport::WriteBytes;
using TMode = TEntryDecision::TMode;

std::string SampleLog() {
  TFlightGenOptions options;
  options.Records = 20;
  return GenerateFlightLog(options);
}

TEST(Entry, OptionsAndArgumentCounts) {
  struct TCase {
    std::vector<std::string> Arguments;
    TMode Mode;
    int ExitCode;
    bool UsageOnError;  // a usage line on standard error
  } cases[] = {
      {{}, TMode::Window, 0, false},
      {{"--help"}, TMode::Exit, 0, false},
      {{"-h"}, TMode::Exit, 0, false},
      {{"--version"}, TMode::Exit, 0, false},
      {{"-x"}, TMode::Exit, 2, true},
      {{"--bogus"}, TMode::Exit, 2, true},
      {{"-"}, TMode::Exit, 2, true},
      {{"--"}, TMode::Exit, 2, true},
      {{"flight.r"}, TMode::Window, 0, false},
      {{"flight.r", "--help"}, TMode::Exit, 2, true},
      {{"--to", "out.xml"}, TMode::Exit, 2, true},
      {{"-x", "out.xml"}, TMode::Convert, 0, false},  // one dash: a file name like any other
      {{"flight.r", "out.xml"}, TMode::Convert, 0, false},
      {{"a", "b", "c"}, TMode::Window, 0, false},
      {{"--help", "--version", "x"}, TMode::Window, 0, false},
  };
  for (const TCase& c : cases) {
    std::string shown;
    for (const std::string& argument : c.Arguments) shown += " '" + argument + "'";
    const TEntryDecision decision = DecideEntry(c.Arguments);
    EXPECT_EQ(decision.Mode, c.Mode) << shown;
    EXPECT_EQ(decision.ExitCode, c.ExitCode) << shown;
    EXPECT_EQ(decision.Error.find("Usage: ventorel") != std::string::npos, c.UsageOnError) << shown;
    if (c.UsageOnError) {
      EXPECT_EQ(decision.Output, "") << shown;
    }
  }
  EXPECT_EQ(DecideEntry({"--version"}).Output, std::string("ventorel ") + kVentorelVersion + "\n");
  EXPECT_EQ(DecideEntry({"--help"}).Output, EntryUsage());
  EXPECT_EQ(DecideEntry({"flight.r"}).LogFile, "flight.r");
  EXPECT_EQ(DecideEntry({"a", "b", "c"}).LogFile, "") << "three arguments are not used";
  const TEntryDecision convert = DecideEntry({"flight.r", "out.xml"});
  EXPECT_EQ(convert.LogFile, "flight.r");
  EXPECT_EQ(convert.OutputFile, "out.xml");
}

// OUT is the log itself, through any name, or another flight log: refused before anything is
// written, with one line that says why.
TEST(Entry, AConversionNeverReplacesALog) {
  TTempDir dir;
  const std::string log = SampleLog();
  WriteBytes(dir / "flight.r", log);
  fs::create_symlink("flight.r", dir / "link.xml");
  fs::create_hard_link(dir / "flight.r", dir / "hard.xml");
  fs::create_directory(dir / "sub");
  WriteBytes(dir / "other.R", "another log");
  const std::string flight = (dir / "flight.r").string();
  const std::string cases[] = {
      flight,                                  // the same path
      (dir / "sub" / ".." / "flight.r").string(),  // another spelling of it
      (dir / "link.xml").string(),             // a symbolic link to it
      (dir / "hard.xml").string(),             // a hard link to it
      (dir / "other.R").string(),              // another flight log
      (dir / "new.r").string(),                // a log that does not exist yet
  };
  for (const std::string& output : cases) {
    const TEntryDecision decision = DecideEntry({flight, output});
    EXPECT_EQ(decision.Mode, TMode::Exit) << output;
    EXPECT_EQ(decision.ExitCode, 1) << output;
    EXPECT_TRUE(decision.Error.ends_with("it was not written\n")) << decision.Error;
    EXPECT_EQ(std::count(decision.Error.begin(), decision.Error.end(), '\n'), 1) << decision.Error;
  }
  EXPECT_EQ(ReadBytes(dir / "flight.r"), log);
  EXPECT_EQ(ReadBytes(dir / "other.R"), "another log");
  EXPECT_FALSE(fs::exists(dir / "new.r"));
  EXPECT_TRUE(fs::is_symlink(dir / "link.xml"));
}

// The real program, on a window system that does not exist: what needs no window never notices.
TEST(Entry, TheProgramAnswersWithoutAWindowSystem) {
  TTempDir dir;
  const std::string log = SampleLog();
  WriteBytes(dir / "flight.r", log);
  const std::string flight = (dir / "flight.r").string();
  const std::vector<std::string> environment = {"QT_QPA_PLATFORM=no-such-platform", "DISPLAY=", "WAYLAND_DISPLAY="};
  struct TCase {
    std::vector<std::string> Arguments;
    int ExitCode;
    std::string Out;  // the start of standard output
    bool ErrorLine;   // something on standard error
  } cases[] = {
      {{"--help"}, 0, "Usage: ventorel", false},
      {{"-h"}, 0, "Usage: ventorel", false},
      {{"--version"}, 0, std::string("ventorel ") + kVentorelVersion + "\n", false},
      {{"--bogus"}, 2, "", true},
      {{flight, "--help"}, 2, "", true},
      {{flight, flight}, 1, "", true},
      {{flight, (dir / "copy.r").string()}, 1, "", true},
      {{flight, (dir / "out.xml").string()}, 0, "", false},
  };
  for (const TCase& c : cases) {
    std::vector<std::string> argv = {VENTOREL_PROGRAM};
    argv.insert(argv.end(), c.Arguments.begin(), c.Arguments.end());
    const testsupport::TRunResult run = testsupport::RunProgram(argv, {}, environment);
    const std::string shown = c.Arguments.front();
    EXPECT_EQ(run.ExitCode, c.ExitCode) << shown << "\n" << run.Err;
    EXPECT_EQ(run.Out.substr(0, c.Out.size()), c.Out) << shown;
    EXPECT_EQ(!run.Err.empty(), c.ErrorLine) << shown << "\n" << run.Err;
    EXPECT_EQ(run.Err.find("no-such-platform"), std::string::npos) << shown << ": the window system was started";
  }
  EXPECT_EQ(ReadBytes(dir / "flight.r"), log);
  EXPECT_FALSE(fs::exists(dir / "copy.r"));
  EXPECT_FALSE(fs::exists(dir / "--help"));
  EXPECT_EQ(ReadBytes(dir / "out.xml").rfind("<?xml", 0), 0u);
}

}  // namespace
