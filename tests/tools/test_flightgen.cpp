// The sample flight generator: what it writes decodes back to what it generated, its block
// layout, the plausibility of the flight, its option checks and its command line.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "flightlog/flydisplay.h"
#include "flightlog/flylog.h"
#include "tests/common/files.h"
#include "tests/common/readers.h"
#include "tools/flightgen.h"

namespace {

using testsupport::ReadBytes;

// Each field starts at a value a decode would not leave behind (0xFF result, -1 counts and
// version), so a decode that never fills them fails the checks instead of matching defaults by
// chance.
struct TDecoded {
  uint8_t Result = 0xFF;
  TFlyOSDArray Records;
  int32_t RecordCount = -1;
  TFlyLogHeader Header{};
  int32_t Version = -1;
  std::vector<std::string> Lines;
};

// Loads the bytes into a memory stream, decodes them, and keeps every message the decoder logged
// in Lines, so that a test can require a log with no warnings at all.
TDecoded Decode(const std::string& Bytes) {
  TMemoryStream stream;
  stream.LoadFromString(Bytes);
  TDecoded d;
  TVectorLog log;
  d.Result = DecodeFlyLog(stream, d.Records, d.RecordCount, d.Header, d.Version, &log);
  d.Lines = log.Lines;
  return d;
}

// The count bytes of the record blocks, walking the file block by block.
std::vector<int> BlockCounts(const std::string& Bytes, bool SkipHeaderBlock) {
  // Reads the second byte of each block, which holds its record count; the first byte holds the
  // version. The scan goes on while a block has at least two bytes, so a cut last block is counted
  // too. For example, the cut version-2 log of one record is 544 bytes: the scan skips the header
  // block, reads offset 513 and gets 1.
  std::vector<int> counts;
  for (size_t at = SkipHeaderBlock ? kFlyBlockSize : 0; at + 1 < Bytes.size(); at += kFlyBlockSize)
    counts.push_back(static_cast<unsigned char>(Bytes[at + 1]));
  return counts;
}

// The record counts sit around block edges: 17 records fill a block in the layout cases, so 16,
// 17, 18 and 35 land just under, on and past one or two full blocks. 0 checks an empty flight and
// 2400 the default length.
TEST(FlightGen, LogsDecodeBackToTheGeneratedRecords) {
  for (int version : {1, 2}) {
    for (int32_t records : {0, 1, 16, 17, 18, 35, 2400}) {
      for (int shortEvery : {0, 3}) {
        for (bool cut : {false, true}) {
          SCOPED_TRACE(testing::Message() << "version " << version << ", records " << records << ", short every "
                                          << shortEvery << (cut ? ", cut" : ""));
          TFlightGenOptions o;
          o.Version = version;
          o.Records = records;
          o.ShortBlockEvery = shortEvery;
          o.CutLastFiller = cut;
          const std::vector<TFlyOSDRecord> generated = GenerateFlightRecords(o);
          ASSERT_EQ(generated.size(), static_cast<size_t>(records));
          const TDecoded d = Decode(GenerateFlightLog(o));
          EXPECT_EQ(d.Result, 0);
          EXPECT_TRUE(d.Lines.empty());
          EXPECT_EQ(d.Version, version);
          EXPECT_EQ(d.RecordCount, records);
          EXPECT_EQ(d.Records, generated);
          TFlyLogHeader expected{};
          // Only version 2 writes a header block (BlockCounts skips it just for version 2), so it
          // must decode to the generated header. A version-1 header holds only the hour and minute
          // of the first record, and stays all zero when there is none.
          if (version == 2) {
            expected = GenerateFlightHeader(o);
          } else if (records > 0) {
            expected.Hour = generated[0].Hour;
            expected.Minute = generated[0].Minute;
          }
          EXPECT_EQ(d.Header, expected);
        }
      }
    }
  }
}

// Each case gives version, records, short-block spacing, cut, the expected count of each record
// block and the file size. In {2, 60, 3, …}, a header block precedes four record blocks whose
// third holds ShortBlockRecords = 9, so 17+17+9+17 = 60 fills 5 × 512 bytes. Cutting the filler
// ends a file right after its last record. A one-record version-2 log is then 512 + 2 + 30 bytes,
// a two-byte block start plus one 30-byte record.
TEST(FlightGen, BlockLayout) {
  struct TCase {
    int Version;
    int32_t Records;
    int ShortEvery;
    bool Cut;
    std::vector<int> Counts;
    size_t Size;
  };
  const TCase cases[] = {
      {2, 0, 0, false, {}, 512},
      {1, 0, 0, false, {0}, 512},  // an empty file would be no log at all
      {1, 0, 0, true, {0}, 512},
      {2, 1, 0, false, {1}, 1024},
      {2, 1, 0, true, {1}, 512 + 2 + 30},
      {1, 34, 0, false, {17, 17}, 1024},
      {1, 35, 0, true, {17, 17, 1}, 1024 + 32},
      {2, 60, 3, false, {17, 17, 9, 17}, 5 * 512},
      {2, 61, 3, true, {17, 17, 9, 17, 1}, 5 * 512 + 32},
      {1, 43, 3, false, {17, 17, 9}, 3 * 512},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "version " << c.Version << ", records " << c.Records);
    TFlightGenOptions o;
    o.Version = c.Version;
    o.Records = c.Records;
    o.ShortBlockEvery = c.ShortEvery;
    o.ShortBlockRecords = 9;
    o.CutLastFiller = c.Cut;
    const std::string bytes = GenerateFlightLog(o);
    EXPECT_EQ(bytes.size(), c.Size);
    EXPECT_EQ(BlockCounts(bytes, c.Version == 2), c.Counts);
    // Every block starts with the version byte, the version-2 header block included.
    for (size_t at = 0; at < bytes.size(); at += kFlyBlockSize)
      EXPECT_EQ(static_cast<unsigned char>(bytes[at]), c.Version) << "block at " << at;
  }
}

