// What the GPX and CSV exports share: the UTC times of the records (the rules themselves are the
// clock's tests; here, that both outputs carry them, the records of a clock second spread over it,
// and that the GPX metadata's time is the first point's), and how a save that fails leaves the
// folder.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/streams.h"
#include "export/csvexport.h"
#include "export/gpxexport.h"
#include "tests/common/files.h"
#include "tests/common/readers.h"
#include "tests/export/exportfixture.h"
#include "tests/export/trackfixture.h"
#include "tools/flightgen.h"

namespace {

namespace fs = std::filesystem;

// For each case both files are written from one log and read back; the GPX holds only the records
// with a position, the CSV every record.
TEST(FlightExports, UtcTimesReachTheGpxAndTheCsv) {
  // june is UTC+2, so 10:30 local is 08:30Z; fix and noFix are the same second with and without a
  // position.
  const TFlyLogHeader june = HeaderAt(2024, 6, 15, 10, 30, 0, 2);
  const TFlyOSDRecord fix = RecordAt(10, 30, 0), noFix = RecordAt(10, 30, 0, false);
  struct TCase {
    const char* Name;
    TFlyLogHeader Header;
    int32_t Version;
    std::vector<TFlyOSDRecord> Records;
    std::vector<std::string> Utc;           // per record; "" for none
    std::optional<std::string> FirstPoint;  // the metadata time
  } cases[] = {
      {"a date, east of UTC", HeaderAt(2024, 6, 15, 10, 30, 0, 2), 2, {RecordAt(10, 30, 0), RecordAt(10, 30, 1)},
       {"2024-06-15T08:30:00Z", "2024-06-15T08:30:01Z"}, "2024-06-15T08:30:00Z"},
      {"no date in a version 1 log", HeaderAt(2024, 6, 15, 10, 30, 0, 2), 1, {RecordAt(10, 30, 0), RecordAt(10, 30, 1)},
       {"", ""}, std::nullopt},
      {"a date that does not exist", HeaderAt(2023, 2, 29, 10, 30, 0, 2), 2, {RecordAt(10, 30, 0)}, {""}, std::nullopt},
      {"across midnight into a leap day, far east of UTC", HeaderAt(2024, 2, 28, 23, 59, 59, 14), 2,
       {RecordAt(23, 59, 59), RecordAt(0, 0, 0)}, {"2024-02-28T09:59:59Z", "2024-02-28T10:00:00Z"},
       "2024-02-28T09:59:59Z"},
      // Fed only the positioned records, a clock would see 12:00 -> 01:00 and keep the old date.
      {"the day turns in records without a position", HeaderAt(2024, 12, 31, 12, 0, 0, 0), 2,
       {RecordAt(18, 0, 0, false), RecordAt(23, 0, 0, false), RecordAt(1, 0, 0), RecordAt(1, 0, 1)},
       {"2024-12-31T18:00:00Z", "2024-12-31T23:00:00Z", "2025-01-01T01:00:00Z", "2025-01-01T01:00:01Z"},
       "2025-01-01T01:00:00Z"},
      {"west of UTC, into the next UTC day", HeaderAt(2024, 6, 15, 21, 0, 0, -5), 2,
       {RecordAt(21, 0, 0, false), RecordAt(21, 0, 1)}, {"2024-06-16T02:00:00Z", "2024-06-16T02:00:01Z"},
       "2024-06-16T02:00:01Z"},
      {"the first track point's time of day is impossible", HeaderAt(2024, 6, 15, 10, 30, 0, 2), 2,
       {RecordAt(25, 0, 0), RecordAt(10, 30, 1)}, {"", "2024-06-15T08:30:01Z"}, std::nullopt},
      {"two records in a clock second", june, 2, {fix, fix}, {"2024-06-15T08:30:00Z", "2024-06-15T08:30:00.500Z"},
       "2024-06-15T08:30:00Z"},
      {"three records in a clock second", june, 2, {fix, fix, fix},
       {"2024-06-15T08:30:00Z", "2024-06-15T08:30:00.333Z", "2024-06-15T08:30:00.666Z"}, "2024-06-15T08:30:00Z"},
      {"a record without a position counts in its second", june, 2, {fix, noFix, fix},
       {"2024-06-15T08:30:00Z", "2024-06-15T08:30:00.333Z", "2024-06-15T08:30:00.666Z"}, "2024-06-15T08:30:00Z"},
      {"the first track point is the second record of its second", june, 2, {noFix, fix, RecordAt(10, 30, 1)},
       {"2024-06-15T08:30:00Z", "2024-06-15T08:30:00.500Z", "2024-06-15T08:30:01Z"}, "2024-06-15T08:30:00.500Z"},
      {"an impossible time of day ends the run", june, 2, {fix, RecordAt(10, 30, 99), fix},
       {"2024-06-15T08:30:00Z", "", "2024-06-15T08:30:00Z"}, "2024-06-15T08:30:00Z"},
      {"two records a second across midnight", HeaderAt(2024, 12, 31, 23, 59, 50, 0), 2,
       {RecordAt(23, 59, 59), RecordAt(23, 59, 59), RecordAt(0, 0, 0), RecordAt(0, 0, 0)},
       {"2024-12-31T23:59:59Z", "2024-12-31T23:59:59.500Z", "2025-01-01T00:00:00Z", "2025-01-01T00:00:00.500Z"},
       "2024-12-31T23:59:59Z"},
      {"no date, two records in a second", june, 1, {fix, fix}, {"", ""}, std::nullopt},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Version 1 logs carry no date, so their records get no UTC time.
    const TFlight log = MakeLog(c.Records, c.Header, c.Version);
    TTempDir dir;
    SaveFlightGpx((dir / "f.gpx").string(), log);
    SaveFlightCsv((dir / "f.csv").string(), log);

    const TGpxReading gpx = ReadGpx(ReadBytes(dir / "f.gpx"));
    EXPECT_EQ(gpx.Problems, "");
    // The metadata time follows the first track point: when that point has no UTC time, the
    // metadata has none, even if a later point does.
    EXPECT_EQ(gpx.Time, c.FirstPoint);
    std::vector<std::string> pointTimes, expectedPointTimes;
    for (const std::vector<TGpxPoint>& segment : gpx.Segments)
      for (const TGpxPoint& point : segment) pointTimes.push_back(point.Time);
    for (size_t i = 0; i < c.Records.size(); ++i)
      if (c.Records[i].Latitude != 0) expectedPointTimes.push_back(c.Utc[i]);
    EXPECT_EQ(pointTimes, expectedPointTimes);

    const testsupport::TTable rows = testsupport::ParseCsv(ReadBytes(dir / "f.csv"));
    std::vector<std::string> csvTimes;
    // Row 0 is the header; UTC is the third column, and a short row is recorded as a marker rather
    // than indexed past its end.
    for (size_t i = 1; i < rows.size(); ++i) csvTimes.push_back(rows[i].size() > 2 ? rows[i][2] : "(short row)");
    EXPECT_EQ(csvTimes, c.Utc);
  }
}

// Files larger than Bytes cannot be written while this lives: a write beyond fails with EFBIG
// (SIGXFSZ, which would end the process, is ignored meanwhile), as on a full disk.
class TFileSizeLimit {
 public:
  // Keeps the old limit and SIGXFSZ handler for the destructor, then lowers only the soft limit,
  // leaving the hard one as it was so the old limit can be set back.
  explicit TFileSizeLimit(rlim_t Bytes) {
    getrlimit(RLIMIT_FSIZE, &FOld);
    FOldHandler = signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{Bytes, FOld.rlim_max};
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  // The limit is restored before the handler, so no write can raise SIGXFSZ once the default
  // handling is back.
  ~TFileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &FOld);
    signal(SIGXFSZ, FOldHandler);
  }
  // Not copyable, so the old limit and handler are restored once.
  TFileSizeLimit(const TFileSizeLimit&) = delete;
  TFileSizeLimit& operator=(const TFileSizeLimit&) = delete;

