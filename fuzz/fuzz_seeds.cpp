// Writes the seed corpus of every fuzz target into DIR/<target>/: flight logs made by the sample
// generator (both versions, short blocks, a cut last block, an unknown version tag) with file
// names, files that hold no flight, and small texts of the shapes each target reads.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tools/flightgen.h"

namespace fs = std::filesystem;

namespace {

// Directories are created as needed, and an existing seed of the same number is overwritten.
void WriteSeed(const fs::path& Dir, int Number, const std::string& Bytes) {
  fs::create_directories(Dir);
  std::ofstream(Dir / ("seed-" + std::to_string(Number)), std::ios::binary) << Bytes;
}

// Little-endian, four bytes. Example: 700 (0x2BC) gives BC 02 00 00, and -1 gives FF FF FF FF
// through the unsigned cast.
std::string Int32Bytes(int32_t Value) {
  const uint32_t v = static_cast<uint32_t>(Value);
  return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8 & 0xFF), static_cast<char>(v >> 16 & 0xFF),
          static_cast<char>(v >> 24)};
}

// Returns the number of the next seed.
int FlightLogSeeds(const fs::path& Dir) {
  struct Seed {
    const char* Name;
    int Version;
    int Records;
    int ShortEvery;
    bool Cut;
  } seeds[] = {
      {"/logs/flight 1.r", 2, 5, 0, false},
      {"Flug \"Nord\" & S\xC3\xBC" "d.r", 2, 20, 2, true},
      {"v1.r", 1, 4, 0, false},
      {"<three>.r", 2, 3, 0, true},
      {"odd-tag.r", 3, 6, 0, false},
      {"", 2, 0, 0, false},
  };
  // Numbering starts at 0, and the returned count (6 here) tells a caller where its own seeds may
  // continue.
  int number = 0;
  for (const Seed& seed : seeds) {
    TFlightGenOptions options;
    options.Version = seed.Version;
    options.Records = seed.Records;
    options.ShortBlockEvery = seed.ShortEvery;
    options.ShortBlockRecords = 3;
    options.CutLastFiller = seed.Cut;
    // Each log gets its own generator seed, 1 to 6, so the logs differ.
    options.Seed = static_cast<uint32_t>(number + 1);
    const std::string name = seed.Name;
    // Each file is a single byte holding the name's length, then the name, then the log. The
    // length fits one byte only because every name here is shorter than 256 bytes, and the last
    // entry gives an empty name with length 0.
    WriteSeed(Dir, number++, std::string(1, static_cast<char>(name.size())) + name + GenerateFlightLog(options));
  }
  return number;
}

// Files that hold no flight, or a flight the reader warns about, named "x.r": an empty file, a
// text, a version 2 header alone, foreign blocks only, a log cut inside a record.
void OddLogSeeds(const fs::path& Dir, int Number) {
  TFlightGenOptions options;
  options.Records = 20;
  const std::string log = GenerateFlightLog(options);
  // When the log is at least 512 bytes long, index 512 starts the first added zero block and 1024
  // starts the second, so the three set bytes land at the starts of those blocks.
  std::string foreign = log.substr(0, 512) + std::string(512, '\0') + std::string(512, '\0');
  foreign[512] = 9;
  foreign[1024] = 2;
  foreign[1025] = static_cast<char>(200);
  // Each case carries the same one-byte length prefix as FlightLogSeeds, here 3 for the three-byte
  // name "x.r".
  for (const std::string& bytes : {std::string(), std::string("Flight notes: gusty.\n"), log.substr(0, 512), foreign,
                                   log.substr(0, 512 + 2 + 3 * 30 + 11)})
    WriteSeed(Dir, Number++, "\x03x.r" + bytes);
}

// Numbering restarts at 0 in each directory.
void TextSeeds(const fs::path& Dir, const std::string& Prefix, const std::vector<std::string>& Texts) {
  int number = 0;
  for (const std::string& text : Texts) WriteSeed(Dir, number++, Prefix + text);
}

}  // namespace

