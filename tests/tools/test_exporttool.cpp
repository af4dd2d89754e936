// ventorel-export as users and scripts run it: its forms, options, exit codes and messages.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <regex>
#include <string>
#include <utility>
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

// Puts the program path, VENTOREL_EXPORT_PROGRAM, in front of Arguments and runs it in WorkDir;
// Arguments is taken by value, so the caller's vector is left as it was.
testsupport::TRunResult RunExport(std::vector<std::string> Arguments, const fs::path& WorkDir = {}) {
  Arguments.insert(Arguments.begin(), VENTOREL_EXPORT_PROGRAM);
  return testsupport::RunProgram(Arguments, WorkDir);
}

// A generated flight log with Records records and every other generator option left as it is.
std::string SampleLog(int Records) {
  TFlightGenOptions options;
  options.Records = Records;
  return GenerateFlightLog(options);
}

// Exit code 0 is success, 1 a log or output that failed, 2 a usage error; Out must start standard
// output and Error occur anywhere in standard error, and an empty string passes both checks, since
// rfind("", 0) and find("") both give 0.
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
      {{"missing.r", "out.xml"}, 1, "", "missing.r: cannot read: "},
      {{"flight.r", "out.xml", "out.ods", "out.kml"}, 0, "", ""},
      {{"flight.r", "out.GPX", "out.csv"}, 0, "", ""},
  };
  // Every case runs in the same folder, so the outputs of the successful cases are still there for
  // the checks after the loop.
  for (const TCase& c : cases) {
    const testsupport::TRunResult run = RunExport(c.Arguments, dir.Path());
    std::string shown;
    for (const std::string& argument : c.Arguments) shown += " " + argument;
    EXPECT_EQ(run.ExitCode, c.ExitCode) << shown << "\n" << run.Err;
    EXPECT_EQ(run.Out.rfind(c.Out, 0), 0u) << shown << "\n" << run.Out;
    EXPECT_NE(run.Err.find(c.Error), std::string::npos) << shown << "\n" << run.Err;
  }
  // Run without a folder; the version line is the program name, a space, kVentorelVersion and a
  // newline, and nothing more.
  EXPECT_EQ(RunExport({"--version"}).Out, std::string("ventorel-export ") + kVentorelVersion + "\n");
  // An unknown output format stops the run before any output is written.
  EXPECT_FALSE(fs::exists(dir / "out.txt"));
  for (const char* name : {"out.xml", "out.ods", "out.kml", "out.GPX", "out.csv"})
    EXPECT_GT(fs::file_size(dir / name), 0u) << name;
  // Output formats go by extension in either case: out.GPX is written as GPX.
  EXPECT_EQ(ReadBytes(dir / "out.csv").rfind("record,time,utc,", 0), 0u);
  EXPECT_NE(ReadBytes(dir / "out.GPX").find("<trk>"), std::string::npos);
}

// An output that is the log itself, through any of its names, is refused with a message naming
// both; the other outputs are still written and the log is untouched.
TEST(ExportTool, NeverWritesOverTheLog) {
  // link.kml is a symbolic link and hard.xml a hard link to the log, so both outputs name the
  // log's file by another name.
  TTempDir dir;
  const std::string log = SampleLog(30);
  WriteBytes(dir / "flight.r", log);
  fs::create_symlink("flight.r", dir / "link.kml");
  fs::create_hard_link(dir / "flight.r", dir / "hard.xml");
  const testsupport::TRunResult run = RunExport({"flight.r", "link.kml", "hard.xml", "good.ods"}, dir.Path());
  // Exit code 1, not 2: the refusal counts as a failure, and good.ods is still written.
  EXPECT_EQ(run.ExitCode, 1);
  for (const char* output : {"link.kml", "hard.xml"})
    EXPECT_NE(run.Err.find(std::string(output) + " is the flight log flight.r itself"), std::string::npos) << run.Err;
  EXPECT_EQ(ReadBytes(dir / "flight.r"), log);
  // The link itself is left in place, not replaced by a file.
  EXPECT_TRUE(fs::is_symlink(dir / "link.kml"));
  EXPECT_GT(fs::file_size(dir / "good.ods"), 0u);
}

}  // namespace

namespace {

// The last line of standard error and the lines before it.
std::string LastLine(const std::string& Text) {
  // Trailing newlines are skipped, then the line runs from just after the newline before it: for
  // "a\nb\n\n" end is the index of b, start is 1, and the result is "b"; text that is empty or
  // holds only newlines gives "".
  const size_t end = Text.find_last_not_of('\n');
  if (end == std::string::npos) return "";
  const size_t start = Text.rfind('\n', end);
  return Text.substr(start == std::string::npos ? 0 : start + 1, end - (start == std::string::npos ? 0 : start + 1) + 1);
}

// Each test gets its own temporary folder with three logs of 40, 41 and 42 records: two share the
// stem "one" in different folders, and two.R has an upper-case extension.
class BatchTest : public testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(Dir / "a");
    fs::create_directories(Dir / "b");
    WriteBytes(Dir / "a" / "one.r", SampleLog(40));
    WriteBytes(Dir / "a" / "two.R", SampleLog(41));
    WriteBytes(Dir / "b" / "one.r", SampleLog(42));
  }
  // Relative paths in Arguments resolve against Dir.
  testsupport::TRunResult Run(const std::vector<std::string>& Arguments) { return RunExport(Arguments, Dir.Path()); }
  TTempDir Dir;
};

TEST_F(BatchTest, NamesOutputsAfterTheirLogsBesideThemOrInAFolder) {
  // Without --out-dir each output goes beside its log, named from the log's stem plus the format's
  // extension; standard error ends with the count line.
  testsupport::TRunResult run = Run({"--to", "xml,kml", "a/one.r", "a/two.R"});
  EXPECT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_EQ(run.Err, "2 converted, 0 failed\n");
  for (const char* name : {"a/one.xml", "a/one.kml", "a/two.xml", "a/two.kml"})
    EXPECT_GT(fs::file_size(Dir / name), 0u) << name;

  // --out-dir creates missing folders (reports/2024 does not exist beforehand), and "b/../a/two.R"
  // still names its outputs after the stem two.
  run = Run({"--to", "ods,gpx,csv", "--out-dir", "reports/2024", "--jobs", "2", "a/one.r", "b/../a/two.R"});
  EXPECT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_EQ(testsupport::ListFolder(Dir / "reports" / "2024"),
            (std::vector<std::string>{"one.csv", "one.gpx", "one.ods", "two.csv", "two.gpx", "two.ods"}));
}

