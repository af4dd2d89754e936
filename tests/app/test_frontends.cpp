// Every front end writes the same bytes for a flight: `ventorel LOG OUT`, `ventorel-export LOG
// OUTPUT...` and the batch `ventorel-export --to ...` convert through one function, so each format
// comes out identical from all of them. The digests below pin those bytes for a table of logs
// (version 1 and 2, without positions, of one, three and four records, cut short, of an unknown
// version): a change to any output shows here and must be meant. They were taken when the flight
// became one value converted by one function, and equal what the programs wrote before that change.
// The GPX digests are of the file without its waypoints: the flight's events were added to the
// GPX as waypoints afterwards, on purpose, and the track around them is still pinned here.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/common/files.h"
#include "tests/common/readers.h"
#include "tools/flightgen.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ReadBytes;
using testsupport::TTempDir;
using testsupport::WriteBytes;

// Saves write this as the time of the save, so that two runs give the same bytes.
const std::vector<std::string> kFixedTime = {"SOURCE_DATE_EPOCH=1718440200"};
const std::vector<std::string> kFormats = {"xml", "ods", "kml", "gpx", "csv"};

// FNV-1a, 64 bits: enough to notice any change of a file.
uint64_t Digest(const std::string& Bytes) {
  uint64_t hash = 14695981039346656037ull;
  for (const unsigned char byte : Bytes) {
    hash ^= byte;
    hash *= 1099511628211ull;
  }
  return hash;
}

// The GPX without its <wpt> elements (each on CRLF-ended lines of its own, before the track).
std::string WithoutWaypoints(const std::string& Gpx) {
  std::string kept;
  size_t from = 0;
  for (size_t start; (start = Gpx.find(" <wpt ", from)) != std::string::npos;) {
    const size_t end = Gpx.find("</wpt>\r\n", start);
    if (end == std::string::npos) break;
    kept.append(Gpx, from, start - from);
    from = end + 8;
  }
  return kept.append(Gpx, from);
}

std::string Generated(int Records, int Version, uint32_t Seed) {
  TFlightGenOptions options;
  options.Records = Records;
  options.Version = Version;
  options.Seed = Seed;
  return GenerateFlightLog(options);
}

// Version 2 records without a position: latitude and longitude 0 in every record block.
std::string WithoutPositions(std::string Log) {
  for (size_t block = 512; block + 2 <= Log.size(); block += 512) {
    const size_t count = static_cast<unsigned char>(Log[block + 1]);
    if (Log[block] != 2 || count > 17) continue;
    for (size_t k = 0; k < count; ++k) Log.replace(block + 2 + 30 * k + 1, 8, 8, '\0');
  }
  return Log;
}

// A version 1 log whose blocks carry the tag 3: read as version 1 after a warning.
std::string UnknownVersion(std::string Log) {
  for (size_t block = 0; block < Log.size(); block += 512) Log[block] = 3;
  return Log;
}

struct TLogCase {
  const char* Name;
  std::string Bytes;
  std::map<std::string, uint64_t> Digests;  // by format
};

