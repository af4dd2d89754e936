// What the command lines say about a log they read: why a log holds no flight, the one warning
// about a log read with a problem, told apart at the sizes where one way turns into another.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

#include "export/flight.h"
#include "export/logcheck.h"
#include "tests/export/exportfixture.h"
#include "tools/flightgen.h"

namespace {

namespace fs = std::filesystem;

// Leaves every generator option other than version and record count at its default.
std::string SampleLogOf(int Version, int Records) {
  TFlightGenOptions options;
  options.Version = Version;
  options.Records = Records;
  return GenerateFlightLog(options);
}

// Block header bytes followed by Rest bytes of zeros.
std::string BlockStart(char Tag, char Count, size_t Rest) { return std::string{Tag, Count} + std::string(Rest, '\0'); }

// Each case writes its bytes, reads them back as a flight, and checks the file size, the no-flight
// reason and the warning. The cases sit on either side of a size where one more byte changes the
// outcome. A version 2 log cut at 18 bytes ends inside its header, but at 19 it holds the header
// and no record. Cut at 543 bytes it has no record, but at 544 it has one record and a warning.
TEST(LogCheck, ReasonsAndWarningsAtTheSizesWhereTheyChange) {
  const std::string v1 = SampleLogOf(1, 40);
  const std::string v2 = SampleLogOf(2, 40);
  const std::string tooShort = "no flight records: the file is too short for one record";
  const std::string headerOnly = "no flight records: the log holds its header and no record";
  const std::string noBlock = "no flight records: none of the log's blocks holds a record";
  const std::string notALog = "not a flight log: no known log version and no record";
  struct TCase {
    const char* What;
    std::string Bytes;
    std::optional<std::string> Reason;
    std::optional<std::string> Warning;
  } cases[] = {
      {"nothing", "", "no flight records: the file is empty", std::nullopt},
      {"one byte of a version 1 log", v1.substr(0, 1), tooShort, std::nullopt},
      {"one byte of a version 2 log", v2.substr(0, 1), tooShort, std::nullopt},
      {"version 1, a byte short of its first record", v1.substr(0, 31), tooShort, std::nullopt},
      {"version 1, a block of one record without filler", "\x01\x01" + v1.substr(2, 30), std::nullopt, std::nullopt},
      {"version 1, an empty block without filler", BlockStart('\x01', '\0', 30), noBlock, std::nullopt},
      {"version 1, an empty block cut short", BlockStart('\x01', '\0', 7), tooShort, std::nullopt},
      {"version 2, a byte short of its header", v2.substr(0, 18), "no flight records: the file ends inside the log header",
       std::nullopt},
      {"version 2, its header without filler", v2.substr(0, 19), headerOnly, std::nullopt},
      {"version 2, a byte short of its first record", v2.substr(0, 543), headerOnly, std::nullopt},
      {"version 2, a block of one record without filler", v2.substr(0, 512) + "\x02\x01" + v2.substr(514, 30),
       std::nullopt, std::nullopt},
      {"version 2, cut after its first record", v2.substr(0, 544), std::nullopt,
       "warning: the log is cut short; using the 1 record before the cut"},
      {"version 2, a block of another tag", v2.substr(0, 512) + BlockStart('\x07', '\x03', 510), noBlock, std::nullopt},
      {"version 2, a block of another tag cut short", v2.substr(0, 512) + BlockStart('\x07', '\x03', 100), noBlock,
       std::nullopt},
      {"version 2, a lone byte after its first block", v2.substr(0, 1025), std::nullopt,
       "warning: the log is cut short; using the 17 records before the cut"},
      {"version 0, no record", BlockStart('\0', '\x40', 510), notALog, std::nullopt},
      {"version 0, two records", BlockStart('\0', '\x02', 510), std::nullopt,
       "warning: unknown log version 0, read as version 1; using its 2 records"},
      {"version 200, a record cut short", BlockStart('\xC8', '\x02', 40), std::nullopt,
       "warning: unknown log version 200, read as version 1, and the log is cut short; using the 1 record before the cut"},
  };
  // One temporary folder serves every case, and each write replaces log.r; SCOPED_TRACE adds the
  // case name to any failure inside the loop.
  TTempDir dir;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    WriteBytes(dir / "log.r", c.Bytes);
    const TFlight log = ReadFlight((dir / "log.r").string());
    // The size must equal the bytes written, even for an empty file or one that holds no record.
    EXPECT_EQ(log.FileSize, static_cast<int64_t>(c.Bytes.size()));
    EXPECT_EQ(NoFlightReason(log), c.Reason);
    EXPECT_EQ(ReadingWarning(log), c.Warning);
  }
}

// The reason is judged by the path, not by the error text. A folder gets "it is a folder"; any
// other path gets "cannot read: " and the error's message, even when that message speaks of a
// directory.
TEST(LogCheck, UnreadableLogsAndLineNames) {
  TTempDir dir;
  fs::create_directory(dir / "folder.r");
  const std::runtime_error error("Cannot open file \"x\". Is a directory");
  EXPECT_EQ(UnreadableLogReason((dir / "folder.r").string(), error), "not a flight log: it is a folder");
  EXPECT_EQ(UnreadableLogReason((dir / "gone.r").string(), error), "cannot read: Cannot open file \"x\". Is a directory");

  // The line stays one line whatever the name holds; other bytes are shown as they are.
  EXPECT_EQ(LogMessage("flights/a.r", "why"), "flights/a.r: why");
  // Each newline, tab or escape byte becomes the same three-byte sequence, while the valid UTF-8
  // in the name stays untouched.
  EXPECT_EQ(LogMessage("two\nlines\t.r", "why"), "two\xEF\xBF\xBDlines\xEF\xBF\xBD.r: why");
  EXPECT_EQ(LogMessage("Fl\xC3\xBCg\x1B.r", "why"), "Fl\xC3\xBCg\xEF\xBF\xBD.r: why");
}

}  // namespace