 private:
  rlimit FOld{};
  sighandler_t FOldHandler;
};

using TSave = std::function<void(const std::string& FileName, const TFlight& Log)>;

struct TExport {
  const char* Name;
  TSave Save;
};

// Both exports behind one signature, so each test runs once per format.
const TExport kExports[] = {
    {"gpx", [](const std::string& FileName, const TFlight& Log) { SaveFlightGpx(FileName, Log); }},
    {"csv", [](const std::string& FileName, const TFlight& Log) { SaveFlightCsv(FileName, Log); }},
};

// Runs Save and returns the message of the EStreamError it must throw ("" when it threw none).
std::string StreamErrorOf(const std::function<void()>& Save) {
  try {
    Save();
  } catch (const EStreamError& e) {
    return e.what();
  }
  ADD_FAILURE() << "no EStreamError";
  return "";
}

TEST(FlightExports, FailedSavesNameTheFileAndLeaveNothingBehind) {
  TFlightGenOptions options;
  options.Records = 2000;
  // 2000 generated records make each export far longer than the 2048-byte limit used below.
  const TFlight log = MakeLog(GenerateFlightRecords(options), GenerateFlightHeader(options));
  for (const TExport& format : kExports) {
    SCOPED_TRACE(format.Name);
    TTempDir dir;

    // A path inside a folder that does not exist: the message must name the path, and the folder
    // must not be created.
    const std::string missing = (dir / "no such folder" / "f.out").string();
    EXPECT_NE(StreamErrorOf([&] { format.Save(missing, log); }).find(missing), std::string::npos);
    EXPECT_FALSE(fs::exists(dir / "no such folder"));

    fs::create_directory(dir / "folder");
    const std::string folder = (dir / "folder").string();
    // The target is an existing folder's own path: the save fails and the folder stays a folder.
    EXPECT_NE(StreamErrorOf([&] { format.Save(folder, log); }).find(folder), std::string::npos);
    EXPECT_TRUE(fs::is_directory(folder));

    // The disk fills up halfway: the file that was there stays as it was.
    const std::string kept = (dir / "kept.out").string();
    // Known content, to check that a failed save leaves the existing file untouched.
    WriteBytes(kept, "good");
    std::string message;
    {
      // The limit lives only in this block, so it is lifted before the file is read back and the
      // folder listed.
      const TFileSizeLimit limit(2048);
      message = StreamErrorOf([&] { format.Save(kept, log); });
    }
    EXPECT_NE(message.find(kept), std::string::npos) << message;
    EXPECT_EQ(ReadBytes(kept), "good");

    // Only the folder and the kept file may remain after the three failed saves.
    EXPECT_EQ(testsupport::ListFolder(dir.Path()), (std::vector<std::string>{"folder", "kept.out"}))
        << "no temporary file left";
    EXPECT_TRUE(testsupport::ListFolder(dir / "folder").empty());
  }
}

// A save replaces the file that was there.
TEST(FlightExports, SavesReplaceAnExistingFile) {
  const TFlight log = MakeLog({RecordAt(10, 30, 0)}, HeaderAt(2024, 6, 15, 10, 30, 0, 2));
  for (const TExport& format : kExports) {
    SCOPED_TRACE(format.Name);
    TTempDir dir;
    // 100000 bytes of '#' and then a far shorter save: a file written over in place would keep a
    // tail of '#', so a small file without any shows it was replaced.
    WriteBytes(dir / "f.out", std::string(100000, '#'));
    format.Save((dir / "f.out").string(), log);
    const std::string written = ReadBytes(dir / "f.out");
    EXPECT_LT(written.size(), 2000u);
    EXPECT_EQ(written.find('#'), std::string::npos);
    EXPECT_EQ(testsupport::ListFolder(dir.Path()), std::vector<std::string>{"f.out"});
  }
}

}  // namespace