// Generation depends only on the options, so equal options give byte-equal logs and changing just
// the seed changes the bytes.
TEST(FlightGen, SameSeedSameLogOtherSeedOtherLog) {
  TFlightGenOptions o;
  o.Records = 600;
  const std::string first = GenerateFlightLog(o);
  EXPECT_EQ(GenerateFlightLog(o), first);
  o.Seed = 2;
  EXPECT_NE(GenerateFlightLog(o), first);
}

// The default flight: twenty minutes from take-off to landing.
class FlightGenDefaultFlight : public testing::Test {
 protected:
  // Every test of this fixture uses the default options. Height measures the shown altitude above
  // the configured ground, so 0 means on the ground.
  void SetUp() override { Records = GenerateFlightRecords(Options); }
  double Height(size_t i) const { return ShownAltitude(Records[i]) - Options.GroundAltitude; }
  TFlightGenOptions Options;
  std::vector<TFlyOSDRecord> Records;
};

// Two records per second: 2400 records span 1200 seconds, so the last one shows the start plus
// 1199 s. The expected text makes the default start 10:30:00.
TEST_F(FlightGenDefaultFlight, ClockAdvancesHalfASecondPerRecord) {
  ASSERT_EQ(Records.size(), 2400u);
  const int start = Options.Hour * 3600 + Options.Minute * 60 + Options.Second;
  for (size_t i = 0; i < Records.size(); ++i) {
    const TFlyOSDRecord& r = Records[i];
    // Integer division pairs the records: 0 and 1 show the start second, 2 and 3 the next, and so
    // on.
    ASSERT_EQ(r.Hour * 3600 + r.Minute * 60 + r.Second, start + static_cast<int>(i / 2)) << i;
  }
  EXPECT_EQ(RecordTimeText(Records.back()), "10:49:59");
}