int main(int argc, char** argv) {
  // Exactly one argument, the corpus root, is required, and anything else exits with status 2.
  if (argc != 2) {
    std::fputs("usage: fuzz_seeds DIR\n", stderr);
    return 2;
  }
  const fs::path dir = argv[1];
  FlightLogSeeds(dir / "fuzz_flylog");
  // The argument runs first and returns 6, so the odd-log seeds are numbered 6 to 10 after the
  // flight logs and do not overwrite them.
  OddLogSeeds(dir / "fuzz_outputs", FlightLogSeeds(dir / "fuzz_outputs"));

  const std::vector<std::string> cellTexts = {
      "plain text",
      "Tom & Jerry; &amp; &#65; &#x42; &lt;tag&gt;",
      "<B>bold</B> and <Font html:Color=\"#FF0000\">red</Font>",
      "<I><U>nested</U></I> <Sub>2</Sub>",
      "line one\r\nline two\nthree\rfour",
      "quotes \" and ' and > alone",
      "<B>unclosed <I>tag</B>",
      "<Font html:Size='12' html:Face=\"Arial\">x</Font>",
      "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x9B\xA9",
  };
  TextSeeds(dir / "fuzz_richtext", "", cellTexts);
  std::vector<std::string> escapeTexts;
  // Every cell text is written twice, led by byte 0 and by byte 1, so both values of that leading
  // byte reach the escape target.
  for (const std::string& text : cellTexts) {
    escapeTexts.push_back(std::string(1, '\0') + text);
    escapeTexts.push_back(std::string(1, '\1') + text);
  }
  TextSeeds(dir / "fuzz_escape", "", escapeTexts);

  const std::vector<std::string> formulas = {
      "=MIN(R[-5]C:R[-1]C)",
      "=AVERAGE(R[-7]C:R[-3]C)",
      "=SUM(R1C1:R10C3)*2",
      "=Sheet2!R[2]C[-1]+'My sheet'!RC",
      "of:=SUM([.A1:.B2];[Sheet2.$C$3])",
      "=IF(A1>\"R1C1 text\";B$2;$C3)",
      "=A1+AA10-$ZZ$99&\"x\"",
      "=1.5+.5+R-1C",
  };
  std::vector<std::string> formulaSeeds;
  for (const std::string& formula : formulas) {
    // Each formula is led by two little-endian 32-bit values and two single bytes, with two
    // different sets of these leading values.
    formulaSeeds.push_back(Int32Bytes(2) + Int32Bytes(15) + std::string(1, '\0') + std::string(1, '\1') + formula);
    formulaSeeds.push_back(Int32Bytes(700) + Int32Bytes(65535) + std::string(1, '\x13') + std::string(1, '\0') + formula);
  }
  TextSeeds(dir / "fuzz_formula", "", formulaSeeds);

  // Each seed is a 32-bit value followed by names separated by LF. The last seed uses a negative
  // value and ends in empty names.
  TextSeeds(dir / "fuzz_names", "",
            {Int32Bytes(1) + "Data\ndata\nDATA", Int32Bytes(2) + "Sheet\nSheet(1)\nSheet\nsheet(1)",
             Int32Bytes(7) + "x(7)\nx(7)\na(b)\na(b)\n(2147483647)\n(2147483647)",
             Int32Bytes(-1) + "list\nlist\nlist(-3)\nlist(-3)\n\n"});

  // Each column text is led by a byte of 0 or 1.
  TextSeeds(dir / "fuzz_columnindex", "",
            {std::string(1, '\0') + "A", std::string(1, '\1') + "AA", std::string(1, '\0') + "xfd",
             std::string(1, '\0') + "FXSHRXW", std::string(1, '\1') + "ZZZZZZZ", std::string(1, '\0') + "A1"});
  return 0;
}