std::vector<TLogCase> Cases() {
  const std::string v2 = Generated(2400, 2, 7);
  return {
      {"v2", v2, {{"xml", 0xb35822c7f0984c89ull}, {"ods", 0xbfe77f9019f1049cull}, {"kml", 0x6c9c7cf8e0242401ull}, {"gpx", 0xf834b9c6902f898dull}, {"csv", 0xbe83d5dd01ab3780ull}}},
      {"v1", Generated(700, 1, 3), {{"xml", 0xfbba56f08d66c26dull}, {"ods", 0x2b5966ba74ed82ceull}, {"kml", 0x94febef10913e28aull}, {"gpx", 0xcbc1697bf16a1ef2ull}, {"csv", 0x60c6f7c243e7307dull}}},
      {"nopos", WithoutPositions(v2.substr(0, 512 * 20)), {{"xml", 0x34cb67c26278b127ull}, {"ods", 0x1ce65d3527bd4d74ull}, {"kml", 0x9661666f1529e7b3ull}, {"gpx", 0xd3e00b2f230a1640ull}, {"csv", 0xa10c2a429a7951e6ull}}},
      {"one", Generated(1, 2, 5), {{"xml", 0x23c1554536742be2ull}, {"ods", 0xbafb6215779f1422ull}, {"kml", 0x66e23052253f38f0ull}, {"gpx", 0x47387458660a2ce7ull}, {"csv", 0xe85644f3032dc4a4ull}}},
      {"three", Generated(3, 2, 5), {{"xml", 0xa0c0cb2c63d9e670ull}, {"ods", 0x99dfe65ed5ebe6b9ull}, {"kml", 0xf08a0514182f3b26ull}, {"gpx", 0x80f98e41d540b444ull}, {"csv", 0x92fd4b1ac9d06144ull}}},
      {"four", Generated(4, 2, 5), {{"xml", 0x1a6d35bff04ca03ull}, {"ods", 0x60922d7859bdc66ull}, {"kml", 0x836353f1d374f967ull}, {"gpx", 0xd21140bb7ba98200ull}, {"csv", 0xbde1108dfc56bd3dull}}},
      {"cut", v2.substr(0, 512 + 2 + 30 * 17 * 3 + 45), {{"xml", 0xcf80feb17ecd0674ull}, {"ods", 0xd8f79422a0490ce1ull}, {"kml", 0x69e6baae29ccca1bull}, {"gpx", 0x3633b86c084cd3b2ull}, {"csv", 0x47fc4b9766eb1601ull}}},
      {"v3", UnknownVersion(Generated(700, 1, 3)), {{"xml", 0xed5a3b3d29c1ed81ull}, {"ods", 0xd455ba6d5a25083full}, {"kml", 0xb5976be1ad69c5aull}, {"gpx", 0x491ab310fd1f8e4aull}, {"csv", 0x60c6f7c243e7307dull}}},
  };
}

testsupport::TRunResult RunFixedTime(const char* Program, std::vector<std::string> Arguments, const fs::path& WorkDir) {
  Arguments.insert(Arguments.begin(), Program);
  return testsupport::RunProgram(Arguments, WorkDir, kFixedTime);
}

}  // namespace

TEST(FrontEnds, EveryFrontEndWritesTheSameBytes) {
  for (const TLogCase& c : Cases()) {
    SCOPED_TRACE(c.Name);
    TTempDir dir;
    const std::string log = std::string(c.Name) + ".r";
    WriteBytes(dir / log, c.Bytes);
    fs::create_directories(dir / "single");
    fs::create_directories(dir / "batch");

    ASSERT_EQ(RunFixedTime(VENTOREL_PROGRAM, {log, "window-program.xml"}, dir.Path()).ExitCode, 0);
    std::vector<std::string> single = {log};
    for (const std::string& format : kFormats) single.push_back("single/" + std::string(c.Name) + "." + format);
    const testsupport::TRunResult one = RunFixedTime(VENTOREL_EXPORT_PROGRAM, single, dir.Path());
    const testsupport::TRunResult many =
        RunFixedTime(VENTOREL_EXPORT_PROGRAM, {"--to", "xml,ods,kml,gpx,csv", "--out-dir", "batch", log}, dir.Path());
    EXPECT_EQ(one.ExitCode, 0) << one.Err;
    EXPECT_EQ(many.ExitCode, 0) << many.Err;

    const auto output = [&](const char* Folder, const std::string& Format) {
      return ReadBytes(dir / Folder / (std::string(c.Name) + "." + Format));
    };
    EXPECT_EQ(ReadBytes(dir / "window-program.xml"), output("single", "xml"));
    for (const std::string& format : kFormats) {
      const std::string bytes = output("single", format);
      EXPECT_EQ(output("batch", format), bytes) << format;
      const auto expected = c.Digests.find(format);
      const uint64_t got = Digest(format == "gpx" ? WithoutWaypoints(bytes) : bytes);
      EXPECT_TRUE(expected != c.Digests.end() && expected->second == got)
          << format << ": 0x" << std::hex << got << "ull (" << std::dec << bytes.size() << " bytes)";
    }
  }
}