TEST_F(BatchTest, CollidingOutputsAreAUsageErrorBeforeAnythingIsWritten) {
  // same-as-a reaches folder a through a symbolic link, for the fourth case.
  fs::create_directory_symlink("a", Dir / "same-as-a");
  const std::vector<std::string> collisions[] = {
      {"--to", "xml", "--out-dir", "out", "a/one.r", "b/one.r"},      // two logs of one name
      {"--to", "xml", "--out-dir", "out", "a/one.r", "a/one.r"},      // one log twice
      {"--to", "kml", "a/one.r", "a/./one.r"},                        // one log, two spellings
      {"--to", "kml", "a/one.r", "same-as-a/one.r"},                  // through a linked folder
      {"--to", "xml,kml,xml", "--out-dir", "out", "a/one.r", "b/one.r"},  // a format named twice counts once
  };
  // Each collision is a usage error, exit code 2, and its message says that two outputs would both
  // write one file.
  for (const std::vector<std::string>& arguments : collisions) {
    const testsupport::TRunResult run = Run(arguments);
    EXPECT_EQ(run.ExitCode, 2) << arguments.back() << "\n" << run.Err;
    EXPECT_NE(run.Err.find("would both write"), std::string::npos) << run.Err;
  }
  // No case wrote anything: the out folder was never made and no kml appeared beside a/one.r.
  EXPECT_FALSE(fs::exists(Dir / "out"));
  EXPECT_FALSE(fs::exists(Dir / "a" / "one.kml"));
}

TEST_F(BatchTest, AFailingLogDoesNotStopTheOthers) {
  WriteBytes(Dir / "a" / "data.xml", SampleLog(10));  // a log whose name another log's output takes
  const std::string kept = ReadBytes(Dir / "a" / "data.xml");
  // data.r's xml output would be a/data.xml, another log's own file, so data.r fails with that
  // message, while data.xml converts to data.xml.xml, its whole name plus the extension.
  WriteBytes(Dir / "a" / "data.r", SampleLog(12));
  const testsupport::TRunResult run =
      Run({"--to", "xml", "--jobs", "3", "a/missing.r", "a/one.r", "a/data.r", "a/data.xml", "a/two.R"});
  // missing.r and data.r fail; one.r, data.xml and two.R convert, so 3 converted, 2 failed and
  // exit code 1.
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_EQ(LastLine(run.Err), "3 converted, 2 failed");
  EXPECT_NE(run.Err.find("a/missing.r: cannot read"), std::string::npos) << run.Err;
  EXPECT_NE(run.Err.find("a/data.r: a/data.xml is the flight log a/data.xml itself"), std::string::npos) << run.Err;
  // The log that another log's output would have replaced keeps its bytes.
  EXPECT_EQ(ReadBytes(Dir / "a" / "data.xml"), kept);
  for (const char* name : {"a/one.xml", "a/two.xml", "a/data.xml.xml"}) EXPECT_TRUE(fs::exists(Dir / name)) << name;
  EXPECT_EQ(run.Err.find('\r'), std::string::npos) << "no progress line when standard error is no terminal";
}

TEST_F(BatchTest, UsageErrors) {
  // An unknown format, an empty list, an empty item after a comma, zero jobs, no logs, and
  // --out-dir or --jobs in the form that names its outputs itself and has no --to.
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
  // None of these runs writes anything.
  EXPECT_FALSE(fs::exists(Dir / "out"));
  EXPECT_FALSE(fs::exists(Dir / "x.xml"));
  EXPECT_FALSE(fs::exists(Dir / "a" / "one.xml"));
}

// One worker or several: the same files, byte for byte (the reports' time of making fixed by
// SOURCE_DATE_EPOCH, which the runs inherit).
TEST_F(BatchTest, ParallelJobsWriteWhatOneJobWrites) {
  // TScopedEnv sets the variable for the rest of this test, and both runs below inherit it.
  const testsupport::TScopedEnv clock("SOURCE_DATE_EPOCH", "1718440200");
  ASSERT_EQ(Run({"--to", "kml,xml,ods", "--out-dir", "serial", "--jobs", "1", "a/one.r", "a/two.R"}).ExitCode, 0);
  ASSERT_EQ(Run({"--to", "kml,xml,ods", "--out-dir", "parallel", "--jobs", "2", "a/one.r", "a/two.R"}).ExitCode, 0);
  // Each of the six files must be the same from one job as from two.
  for (const char* name : {"one.kml", "two.kml", "one.xml", "two.xml", "one.ods", "two.ods"})
    EXPECT_EQ(ReadBytes(Dir / "serial" / name), ReadBytes(Dir / "parallel" / name)) << name;
}

}  // namespace