TEST_F(FlightGenDefaultFlight, TakesOffFliesCircuitsAndLands) {
  const TFlyOSDRecord& first = Records.front();
  const TFlyOSDRecord& last = Records.back();
  EXPECT_EQ(+first.Speed, 0);  // a copy: packed fields must not bind to references
  EXPECT_EQ(+last.Speed, 0);
  EXPECT_NEAR(Height(0), 0.0, 1.0);
  EXPECT_NEAR(Height(Records.size() - 1), 0.0, 1.0);
  // Lands where it took off.
  EXPECT_NEAR(ShownLatitude(last), Options.StartLat, 0.0002);
  EXPECT_NEAR(ShownLongitude(last), Options.StartLon, 0.0003);

  double highest = 0;
  std::vector<int> modes;
  for (size_t i = 0; i < Records.size(); ++i) {
    const TFlyOSDRecord& r = Records[i];
    highest = std::max(highest, Height(i));
    EXPECT_GT(Height(i), -2.0) << i;
    EXPECT_LT(Height(i), 200.0) << i;
    EXPECT_LT(+r.Azimuth, 3600) << i;
    EXPECT_LT(ShownSpeed(r), 80.0) << i;  // km/h
    EXPECT_NEAR(ShownLatitude(r), Options.StartLat, 0.03) << i;
    EXPECT_NEAR(ShownLongitude(r), Options.StartLon, 0.04) << i;
    // Only changes of FlyMode are recorded, so modes is the order of the distinct modes the flight
    // passes through, not how long each lasts.
    if (modes.empty() || modes.back() != r.FlyMode) modes.push_back(r.FlyMode);
  }
  EXPECT_GT(highest, 100.0);
  // The flight goes through modes 0, 1, 2 and 3 in that order, then returns to 0 for the landing,
  // with no other switch.
  EXPECT_EQ(modes, (std::vector<int>{0, 1, 2, 3, 0}));
}

TEST_F(FlightGenDefaultFlight, BatterySagsUnderLoadAndDrainsOverTheFlight) {
  // Averages a shown value over the records [from, to). At two records a second, 0 to 90 covers
  // the first 45 seconds.
  auto meanOver = [&](size_t from, size_t to, double (*shown)(const TFlyOSDRecord&)) {
    double sum = 0;
    for (size_t i = from; i < to; ++i) sum += shown(Records[i]);
    return sum / static_cast<double>(to - from);
  };
  // Before take-off (idle) against the climb (highest current), both early in the flight.
  const double idleVolts = meanOver(0, 90, ShownBatVol);
  const double climbVolts = meanOver(120, 300, ShownBatVol);
  // The climb must draw more than ten times the idle current on average, and its voltage must sag
  // by more than 0.3 V.
  EXPECT_GT(meanOver(120, 300, ShownBatCur), 10 * meanOver(0, 90, ShownBatCur));
  EXPECT_LT(climbVolts, idleVolts - 0.3);
  // Drained: cruise near the end against cruise near the start.
  EXPECT_LT(meanOver(1800, 1950, ShownBatVol), meanOver(400, 550, ShownBatVol) - 0.2);
  EXPECT_LT(meanOver(2300, 2400, ShownBatVideo), meanOver(0, 100, ShownBatVideo));
  for (const TFlyOSDRecord& r : Records) {
    EXPECT_GT(ShownBatVol(r), 10.0);
    EXPECT_LE(ShownBatVol(r), 12.8);
  }
}

TEST_F(FlightGenDefaultFlight, TemperatureDriftsBelowZero) {
  int coldest = 1000, warmest = -1000;
  for (const TFlyOSDRecord& r : Records) {
    coldest = std::min(coldest, ShownTemperature(r));
    warmest = std::max(warmest, ShownTemperature(r));
  }
  EXPECT_LT(coldest, 0);  // stored as bytes above 200
  EXPECT_GT(warmest, 0);
  // The temperature must cross zero both ways, and its whole range must stay under 15 degrees.
  EXPECT_LT(warmest - coldest, 15);
}

// 23:59:50 plus 20 records (10 s) is 00:00:00. Record 19 is 9 s in, at 23:59:59, and record 39 is
// 19 s in, at 00:00:09.
TEST(FlightGen, ClockWrapsAtMidnight) {
  TFlightGenOptions o;
  o.Records = 40;
  o.Hour = 23;
  o.Minute = 59;
  o.Second = 50;
  const std::vector<TFlyOSDRecord> records = GenerateFlightRecords(o);
  EXPECT_EQ(RecordTimeText(records[19]), "23:59:59");
  EXPECT_EQ(RecordTimeText(records[20]), "00:00:00");
  EXPECT_EQ(RecordTimeText(records[39]), "00:00:09");
}

TEST(FlightGen, RejectsOptionsThatDescribeNoLog) {
  // Each case spoils one field of otherwise default options. The short-block bounds 0 and 18 sit
  // just outside 1..17, the records of a full block.
  const std::pair<const char*, void (*)(TFlightGenOptions&)> cases[] = {
      {"negative count", [](TFlightGenOptions& o) { o.Records = -1; }},
      {"version 256", [](TFlightGenOptions& o) { o.Version = 256; }},
      {"version -1", [](TFlightGenOptions& o) { o.Version = -1; }},
      {"latitude 91", [](TFlightGenOptions& o) { o.StartLat = 91; }},
      {"longitude -181", [](TFlightGenOptions& o) { o.StartLon = -181; }},
      {"month 13", [](TFlightGenOptions& o) { o.Month = 13; }},
      {"day 0", [](TFlightGenOptions& o) { o.Day = 0; }},
      {"hour 24", [](TFlightGenOptions& o) { o.Hour = 24; }},
      {"second 60", [](TFlightGenOptions& o) { o.Second = 60; }},
      {"time zone 15", [](TFlightGenOptions& o) { o.TimeZone = 15; }},
      {"short block of 0", [](TFlightGenOptions& o) { o.ShortBlockRecords = 0; }},
      {"short block of 18", [](TFlightGenOptions& o) { o.ShortBlockRecords = 18; }},
  };
  for (const auto& [name, spoil] : cases) {
    TFlightGenOptions o;
    spoil(o);
    // GenerateFlightLog must throw std::invalid_argument; the name tells which case failed.
    EXPECT_THROW(GenerateFlightLog(o), std::invalid_argument) << name;
  }
}

// ------------------------------------------------------------------ the command line

// Runs the tool with Arguments (no shell in between) in WorkDir when given.
testsupport::TRunResult RunToolFor(std::vector<std::string> Arguments, const std::filesystem::path& WorkDir = {}) {
  // The tool's path becomes the first argument, as a program's argv[0] would be.
  Arguments.insert(Arguments.begin(), VENTOREL_FLIGHTGEN);
  // A run longer than 60 seconds marks the test failed, but its result is still returned to the
  // caller.
  const testsupport::TRunResult run = testsupport::RunProgram(Arguments, WorkDir, {}, std::chrono::seconds(60));
  EXPECT_FALSE(run.TimedOut);
  return run;
}

// Runs the tool with Arguments and returns its exit code.
int RunTool(std::vector<std::string> Arguments) { return RunToolFor(std::move(Arguments)).ExitCode; }

TEST(FlightGenTool, WritesTheLogItsOptionsDescribe) {
  const testsupport::TTempDir dir;
  const std::string path = (dir / "flightgen_tool.r").string();
  // Every option is given a value other than its default, and the file must be byte-equal to what
  // the library writes for the same options.
  ASSERT_EQ(RunTool({"--records", "100", "--log-version", "1", "--seed", "9", "--lat", "-33.8688", "--lon", "151.2093",
                     "--start", "2023-01-02 03:04:05", "--tz", "-3", "--short-every", "2", path}),
            0);
  TFlightGenOptions o;
  o.Records = 100;
  o.Version = 1;
  o.Seed = 9;
  o.StartLat = -33.8688;
  o.StartLon = 151.2093;
  o.Year = 2023;
  o.Month = 1;
  o.Day = 2;
  o.Hour = 3;
  o.Minute = 4;
  o.Second = 5;
  o.TimeZone = -3;
  o.ShortBlockEvery = 2;
  EXPECT_EQ(ReadBytes(path), GenerateFlightLog(o));

  // --force is needed because the first run left a file at path. Without --records or
  // --log-version, the log must come out with the defaults: 2400 records, version 2.
  ASSERT_EQ(RunTool({"--force", "--start", "2023-01-02 03:04:05", "--tz", "-3", path}), 0);
  const TDecoded d = Decode(ReadBytes(path));
  EXPECT_EQ(d.RecordCount, 2400);
  EXPECT_EQ(d.Version, 2);
  EXPECT_EQ(HeaderDateText(d.Header), "2023.01.02");
  EXPECT_EQ(HeaderTimeText(d.Header), "03:04:05");
  EXPECT_EQ(HeaderTimeZoneText(d.Header), "-3");
}