namespace {

TEST(ExportToolSummary, EachFormAndALogThatCannotBeOpened) {
  TTempDir dir;
  WriteBytes(dir / "one.r", SampleLog(40));
  // 512 + 512 + 2 + 3 × 30 + 7 = 1123 bytes; 17 records fill the first record block as 2 + 17 × 30
  // = 512, so the 3 after the second block's 2 bytes make 20, and 7 bytes of a 21st follow.
  std::string cut = SampleLog(40);
  cut.resize(512 + 512 + 2 + 3 * 30 + 7);  // header block, 17 + 3 records and a cut one: a warning, no failure
  WriteBytes(dir / "cut.r", cut);

  // The missing log gives exit code 1 and appears only on standard error; cut.r gets its warning
  // and is still summarised with 20 records.
  testsupport::TRunResult run = RunExport({"--summary", "--json", "one.r", "missing.r", "cut.r"}, dir.Path());
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_NE(run.Err.find("missing.r: cannot read: "), std::string::npos) << run.Err;
  EXPECT_NE(run.Err.find("cut.r: warning: the log is cut short; using the 20 records before the cut\n"),
            std::string::npos)
      << run.Err;
  // The JSON has no spaces between tokens, so the exact start of the first object can be matched.
  EXPECT_EQ(run.Out.rfind("[{\"file\":\"one.r\",\"records\":40,", 0), 0u) << run.Out;
  EXPECT_NE(run.Out.find("},{\"file\":\"cut.r\",\"records\":20,"), std::string::npos) << run.Out;
  EXPECT_EQ(run.Out.find("missing"), std::string::npos);

  run = RunExport({"--summary", "--csv", "one.r", "cut.r"}, dir.Path());
  EXPECT_EQ(run.ExitCode, 0) << run.Err;
  // A header line and one row per log, each ending CR LF, so '\n' occurs 3 times; the third field,
  // the version, reads 2 for the generator's default log.
  EXPECT_EQ(run.Out.rfind("file,records,version,start_date,", 0), 0u) << run.Out;
  EXPECT_EQ(std::count(run.Out.begin(), run.Out.end(), '\n'), 3) << run.Out;
  EXPECT_NE(run.Out.find("\r\none.r,40,2,"), std::string::npos) << run.Out;

  run = RunExport({"--summary", "one.r", "cut.r"}, dir.Path());
  EXPECT_EQ(run.ExitCode, 0) << run.Err;
  // Each log gets its own block naming its file, with a blank line between blocks.
  EXPECT_NE(run.Out.find("one.r\n"), std::string::npos) << run.Out;
  EXPECT_NE(run.Out.find("\n\nFile:"), std::string::npos) << "a blank line between the blocks\n" << run.Out;

  // --json without --summary, two forms at once, --summary with --to, and --summary without logs
  // are each a usage error.
  for (const std::vector<std::string>& usage : {std::vector<std::string>{"--json", "one.r"},
                                                std::vector<std::string>{"--summary", "--json", "--csv", "one.r"},
                                                std::vector<std::string>{"--summary", "--to", "xml", "one.r"},
                                                std::vector<std::string>{"--summary"}})
    EXPECT_EQ(RunExport(usage, dir.Path()).ExitCode, 2) << usage.front() << " " << usage.back();
}

// A log whose events are known by hand, built record by record: the records' times a second apart
// from 10:30:00, all at home but for a gap without a position and a last stretch 0.001 degrees
// north, where the battery stays at 10.4 V (3 cells from a 12.0 V start: below 10.5 V) for four
// records.
std::string HandLog() {
  TFlightGenOptions options;
  std::vector<TFlyOSDRecord> records;
  // Eight records a second apart from 10:30:00; positions are in millionths of a degree (47397742
  // reads as 47.397742 in the JSON below), so the last four lie 1000 units, 0.001 degrees, north
  // of the first four.
  for (int i = 0; i < 8; ++i) {
    TFlyOSDRecord record{};
    record.Latitude = i < 4 ? 47397742 : 47398742;
    record.Longitude = 8545594;
    // Only record 3 is higher: 5000 shows as the maximum altitude of 500.0 m, so altitude counts
    // tenths of a metre.
    record.MSL_Altitude = i == 3 ? 5000 : 4300;
    record.Hour = 10;
    record.Minute = 30;
    record.Second = static_cast<uint8_t>(i);
    // 120 and 104 read as 12.0 V and 10.4 V, and current 10 as 1.0 A.
    record.SYSBatVol = i < 4 ? 120 : 104;
    record.SYSBatCur = 10;
    // Mode goes from 1 to 2 at record 1 and state from 0 to 1 at record 3.
    record.FlyMode = i == 0 ? 1 : 2;
    record.State = i < 3 ? 0 : 1;
    records.push_back(record);
  }
  // Record 2 alone has no position: lost at 0:02, regained at record 3.
  records[2].Latitude = records[2].Longitude = 0;
  return EncodeFlightLog(options, records);
}

TEST(ExportToolEvents, EachFormListsTheEventsOfEachLogInTheOrderGiven) {
  TTempDir dir;
  WriteBytes(dir / "hand.r", HandLog());
  WriteBytes(dir / "empty.r", "");
  WriteBytes(dir / "long.r", SampleLog(2400));

  testsupport::TRunResult run = RunExport({"--events", "hand.r", "empty.r", "long.r"}, dir.Path());
  EXPECT_EQ(run.ExitCode, 1);
  // The empty log's line is the whole of standard error; hand.r and long.r still get their lists,
  // and the one failure makes exit code 1.
  EXPECT_EQ(run.Err, "empty.r: no flight records: the file is empty\n");
  // Each line gives the time since the first record, the record's clock time and the event; events
  // of one record keep this order, as at 0:03, and 0.001 degrees of latitude gives the 111.2 m
  // from home.
  const std::string handText =
      "File: hand.r\n"
      "0:00  10:30:00  Max speed: 0.0\n"
      "0:00  10:30:00  Max current: 1.0 A\n"
      "0:01  10:30:01  Flight mode 1 -> 2\n"
      "0:02  10:30:02  Position lost\n"
      "0:03  10:30:03  State 0 -> 1\n"
      "0:03  10:30:03  Position regained\n"
      "0:03  10:30:03  Max altitude: 500.0 m\n"
      "0:04  10:30:04  Battery low: 10.4 V (3 cells, below 10.5 V)\n"
      "0:04  10:30:04  Min voltage: 10.4 V\n"
      "0:04  10:30:04  Max distance from home: 111.2 m\n";
  // The list must be followed by exactly one blank line before the next log's list.
  ASSERT_EQ(run.Out.substr(0, handText.size() + 1), handText + "\n") << "a blank line between the lists\n" << run.Out;
  EXPECT_EQ(run.Out.substr(handText.size() + 1).rfind("File: long.r\n", 0), 0u) << run.Out;

  run = RunExport({"--events", "--json", "hand.r"}, dir.Path());
  EXPECT_EQ(run.ExitCode, 0) << run.Err;
  const nlohmann::json logs = nlohmann::json::parse(run.Out);
  // One object per log, with its file name and an array of events.
  ASSERT_EQ(logs.size(), 1u);
  EXPECT_EQ(logs[0]["file"], "hand.r");
  const nlohmann::json& events = logs[0]["events"];
  // Indexes follow the text list: 0 max speed, 2 the mode change, 3 position lost, 4 the state
  // change, 7 battery low; a lost position has null coordinates, and the mode change carries
  // record 1's position, still at home.
  struct TJsonCase {
    size_t Index;
    nlohmann::json Expected;  // the fields checked
  } jsonCases[] = {
      {0, {{"record", 0}, {"elapsed_s", 0}, {"time", "10:30:00"}, {"kind", "max_speed"}, {"value", 0.0}}},
      {2, {{"record", 1}, {"kind", "mode"}, {"from", 1}, {"to", 2}, {"lat", 47.397742}, {"lon", 8.545594}}},
      {3, {{"record", 2}, {"elapsed_s", 2}, {"kind", "position_lost"}, {"lat", nullptr}, {"lon", nullptr}}},
      {4, {{"record", 3}, {"kind", "state"}, {"from", 0}, {"to", 1}}},
      {7, {{"record", 4}, {"kind", "battery_low"}, {"cells", 3}, {"voltage_v", 10.4}, {"threshold_v", 10.5},
           {"lat", 47.398742}}},
  };
  ASSERT_EQ(events.size(), 10u) << run.Out;
  for (const TJsonCase& c : jsonCases)
    for (const auto& [key, value] : c.Expected.items()) EXPECT_EQ(events[c.Index][key], value) << c.Index << " " << key;

  run = RunExport({"--events", "--csv", "hand.r", "long.r"}, dir.Path());
  EXPECT_EQ(run.ExitCode, 0) << run.Err;
  // A header, then one row per event of every log; hand.r's ten events take rows 1 to 10, so more
  // than 11 rows means long.r gave at least one event.
  const testsupport::TTable rows = testsupport::ParseCsv(run.Out);
  ASSERT_GT(rows.size(), 11u) << run.Out;
  const std::vector<std::string> header = {"file", "record", "elapsed_s", "time", "kind", "from", "to", "cells",
                                           "voltage_v", "threshold_v", "value", "lat", "lon"};
  EXPECT_EQ(rows[0], header);
  // Which of the columns after kind each kind fills.
  const std::map<std::string, std::string> filled = {
      {"mode", "from to lat lon"},           {"state", "from to lat lon"},
      {"position_lost", ""},                 {"position_regained", "lat lon"},
      {"battery_low", "cells voltage_v threshold_v lat lon"},
      {"max_altitude", "value lat lon"},     {"max_speed", "value lat lon"},
      {"max_current", "value lat lon"},      {"min_voltage", "value lat lon"},
      {"max_distance", "value lat lon"},
  };
  // Every row has all 13 columns, and the non-empty ones from index 5 on, joined by spaces, must
  // be exactly those listed for the row's kind.
  for (size_t i = 1; i < rows.size(); ++i) {
    const std::vector<std::string>& row = rows[i];
    ASSERT_EQ(row.size(), header.size()) << i;
    EXPECT_EQ(row[0], i <= 10 ? "hand.r" : "long.r");
    std::string columns;
    for (size_t column = 5; column < row.size(); ++column)
      if (!row[column].empty()) columns += (columns.empty() ? "" : " ") + header[column];
    ASSERT_TRUE(filled.contains(row[4])) << row[4];
    EXPECT_EQ(columns, filled.at(row[4])) << "row " << i << ": " << row[4];
  }
  // Row 8 is hand.r's eighth event, battery low at record 4, with the last stretch's position.
  EXPECT_EQ(rows[8], (std::vector<std::string>{"hand.r", "4", "4", "10:30:04", "battery_low", "", "", "3", "10.4",
                                               "10.5", "", "47.398742", "8.545594"}));

  // A usage error here writes nothing to standard output.
  for (const std::vector<std::string>& usage : {std::vector<std::string>{"--csv", "hand.r"},
                                                std::vector<std::string>{"--events", "--json", "--csv", "hand.r"},
                                                std::vector<std::string>{"--events", "--summary", "hand.r"},
                                                std::vector<std::string>{"--events", "--to", "gpx", "hand.r"},
                                                std::vector<std::string>{"--events"}}) {
    const testsupport::TRunResult refused = RunExport(usage, dir.Path());
    EXPECT_EQ(refused.ExitCode, 2) << usage.front() << " " << usage.back();
    EXPECT_EQ(refused.Out, "");
  }
}

}  // namespace

namespace {

// What a card may hold besides good flights, each with the one line every form says about it
// ("NAME: " and this) and the records it converts to; none for a failed log. Built in code: the
// sample generator's logs, cut or changed.
struct TOddLog {
  std::string Name;
  std::optional<std::string> Bytes;  // nullopt: a folder of that name
  std::string Said;                  // empty: nothing is said
  int Records;                       // 0: the log fails and nothing is written for it
};

std::string SampleLogOf(int Version, int Records) {
  TFlightGenOptions options;
  options.Version = Version;
  options.Records = Records;
  return GenerateFlightLog(options);
}

// A 512-byte block with this tag and record count byte, zeros after.
std::string Block(char Tag, char Count) {
  // Byte 0 is the tag and byte 1 the record count; every other byte stays zero.
  std::string block(512, '\0');
  block[0] = Tag;
  block[1] = Count;
  return block;
}

// Fifteen logs: ten fail, four convert after a warning and good.r converts with nothing said.
std::vector<TOddLog> OddLogs() {
  // 40-record logs of versions 1 and 2; most odd logs below are prefixes of them.
  const std::string v1 = SampleLogOf(1, 40);
  const std::string v2 = SampleLogOf(2, 40);
  // The reason shared by the two logs whose blocks hold no usable record.
  const std::string noBlock = "no flight records: none of the log's blocks holds a record";
  // firstcut.r holds the header, a block's 2 bytes and 29 bytes of a 30-byte record, so no record;
  // cutone.r holds one full record and 5 bytes after it; foreign.r's second block claims 200
  // records (0xC8), far more than records of 30 bytes fit in 512.
  return {
      {"empty.r", "", "no flight records: the file is empty", 0},
      {"byte.r", "\x02", "no flight records: the file is too short for one record", 0},
      {"short.r", v1.substr(0, 31), "no flight records: the file is too short for one record", 0},
      {"notes.r", "Flight notes: gusty, landed at 10:42.\n", "not a flight log: no known log version and no record", 0},
      {"cuthead.r", v2.substr(0, 18), "no flight records: the file ends inside the log header", 0},
      {"header.r", v2.substr(0, 512), "no flight records: the log holds its header and no record", 0},
      {"firstcut.r", v2.substr(0, 512 + 2 + 29), "no flight records: the log holds its header and no record", 0},
      // Blocks of another tag, and of the log's tag with an impossible count.
      {"foreign.r", v2.substr(0, 512) + Block('\x09', '\x05') + Block('\x02', '\xC8'), noBlock, 0},
      {"blank.r", Block('\x01', '\0') + Block('\x01', '\0'), noBlock, 0},
      {"folder.r", std::nullopt, "not a flight log: it is a folder", 0},
      {"cut.r", v2.substr(0, 512 + 512 + 2 + 3 * 30 + 7), "warning: the log is cut short; using the 20 records before the cut", 20},
      {"cutone.r", v2.substr(0, 512 + 2 + 30 + 5), "warning: the log is cut short; using the 1 record before the cut", 1},
      {"odd.r", SampleLogOf(3, 5), "warning: unknown log version 3, read as version 1; using its 5 records", 5},
      {"oddcut.r", SampleLogOf(3, 40).substr(0, 512 + 2 + 2 * 30 + 1),
       "warning: unknown log version 3, read as version 1, and the log is cut short; using the 19 records before the cut", 19},
      {"good.r", v2, "", 40},
  };
}

void WriteOddLogs(const fs::path& Dir, const std::vector<TOddLog>& Logs) {
  for (const TOddLog& log : Logs) {
    if (log.Bytes) {
      // An empty string still makes a file, of zero bytes, as for empty.r.
      WriteBytes(Dir / log.Name, *log.Bytes);
    } else {
      fs::create_directory(Dir / log.Name);
    }
  }
}

// Drops the last two characters, the ".r" each odd log's name ends with: "cutone.r" gives
// "cutone".
std::string Stem(const std::string& Name) { return Name.substr(0, Name.size() - 2); }

// The line said about Log, with its line end; empty when nothing is said.
std::string SaidLine(const TOddLog& Log) { return Log.Said.empty() ? "" : Log.Name + ": " + Log.Said + "\n"; }

// The lines of Text, sorted.
std::vector<std::string> SortedLines(const std::string& Text) {
  // Splits at each '\n'; a final line end adds no empty line, since the loop stops at the end of
  // Text, so "b\na\n" gives {"a", "b"}. Sorting lets output whose order depends on parallel jobs
  // be compared.
  std::vector<std::string> lines;
  for (size_t at = 0; at < Text.size();) {
    const size_t end = Text.find('\n', at);
    lines.push_back(Text.substr(at, end - at));
    at = end == std::string::npos ? Text.size() : end + 1;
  }
  std::sort(lines.begin(), lines.end());
  return lines;
}

// Counts occurrences that do not overlap, resuming after each match; used with "\r\n" to count CSV
// lines.
size_t CountOf(const std::string& Text, const std::string& Piece) {
  size_t count = 0;
  for (size_t at = Text.find(Piece); at != std::string::npos; at = Text.find(Piece, at + Piece.size())) ++count;
  return count;
}

TEST(ExportToolOddLogs, OneLogFailsWithOneLineAndWritesNothingOrConvertsAfterOneWarning) {
  const std::vector<TOddLog> logs = OddLogs();
  TTempDir dir;
  WriteOddLogs(dir.Path(), logs);
  for (const TOddLog& log : logs) {
    // SCOPED_TRACE names the log in every failure of this pass.
    SCOPED_TRACE(log.Name);
    const std::string stem = Stem(log.Name);
    // All five output formats at once, named from the log's stem.
    const std::vector<std::string> outputs = {stem + ".xml", stem + ".ods", stem + ".kml", stem + ".gpx", stem + ".csv"};
    std::vector<std::string> arguments = {log.Name};
    arguments.insert(arguments.end(), outputs.begin(), outputs.end());
    const testsupport::TRunResult run = RunExport(arguments, dir.Path());
    // A warning still converts, with exit code 0; only a log with no records fails, with 1.
    EXPECT_EQ(run.ExitCode, log.Records == 0 ? 1 : 0);
    EXPECT_EQ(run.Err, SaidLine(log));
    EXPECT_EQ(run.Out, "");
    // A failed log writes none of the five outputs; a converted one writes all of them.
    for (const std::string& output : outputs) EXPECT_EQ(fs::exists(dir / output), log.Records > 0) << output;
    if (log.Records > 0) {
      // One line per record plus the header, each ending CR LF.
      EXPECT_EQ(CountOf(ReadBytes(dir / (stem + ".csv")), "\r\n"), static_cast<size_t>(log.Records) + 1);
    }
  }
}

TEST(ExportToolOddLogs, BatchCountsLogsWithoutAFlightAsFailedAndConvertsTheOthers) {
  const std::vector<TOddLog> logs = OddLogs();
  TTempDir dir;
  WriteOddLogs(dir.Path(), logs);
  // With two jobs the per-log lines may come in any order, so they are compared sorted below; only
  // the count line must be last.
  std::vector<std::string> arguments = {"--to", "xml,gpx,csv", "--out-dir", "out", "--jobs", "2"};
  std::string expectedErr;
  std::vector<std::string> expectedOutputs;
  size_t converted = 0;
  for (const TOddLog& log : logs) {
    arguments.push_back(log.Name);
    expectedErr += SaidLine(log);
    if (log.Records == 0) continue;
    ++converted;
    for (const char* extension : {".csv", ".gpx", ".xml"}) expectedOutputs.push_back(Stem(log.Name) + extension);
  }
  // A folder named with a trailing slash fails the same way.
  fs::create_directory(dir / "photos");
  arguments.push_back("photos/");
  expectedErr += "photos/: not a flight log: it is a folder\n";
  // The folder given as photos/ is the one failure beyond OddLogs, hence the + 1.
  expectedErr += std::to_string(converted) + " converted, " + std::to_string(logs.size() - converted + 1) + " failed\n";

  const testsupport::TRunResult run = RunExport(arguments, dir.Path());
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_EQ(SortedLines(run.Err), SortedLines(expectedErr)) << run.Err;
  EXPECT_EQ(LastLine(run.Err), LastLine(expectedErr));
  std::sort(expectedOutputs.begin(), expectedOutputs.end());
  // Only converted logs leave files in out, three formats each.
  EXPECT_EQ(testsupport::ListFolder(dir / "out"), expectedOutputs);
  // cut.r's 20 records plus the header.
  EXPECT_EQ(CountOf(ReadBytes(dir / "out" / "cut.csv"), "\r\n"), 21u);

  // Only converted logs: exit code 0, warnings and all.
  const testsupport::TRunResult good = RunExport({"--to", "csv", "--out-dir", "again", "cut.r", "good.r"}, dir.Path());
  EXPECT_EQ(good.ExitCode, 0) << good.Err;
  // The warning comes before the count line, and exit code stays 0 despite it.
  EXPECT_EQ(good.Err, "cut.r: warning: the log is cut short; using the 20 records before the cut\n2 converted, 0 failed\n");
}

// --summary and --events read their logs in the same loop: a failed log is left out of every form
// with its one line, the others are printed in the order given.
TEST(ExportToolOddLogs, SummaryAndEventsLeaveLogsWithoutAFlightOut) {
  const std::vector<TOddLog> logs = OddLogs();
  TTempDir dir;
  WriteOddLogs(dir.Path(), logs);
  std::vector<std::string> names;
  std::string expectedErr;
  std::vector<std::string> expectedNames;
  std::vector<int> expectedRecords;
  for (const TOddLog& log : logs) {
    names.push_back(log.Name);
    expectedErr += SaidLine(log);
    if (log.Records == 0) continue;
    expectedNames.push_back(log.Name);
    expectedRecords.push_back(log.Records);
  }

  for (const char* command : {"--summary", "--events"}) {
    // --summary tells each log's record count, while --events lists events that each carry a
    // record index.
    const bool events = std::string(command) == "--events";
    const auto run = [&](const char* Form, const std::vector<std::string>& Logs) {
      std::vector<std::string> arguments = {command};
      // An empty Form adds no argument, which selects the text form.
      if (*Form) arguments.push_back(Form);
      arguments.insert(arguments.end(), Logs.begin(), Logs.end());
      return RunExport(arguments, dir.Path());
    };
    for (const char* form : {"--json", "--csv", ""}) {
      SCOPED_TRACE(std::string(command) + " " + (*form ? form : "text"));
      const testsupport::TRunResult all = run(form, names);
      EXPECT_EQ(all.ExitCode, 1);
      // Standard error must match exactly, with the lines in the order the logs were given.
      EXPECT_EQ(all.Err, expectedErr);
      // The logs printed, in order (the text form: sorted), and the records each covers: a summary
      // tells its count, events lie on records below it.
      std::vector<std::string> files;
      std::vector<int> records;
      if (std::string(form) == "--json") {
        for (const nlohmann::json& log : nlohmann::json::parse(all.Out)) {
          files.push_back(log["file"]);
          if (!events) {
            records.push_back(log["records"]);
            continue;
          }
          int last = -1;
          // A log's events are reduced to the highest record index among them, or -1 when it has
          // none.
          for (const nlohmann::json& event : log["events"]) last = std::max(last, event["record"].get<int>());
          records.push_back(last);
        }
      } else if (std::string(form) == "--csv") {
        const testsupport::TTable rows = testsupport::ParseCsv(all.Out);
        ASSERT_FALSE(rows.empty()) << all.Out;
        for (size_t i = 1; i < rows.size(); ++i) {
          const int record = std::stoi(rows[i].at(1));
          // For a summary every row starts a new log; for events, consecutive rows of one file
          // make one entry that keeps the highest record index seen.
          if (!events || files.empty() || files.back() != rows[i].at(0)) {
            files.push_back(rows[i].at(0));
            records.push_back(record);
          }
          // Raises the current entry to this row's record index when it is higher.
          records.back() = std::max(records.back(), record);
        }
      } else {
        for (const std::string& line : SortedLines(all.Out)) {
          // Only "File:" lines name logs; the name starts at the first non-space after the five
          // characters "File:".
          if (line.starts_with("File:")) files.push_back(line.substr(line.find_first_not_of(' ', 5)));
        }
        std::vector<std::string> sorted = expectedNames;
        std::sort(sorted.begin(), sorted.end());
        // The lines were sorted, so the text form is checked for which logs appear, not for their
        // order.
        EXPECT_EQ(files, sorted) << all.Out;
      }
      // Order and record figures are checked for JSON and CSV only.
      if (*form) {
        EXPECT_EQ(files, expectedNames) << all.Out;
        ASSERT_EQ(records.size(), expectedRecords.size());
        for (size_t i = 0; i < records.size(); ++i) {
          if (events) {
            // An event lies on some record, whose index is below the log's record count.
            EXPECT_LT(records[i], expectedRecords[i]) << files[i];
          } else {
            EXPECT_EQ(records[i], expectedRecords[i]) << files[i];
          }
        }
      }

      // Every log failed: an empty JSON array, the CSV header alone, no text.
      const testsupport::TRunResult none = run(form, {"empty.r", "folder.r", "notes.r"});
      EXPECT_EQ(none.ExitCode, 1);
      // Every log fails, and the three lines come in the order given.
      EXPECT_EQ(none.Err,
                "empty.r: no flight records: the file is empty\nfolder.r: not a flight log: it is a folder\n"
                "notes.r: not a flight log: no known log version and no record\n");
      const std::string goodCsv = run("--csv", {"good.r"}).Out;
      // JSON gives an empty array and a line end; CSV gives its header alone, taken from a good
      // run up to and including the first CR LF so it is not spelled out twice; text gives
      // nothing.
      const std::string expectedOut = std::string(form) == "--json"  ? "[]\n"
                                      : std::string(form) == "--csv" ? goodCsv.substr(0, goodCsv.find("\r\n") + 2)
                                                                     : "";
      EXPECT_EQ(none.Out, expectedOut);
    }
  }
}

}  // namespace