// Whatever stands at the output's name (a real log, a link to one, a link that leads nowhere) is
// left as it is unless --force is given: one line naming it, exit code 1. With --force the new log
// replaces the file, a link stays and the file it names gets the log.
TEST(FlightGenTool, RefusesToReplaceAnExistingFileOrLinkUnlessForced) {
  namespace fs = std::filesystem;
  const testsupport::TTempDir dir;
  const std::string realLog = "a real flight log, not generated";
  struct TCase {
    const char* What;
    const char* Output;  // the name given to the tool
    const char* Written;  // the file that --force writes: the output or the file its link names
  } cases[] = {
      {"a file", "real.r", "real.r"},
      {"a link to a file", "link.r", "target.r"},
      {"a link that leads nowhere", "dangling.r", "nowhere.r"},
  };
  testsupport::WriteBytes(dir / "real.r", realLog);
  testsupport::WriteBytes(dir / "target.r", realLog);
  fs::create_symlink("target.r", dir / "link.r");
  fs::create_symlink("nowhere.r", dir / "dangling.r");
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    // For the dangling link the named file does not exist, so before is empty and the check below
    // expects that file still to be absent.
    const std::string before = ReadBytes(dir / c.Written);
    // Runs inside dir, so the relative output and the relative link targets both resolve there.
    const testsupport::TRunResult refused = RunToolFor({"--records", "20", c.Output}, dir.Path());
    EXPECT_EQ(refused.ExitCode, 1);
    EXPECT_EQ(refused.Err, std::string("ventorel-flightgen: ") + c.Output +
                               " already exists and is left unchanged; give --force to replace it\n");
    EXPECT_EQ(ReadBytes(dir / c.Written), before);
    EXPECT_EQ(fs::exists(dir / c.Written), !before.empty());

    const testsupport::TRunResult forced = RunToolFor({"--records", "20", "--force", c.Output}, dir.Path());
    EXPECT_EQ(forced.ExitCode, 0) << forced.Err;
    TFlightGenOptions o;
    o.Records = 20;
    EXPECT_EQ(ReadBytes(dir / c.Written), GenerateFlightLog(o));
    // A forced write goes through a link without replacing it, so the output stays a link exactly
    // when it names another file.
    EXPECT_EQ(fs::is_symlink(dir / c.Output), std::string(c.Output) != c.Written);
  }
  // The exact listing shows that the dangling link's target was created and that no other file was
  // left behind by the refused or forced runs.
  EXPECT_EQ(testsupport::ListFolder(dir.Path()),
            (std::vector<std::string>{"dangling.r", "link.r", "nowhere.r", "real.r", "target.r"}))
      << "no temporary file is left";

  // A folder of that name is neither replaced nor entered.
  fs::create_directory(dir / "folder.r");
  // With or without --force, a folder at the output name must make the run fail with exit code 1
  // and must stay an empty folder.
  for (const bool force : {false, true}) {
    std::vector<std::string> arguments = {"--records", "20", "folder.r"};
    if (force) arguments.insert(arguments.begin(), "--force");
    EXPECT_EQ(RunToolFor(arguments, dir.Path()).ExitCode, 1) << (force ? "--force" : "");
    EXPECT_TRUE(fs::is_directory(dir / "folder.r"));
    EXPECT_TRUE(testsupport::ListFolder(dir / "folder.r").empty());
  }
}

TEST(FlightGenTool, ExitCodes) {
  const std::string out = testing::TempDir() + "flightgen_bad.r";
  // Exit code 0 for --help and --version; 1 when the output's folder does not exist; 2 for each
  // usage mistake. These are a missing or non-numeric or negative value, an unknown or repeated
  // log version, an unpadded or impossible date, a latitude out of range, an unknown option and
  // two outputs.
  const std::pair<std::vector<std::string>, int> cases[] = {
      {{"--help"}, 0},
      {{}, 2},
      {{"--records"}, 2},
      {{"--records", "ten", out}, 2},
      {{"--records", "-5", out}, 2},
      {{"--version"}, 0},
      {{"--log-version", "3", out}, 2},
      {{"--log-version", "1", "--log-version", "2", out}, 2},
      {{"--start", "2023-1-2 3:4:5", out}, 2},
      {{"--start", "2023-13-02 03:04:05", out}, 2},
      {{"--lat", "95", out}, 2},
      {{"--colour", "red", out}, 2},
      {{out, out}, 2},
      {{testing::TempDir() + "no_such_folder/x.r"}, 1},
  };
  for (const auto& [arguments, code] : cases) {
    std::string shown;
    for (const std::string& argument : arguments) shown += " " + argument;
    EXPECT_EQ(RunTool(arguments), code) << shown;
  }
  // No usage error may have written the output file.
  EXPECT_FALSE(std::filesystem::exists(out));
}

}  // namespace