namespace {

// The links of a logbook page, in row order, as written (percent-encoded).
std::vector<std::string> LogbookLinks(const std::string& Html) {
  // Captures the href of the link in each table cell whose data-key is "file"; matches come in
  // document order, which is row order.
  static const std::regex link(R"re(<td data-key="file"[^>]*><a href="([^"]*)">)re");
  std::vector<std::string> links;
  for (auto it = std::sregex_iterator(Html.begin(), Html.end(), link); it != std::sregex_iterator(); ++it)
    links.push_back((*it)[1]);
  return links;
}

// Html's text with its character references read back.
std::string Unescaped(std::string Text) {
  // "&amp;" is read last, so "&amp;lt;" becomes "&lt;" and stays so, the "&lt;" pass having
  // already run; each search resumes one past the replacement, so a character just put in is not
  // read again.
  for (const auto& [reference, character] : {std::pair<std::string, std::string>{"&#39;", "'"}, {"&quot;", "\""},
                                             {"&lt;", "<"}, {"&gt;", ">"}, {"&amp;", "&"}})
    for (size_t at = Text.find(reference); at != std::string::npos; at = Text.find(reference, at + 1))
      Text.replace(at, reference.size(), character);
  return Text;
}

// The failed logs a logbook page lists: "NAME: REASON" each.
std::vector<std::string> LogbookFailures(const std::string& Html) {
  // Each captured text stops at '<', so the page must escape the name and reason; Unescaped turns
  // them back into the text standard error gives.
  static const std::regex item(R"re(<li><span class="log">([^<]*)</span>: <span class="reason">([^<]*)</span></li>)re");
  std::vector<std::string> failures;
  for (auto it = std::sregex_iterator(Html.begin(), Html.end(), item); it != std::sregex_iterator(); ++it)
    failures.push_back(Unescaped((*it)[1].str() + ": " + (*it)[2].str()));
  return failures;
}

TEST_F(BatchTest, LogbookLinksToPagesBesideItOrInAFolder) {
  // Links are compared as the page writes them, relative to the logbook's folder.
  struct TCase {
    std::vector<std::string> Arguments;
    const char* Logbook;
    std::vector<std::string> Links;  // relative to the logbook's folder
  } cases[] = {
      {{"--logbook", "logbook.html", "a/one.r", "a/two.R"}, "logbook.html", {"one.html", "two.html"}},
      {{"--logbook", "book/season.html", "--jobs", "2", "a/two.R", "b/one.r"}, "book/season.html", {"two.html", "one.html"}},
      {{"--logbook", "book/index.html", "--out-dir", "pages/2024", "a/one.r", "a/two.R"},
       "book/index.html",
       {"../pages/2024/one.html", "../pages/2024/two.html"}},
      {{"--logbook", "all.html", "--out-dir", "./flights/../pages", "a/one.r"}, "all.html", {"pages/one.html"}},
      {{"--logbook", "x/y/in.html", "--out-dir", "x/y", "b/one.r"}, "x/y/in.html", {"one.html"}},
  };
  // Without --out-dir the pages go into the logbook's folder; with it, links climb from the
  // logbook's folder ("../pages/2024"), "./flights/../pages" comes out as "pages", and with two
  // jobs the links still follow the order the logs were given.
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Logbook);
    const testsupport::TRunResult run = Run(c.Arguments);
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(LastLine(run.Err), std::to_string(c.Links.size()) + " converted, 0 failed");
    const fs::path logbook = Dir / c.Logbook;
    const std::string html = ReadBytes(logbook);
    EXPECT_EQ(LogbookLinks(html), c.Links);
    for (const std::string& link : c.Links) {
      // Each link must lead to a page that exists, found from the logbook's folder.
      const std::string page = ReadBytes(logbook.parent_path() / link);
      EXPECT_NE(page.find("<h1>"), std::string::npos) << link;
    }
    // The flight count on the logbook equals the number of pages.
    EXPECT_NE(html.find("<div data-key=\"flights\"><dt>Flights</dt><dd>" + std::to_string(c.Links.size())),
              std::string::npos);
  }
  // No page beside the logs.
  EXPECT_EQ(testsupport::ListFolder(Dir / "a"), (std::vector<std::string>{"one.r", "two.R"}));
}

TEST(ExportToolLogbook, FailedLogsAreListedUnderTheTableAndDoNotStopTheOthers) {
  const std::vector<TOddLog> logs = OddLogs();
  TTempDir dir;
  WriteOddLogs(dir.Path(), logs);
  std::vector<std::string> arguments = {"--logbook", "book.html", "--out-dir", "pages", "--jobs", "2"};
  std::string expectedErr;
  std::vector<std::string> expectedPages, expectedFailures, expectedLinks;
  for (const TOddLog& log : logs) {
    arguments.push_back(log.Name);
    expectedErr += SaidLine(log);
    // A failed log is listed as "NAME: REASON" with the reason standard error gives; a converted
    // log gets a page in pages and a link to it.
    if (log.Records == 0) {
      expectedFailures.push_back(log.Name + ": " + log.Said);
    } else {
      expectedPages.push_back(Stem(log.Name) + ".html");
      expectedLinks.push_back("pages/" + Stem(log.Name) + ".html");
    }
  }
  // A log given with its folders: the shared page names it without them, also in the reason.
  arguments.push_back(fs::absolute(dir / "gone" / "missing.r").string());
  // The reason names the file without its folders; only this start is fixed, as the system's own
  // error text follows it.
  expectedFailures.push_back("missing.r: cannot read: Cannot open file \"missing.r\"");
  // The failures from OddLogs plus the missing log.
  const size_t failed = logs.size() - expectedPages.size() + 1;
  const testsupport::TRunResult run = RunExport(arguments, dir.Path());
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_EQ(LastLine(run.Err), std::to_string(expectedPages.size()) + " converted, " + std::to_string(failed) + " failed");
  // Each expected line must occur somewhere in standard error, in any order.
  for (const std::string& line : SortedLines(expectedErr)) EXPECT_NE(run.Err.find(line), std::string::npos) << line;
  std::sort(expectedPages.begin(), expectedPages.end());
  EXPECT_EQ(testsupport::ListFolder(dir / "pages"), expectedPages);
  const std::string html = ReadBytes(dir / "book.html");
  EXPECT_EQ(LogbookLinks(html), expectedLinks);
  std::vector<std::string> failures = LogbookFailures(html);
  ASSERT_EQ(failures.size(), expectedFailures.size());
  // The last failure is checked by its start, then set to the expected text so the whole list can
  // be compared at once.
  EXPECT_TRUE(failures.back().starts_with(expectedFailures.back())) << failures.back();
  failures.back() = expectedFailures.back();
  EXPECT_EQ(failures, expectedFailures);
  // The absolute path given on the command line must appear nowhere on the page.
  EXPECT_EQ(html.find(dir.Path().string()), std::string::npos) << "no folder of the sender's on the page";

  // Every log failed: still a logbook, with no flight and every failure.
  const testsupport::TRunResult none = RunExport({"--logbook", "none.html", "empty.r", "notes.r"}, dir.Path());
  EXPECT_EQ(none.ExitCode, 1);
  EXPECT_EQ(LastLine(none.Err), "0 converted, 2 failed");
  const std::string empty = ReadBytes(dir / "none.html");
  // A logbook is still written when no log converts: it says "No flights" and lists both failures.
  EXPECT_NE(empty.find("No flights"), std::string::npos);
  EXPECT_EQ(LogbookFailures(empty).size(), 2u);
}

TEST_F(BatchTest, LogbookUsageErrorsWriteNothing) {
  // hard.html is a hard link to three.r, so a logbook of that name would write over the log.
  WriteBytes(Dir / "a" / "three.r", SampleLog(20));
  fs::create_hard_link(Dir / "a" / "three.r", Dir / "a" / "hard.html");
  const std::string kept = ReadBytes(Dir / "a" / "three.r");
  const struct {
    std::vector<std::string> Arguments;
    const char* Error;
  } cases[] = {
      {{"--logbook", "book.r", "a/one.r"}, "named like a flight log"},
      {{"--logbook", "book.R", "a/one.r"}, "named like a flight log"},
      {{"--logbook", "a/hard.html", "a/three.r"}, "must not replace a log"},
      {{"--logbook", "a/one.html", "--out-dir", "a", "a/one.r"}, "would also be the flight page of a/one.r"},
      {{"--logbook", "a/two.html", "a/one.r", "a/two.R"}, "would also be the flight page of a/two.R"},
      {{"--logbook", "book.html", "--out-dir", "out", "a/one.r", "b/one.r"}, "would both write"},
      {{"--logbook", "book.html", "--to", "xml", "a/one.r"}, "excludes"},
      {{"--logbook", "book.html", "--summary", "a/one.r"}, "excludes"},
      {{"--logbook", "", "a/one.r"}, "needs the logbook's file name"},
      {{"--logbook", "book.html"}, "FILES"},
      {{"--out-dir", "out", "a/one.r", "x.html"}, "needs --to or --logbook"},
  };
  // The cases: a logbook named like a log (.r in either case), one that is a hard link to a log,
  // one a flight page would take (pages go into the logbook's folder unless --out-dir names
  // another, so a/two.html is two.R's page), two pages colliding, --to or --summary with
  // --logbook, an empty name, no logs, and --out-dir with neither --to nor --logbook.
  for (const auto& c : cases) {
    std::string shown;
    for (const std::string& argument : c.Arguments) shown += " " + argument;
    const testsupport::TRunResult run = Run(c.Arguments);
    EXPECT_EQ(run.ExitCode, 2) << shown << "\n" << run.Err;
    EXPECT_NE(run.Err.find(c.Error), std::string::npos) << shown << "\n" << run.Err;
  }
  // None of the refused runs leaves a file or folder behind.
  for (const char* name : {"book.r", "book.R", "book.html", "out", "x.html", "a/one.html", "a/two.html"})
    EXPECT_FALSE(fs::exists(Dir / name)) << name;
  // The log behind the hard link keeps its bytes.
  EXPECT_EQ(ReadBytes(Dir / "a" / "three.r"), kept);
}

TEST_F(BatchTest, ALogbookThatCannotBeWrittenFailsAndKeepsThePages) {
  fs::create_directories(Dir / "book.html");  // a folder where the logbook should go
  const testsupport::TRunResult run = Run({"--logbook", "book.html", "--out-dir", "pages", "a/one.r"});
  EXPECT_EQ(run.ExitCode, 1);
  // Writing over a folder fails; the message names the logbook and the reason follows it.
  EXPECT_NE(run.Err.find("ventorel-export: cannot write the logbook book.html: "), std::string::npos) << run.Err;
  // The folder is left as it was.
  EXPECT_TRUE(fs::is_directory(Dir / "book.html"));
  // The flight page is kept although the logbook could not be written.
  EXPECT_EQ(testsupport::ListFolder(Dir / "pages"), std::vector<std::string>{"one.html"});
}

}  // namespace
