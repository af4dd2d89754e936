/*
 * Tests the number-to-text helpers, the strict integer and decimal-number parsers, column letters
 * and the file, safe-save and memory streams. Each safe-save test runs in its own TTempDir scratch
 * folder and fixes the process-wide umask with TUmaskScope, so the modes it expects do not depend
 * on the shell. Save writes through TSafeFileStream and commits. ModeOf reads the bits back, and
 * HasTemporaryFile looks for a leftover entry of an unfinished save. The link tests build symlink
 * layouts before each save, then check the file reached, the links themselves and the neighbouring
 * folders.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <unistd.h>

#include <climits>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <thread>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "base/numtext.h"
#include "base/streams.h"
#include "tests/common/environment.h"
#include "tests/common/files.h"

namespace fs = std::filesystem;
using testsupport::ListFolder;
using testsupport::ReadBytes;
using testsupport::TTempDir;
using testsupport::WriteBytes;

TEST(NumText, GeneralAndDecimalFormsIgnoreTheLocale) {
  // A decimal-comma locale must not leak into any text (skipped quietly when not installed).
  std::setlocale(LC_ALL, "de_DE.UTF-8");
  struct Case {
    double value;
    const char* general;
  } cases[] = {{12.5, "12.5"},       {0, "0"},           {-33.8688, "-33.8688"},
               {55.123456, "55.123456"}, {1e20, "1E20"}, {5e-6, "5E-6"},
               {0.1 + 0.2, "0.3"},     {123456789012345678.0, "1.23456789012346E17"}};
  // The general form keeps at most 15 significant digits and writes the exponent as an upper-case
  // E with no plus sign or padding, so 0.1 + 0.2 prints as 0.3 and 123456789012345678 is rounded
  // to 1.23456789012346E17.
  for (const Case& c : cases) EXPECT_EQ(FormatGeneral(c.value), c.general) << c.value;
  // FormatDecimals rounds to at most the given number of decimals and drops trailing zeros, so 48
  // stays 48 and 15.333333 at 5 decimals becomes 15.33333.
  EXPECT_EQ(FormatDecimals(48, 5), "48");
  EXPECT_EQ(FormatDecimals(12.75, 5), "12.75");
  EXPECT_EQ(FormatDecimals(15.333333, 5), "15.33333");
  EXPECT_EQ(FormatDecimals(25 / 25.4, 15), "0.984251968503937");
  EXPECT_EQ(FormatDecimals(10 / 25.4, 2), "0.39");
  // -0.000001 rounds to zero at 5 decimals, and the text is 0, not -0.
  EXPECT_EQ(FormatDecimals(-0.000001, 5), "0");
  // The lowest 32-bit value, whose magnitude has no positive 32-bit counterpart, must print in
  // full.
  EXPECT_EQ(IntText(-2147483648LL), "-2147483648");
  // Puts back the C locale, so later tests in the same process do not run under the decimal-comma
  // locale.
  std::setlocale(LC_ALL, "C");
}

// ---------------------------------------------------------------- padded, integer and column texts

constexpr int32_t kMinInt = std::numeric_limits<int32_t>::min();
constexpr int32_t kMaxInt = std::numeric_limits<int32_t>::max();

// Zeros go in front until there are Width characters. A text already that long, a zero or negative
// Width, or a negative value leaves the plain text: -5 at width 3 stays -5.
TEST(ZeroPad, PadsToWidthOnly) {
  struct TCase {
    int64_t Value;
    int Width;
    const char* Expected;
  };
  const TCase cases[] = {{5, 2, "05"},        {0, 4, "0000"}, {0, 1, "0"},  {12345, 4, "12345"},
                         {2012, 4, "2012"},   {7, 0, "7"},    {7, -3, "7"}, {9, 10, "0000000009"},
                         {-5, 3, "-5"}};
  for (const TCase& c : cases) EXPECT_EQ(ZeroPad(c.Value, c.Width), c.Expected) << c.Value << "/" << c.Width;
}

// Unlike ZeroPad, the minus sign goes before the zeros and is not counted in Width, so -5 at width
// 2 gives -05. INT64_MIN, whose magnitude exceeds INT64_MAX, still prints in full.
TEST(ZeroPadded, KeepsTheSignInFront) {
  const struct {
    int64_t Value;
    int Width;
    const char* Text;
  } cases[] = {{0, 2, "00"}, {7, 4, "0007"}, {-5, 2, "-05"}, {-123, 2, "-123"}, {123, 2, "123"},
               {INT64_MIN, 2, "-9223372036854775808"}};
  for (const auto& c : cases) EXPECT_EQ(ZeroPadded(c.Value, c.Width), c.Text) << c.Value;
}


TEST(ZeroPadded, WidthsBeyondEveryDigitCountAndTheBufferForm) {
  // Widths beyond the 19 digits of any int64 value still pad: 25 gives 24 zeros and then the 5.
  EXPECT_EQ(ZeroPadded(5, 25), std::string(24, '0') + "5");
  EXPECT_EQ(ZeroPadded(-5, 22), "-" + std::string(21, '0') + "5");
  std::string out = "x";
  AppendZeroPadded(out, 42, 3);
  EXPECT_EQ(out, "x042");
  // The buffer is sized by ZeroPaddedMaxLength for width 2 and must hold the 20 characters of
  // INT64_MIN. PutZeroPadded returns the count it wrote, which bounds the string made from the
  // buffer.
  char text[ZeroPaddedMaxLength(2)];
  EXPECT_EQ(std::string(text, PutZeroPadded(text, INT64_MIN, 2)), "-9223372036854775808");
}

// Only an optional sign followed by decimal digits is accepted, leading zeros included. Spaces,
// fractions, hex, currency signs, a lone sign and values outside int32 fail.
TEST(TextToInt32, WholeDecimalIntegersOnly) {
  struct TCase {
    const char* Text;
    bool Ok;
    int32_t Value;
  };
  const TCase cases[] = {
      {"0", true, 0},         {"-7", true, -7},        {"+7", true, 7},        {"007", true, 7},
      {"2147483647", true, kMaxInt}, {"-2147483648", true, kMinInt}, {"2147483648", false, 0},
      {"-2147483649", false, 0}, {"99999999999999999999", false, 0}, {"", false, 0},
      {"-", false, 0},        {"+", false, 0},         {" 1", false, 0},       {"1 ", false, 0},
      {"1.0", false, 0},      {"$10", false, 0},       {"0x1", false, 0},      {"--1", false, 0},
  };
  for (const TCase& c : cases) {
    // 12345 is a sentinel. The value is only checked when parsing succeeds, so what a failed parse
    // leaves in it is not part of the contract.
    int32_t value = 12345;
    EXPECT_EQ(TextToInt32(c.Text, value), c.Ok) << c.Text;
    if (c.Ok) {
      EXPECT_EQ(value, c.Value) << c.Text;
    }
  }
}

// The grammar of a plain decimal number, which cell texts and formula tokens are read with.
TEST(IsDecimalNumber, MantissaAndExponent) {
  struct TCase {
    const char* Text;
    bool Number;
    int64_t Scale;  // checked for numbers only
  };
  // Scale is the power of ten of the first digit: 1234 is 1.234E3, so 3. 0.001 and 2.5e-3 both
  // give -3, .5 gives -1, and 1e+400 gives 400 although no double holds that value.
  const TCase cases[] = {
      {"1", true, 0},      {"-2.5", true, 0},  {"+7", true, 0},    {".5", true, -1},  {"5.", true, 0},
      {"1E5", true, 5},    {"2.5e-3", true, -3}, {"1234", true, 3},  {"0.001", true, -3}, {"1e+400", true, 400},
      {"", false, 0},      {".", false, 0},    {"-", false, 0},    {"E5", false, 0},  {"1E", false, 0},
      {"1e+", false, 0},   {"1.2.3", false, 0}, {"1e5.5", false, 0}, {" 1", false, 0}, {"1,5", false, 0},
      {"0x10", false, 0},  {"inf", false, 0},  {"A1", false, 0},   {"1E5E", false, 0},
  };
  for (const TCase& c : cases) {
    // -99 marks an untouched scale. The call without a scale pointer must then agree with the one
    // that has it.
    int64_t scale = -99;
    EXPECT_EQ(IsDecimalNumber(c.Text, &scale), c.Number) << c.Text;
    if (c.Number) {
      EXPECT_EQ(scale, c.Scale) << c.Text;
    }
    EXPECT_EQ(IsDecimalNumber(c.Text), c.Number) << c.Text;
  }
}

// Letters count in bijective base 26: zero-based 0 is A and 26 is AA, and one-based indices are
// shifted by one. Indices before the first column give an empty text, INT64_MIN included, the one
// value whose negation overflows.
TEST(ColumnLetters, BothBases) {
  struct TCase {
    int64_t Index;
    bool ZeroBased;
    const char* Expected;
  };
  const TCase cases[] = {
      {0, true, "A"},   {25, true, "Z"},    {26, true, "AA"},  {701, true, "ZZ"},  {702, true, "AAA"},
      {-1, true, ""},   {1, false, "A"},    {26, false, "Z"},  {27, false, "AA"},  {0, false, ""},
      {-5, false, ""},  {16384, false, "XFD"}, {2147483647, false, "FXSHRXW"},
      {std::numeric_limits<int64_t>::min(), false, ""}, {std::numeric_limits<int64_t>::min(), true, ""},
  };
  for (const TCase& c : cases) EXPECT_EQ(ColumnLetters(c.Index, c.ZeroBased), c.Expected) << c.Index;
  // Columns of up to 13 letters number about 2.6E18, below INT64_MAX of about 9.2E18, so the
  // largest index needs 14 letters.
  EXPECT_EQ(ColumnLetters(std::numeric_limits<int64_t>::max(), true).size(), 14u);
}

TEST(FileStream, ReadsInSmallPiecesAndReportsMissingFile) {
  const TTempDir scratch;
  const fs::path& dir = scratch.Path();
  const fs::path file = dir / "data.bin";
  std::string data(200000, '\0');
  // Multiplying by 7 runs through all 256 byte values, zero included, so the round trip must be
  // binary-exact.
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 7);
  std::ofstream(file, std::ios::binary) << data;

  TFileStream in(file.string(), TFileMode::fmOpenRead);
  EXPECT_EQ(in.Size(), 200000);
  std::string back;
  // A 30-byte buffer forces thousands of short reads; Read returning 0 ends the loop at the end of
  // the file.
  char piece[30];
  int64_t got;
  while ((got = in.Read(piece, sizeof piece)) > 0) back.append(piece, static_cast<size_t>(got));
  EXPECT_EQ(back, data);
  in.SetPosition(3);
  EXPECT_EQ(in.Position(), 3);
  in.Read(piece, 2);
  EXPECT_EQ(piece[0], data[3]);
  EXPECT_EQ(in.Position(), 5);

  try {
    TFileStream missing((dir / "missing.r").string(), TFileMode::fmOpenRead);
    FAIL();
  } catch (const EFOpenError& e) {
    // The message must name the file and carry the system's error text.
    EXPECT_NE(std::string(e.what()).find("missing.r"), std::string::npos);
    EXPECT_NE(std::string(e.what()).find("No such file"), std::string::npos);
  }
  // Opening a folder for reading must also raise EFOpenError rather than give a stream.
  EXPECT_THROW(TFileStream(dir.string(), TFileMode::fmOpenRead), EFOpenError);
}

TEST(SafeFileStream, ReplacesOnlyOnCommit) {
  const TTempDir scratch;
  const fs::path& dir = scratch.Path();
  const fs::path target = dir / "out.xml";
  std::ofstream(target) << "good";
  {
    TSafeFileStream out(target.string());
    out.WriteString("half");
    // destroyed without Commit: the target keeps its bytes and no temporary file remains
  }
  EXPECT_EQ(ReadBytes(target), "good");
  // Exactly one entry, the target itself, shows that the abandoned temporary file was removed.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
  {
    TSafeFileStream out(target.string());
    out.WriteString("new");
    out.Commit();
  }
  EXPECT_EQ(ReadBytes(target), "new");
  // A missing parent folder and a target that is itself a folder both fail in the constructor,
  // before anything is written.
  EXPECT_THROW(TSafeFileStream((dir / "no" / "such.xml").string()), EFCreateError);
  EXPECT_THROW(TSafeFileStream(dir.string()), EFCreateError);
}

// ---------------------------------------------------------------- saving through links, keeping modes

// Sets the umask for the scope and puts the old one back.
class TUmaskScope {
 public:
  // umask returns the previous mask, which the destructor puts back. Copying is deleted so that
  // the old mask is restored exactly once.
  explicit TUmaskScope(mode_t Mask) : FOld(::umask(Mask)) {}
  ~TUmaskScope() { ::umask(FOld); }
  TUmaskScope(const TUmaskScope&) = delete;
  TUmaskScope& operator=(const TUmaskScope&) = delete;

 private:
  mode_t FOld;
};

mode_t ModeOf(const fs::path& File) {
  struct stat info {};
  // stat follows links, so this is the mode of the file a path leads to. 07777 keeps the
  // permission, set-ID and sticky bits, and the result is 0 when stat fails.
  return ::stat(File.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

void Save(const fs::path& Target, const std::string& Bytes) {
  TSafeFileStream out(Target.string());
  out.WriteString(Bytes);
  out.Commit();
}

// What a folder holds besides the files a test made: a temporary file left behind.
bool HasTemporaryFile(const fs::path& Folder) {
  // An entry whose name starts with .ventorel- counts as a temporary file left by a save.
  for (const std::string& name : ListFolder(Folder))
    if (name.rfind(".ventorel-", 0) == 0) return true;
  return false;
}

TEST(SafeFileStream, NewFileGetsTheUmasksModeAndAReplacedFileKeepsItsOwn) {
  const TTempDir scratch;
  for (const mode_t mask : {mode_t{022}, mode_t{002}, mode_t{077}}) {
    const TUmaskScope umask(mask);
    const fs::path file = scratch / ("new-" + std::to_string(mask));
    Save(file, "new");
    EXPECT_EQ(ReadBytes(file), "new");
    // A new file gets 0666 less the umask: 0644 under 022, 0664 under 002, 0600 under 077.
    EXPECT_EQ(ModeOf(file), 0666 & ~mask) << std::oct << mask;
  }
  // The umask would give 0640: a file that exists keeps its own bits instead. The set-user-ID,
  // set-group-ID and sticky bits are not carried over to the new file.
  const TUmaskScope umask(027);
  const struct {
    mode_t Before;
    mode_t After;
  } modes[] = {{0664, 0664}, {0600, 0600}, {0644, 0644}, {0755, 0755}, {0444, 0444}, {04755, 0755}, {01666, 0666}};
  for (const auto& mode : modes) {
    const fs::path file = scratch / ("old-" + std::to_string(mode.Before));
    WriteBytes(file, "old");
    // chmod is not affected by the umask of 027, so the mode after the save can only come from the
    // file that was there.
    ASSERT_EQ(::chmod(file.c_str(), mode.Before), 0);
    Save(file, "replaced");
    EXPECT_EQ(ReadBytes(file), "replaced");
    EXPECT_EQ(ModeOf(file), mode.After) << std::oct << mode.Before;
  }
  // None of the ten saves may leave a temporary file behind.
  EXPECT_FALSE(HasTemporaryFile(scratch.Path()));
}

// Saves on several threads at once (a batch conversion) each get the umask's mode: reading the
// umask must never set it, not even for a moment.
TEST(SafeFileStream, SavesOnManyThreadsAllGetTheUmasksMode) {
  const TTempDir scratch;
  const TUmaskScope umask(022);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&scratch, t] {
      for (int i = 0; i < 100; ++i) {
        std::string name = "f";
        name += std::to_string(t * 1000 + i);
        Save(scratch / name, "x");
      }
    });
  for (std::thread& thread : threads) thread.join();
  // All 400 files must have 0644, which is 0666 less the umask 022.
  for (const std::string& name : testsupport::ListFolder(scratch.Path())) EXPECT_EQ(ModeOf(scratch / name), 0644u) << name;
}

// Links and the file they lead to, in a scratch folder with the folders a and b and the file
// b/report.xml ("old", mode 0664). "@" at the start of a link's text stands for the scratch folder.
struct TLinkCase {
  const char* What;
  std::vector<std::pair<std::string, std::string>> Links;  // link -> the text it holds
  const char* SaveTo;
  const char* Replaced;  // the file that receives the save
  mode_t Mode;           // its mode afterwards
};

TEST(SafeFileStream, ASaveThroughLinksReplacesTheFileTheyLeadToAndKeepsTheLinks) {
  const TLinkCase cases[] = {
      {"link beside its file", {{"b/link.xml", "report.xml"}}, "b/link.xml", "b/report.xml", 0664},
      {"absolute link", {{"a/abs.xml", "@/b/report.xml"}}, "a/abs.xml", "b/report.xml", 0664},
      {"relative link in another folder", {{"a/rel.xml", "../b/report.xml"}}, "a/rel.xml", "b/report.xml", 0664},
      {"chain of links",
       {{"a/one", "two"}, {"a/two", "../b/three"}, {"b/three", "@/b/report.xml"}},
       "a/one", "b/report.xml", 0664},
      {"linked folder", {{"c", "b"}}, "c/report.xml", "b/report.xml", 0664},
      {"dangling link creates what it names", {{"a/dangling.xml", "../b/fresh.xml"}}, "a/dangling.xml",
       "b/fresh.xml", 0644},
  };
  // The umask matters only for the dangling link, whose save creates a new file and so expects
  // 0644.
  const TUmaskScope umask(022);
  for (const TLinkCase& c : cases) {
    SCOPED_TRACE(c.What);
    // A fresh scratch folder for each case keeps the links of one case from reaching another
    // case's files.
    const TTempDir scratch;
    fs::create_directory(scratch / "a");
    fs::create_directory(scratch / "b");
    WriteBytes(scratch / "b/report.xml", "old");
    ASSERT_EQ(::chmod((scratch / "b/report.xml").c_str(), 0664), 0);
    auto textOf = [&](const std::string& Text) {
      // A link text starting with @ becomes an absolute path into this scratch folder, whose name
      // is only known at run time.
      return Text.front() == '@' ? scratch.Path().string() + Text.substr(1) : Text;
    };
    for (const auto& [link, text] : c.Links) fs::create_symlink(textOf(text), scratch / link);

    Save(scratch / c.SaveTo, "new");

    EXPECT_EQ(ReadBytes(scratch / c.Replaced), "new");
    EXPECT_EQ(ModeOf(scratch / c.Replaced), c.Mode) << std::oct << ModeOf(scratch / c.Replaced);
    for (const auto& [link, text] : c.Links) {
      ASSERT_TRUE(fs::is_symlink(scratch / link)) << link;
      EXPECT_EQ(fs::read_symlink(scratch / link).string(), textOf(text)) << link;
    }
    // When the save created another file, as through the dangling link, the original report must
    // be untouched.
    if (std::string(c.Replaced) != "b/report.xml") {
      EXPECT_EQ(ReadBytes(scratch / "b/report.xml"), "old");
    }
    // Neither folder may keep a temporary file after a save through links.
    EXPECT_FALSE(HasTemporaryFile(scratch / "a"));
    EXPECT_FALSE(HasTemporaryFile(scratch / "b"));
  }
}

TEST(SafeFileStream, LinksToAFolderLoopsAndOverlongChainsAreRefused) {
  const TTempDir scratch;
  fs::create_directory(scratch / "folder");
  fs::create_symlink("folder", scratch / "to-folder");
  fs::create_symlink("loop-b", scratch / "loop-a");
  fs::create_symlink("loop-a", scratch / "loop-b");
  // Links chain-0 -> chain-1 -> ... -> chain-41 -> end.xml.
  WriteBytes(scratch / "end.xml", "old");
  // kMaxLinks + 1 links lead from chain-0 to end.xml: one more than a save may follow.
  const int chain = TSafeFileStream::kMaxLinks + 1;
  for (int i = 0; i < chain; ++i)
    fs::create_symlink(i + 1 < chain ? "chain-" + std::to_string(i + 1) : "end.xml", scratch / ("chain-" + std::to_string(i)));
  // The listing taken before the refused saves proves that they create nothing, not even a
  // temporary file.
  const std::vector<std::string> before = ListFolder(scratch.Path());

  const struct {
    const char* Name;
    const char* Reason;
  } refused[] = {{"to-folder", "Is a directory"},
                 {"loop-a", "Too many levels of symbolic links"},
                 {"chain-0", "Too many levels of symbolic links"}};
  for (const auto& r : refused) {
    try {
      TSafeFileStream out((scratch / r.Name).string());
      ADD_FAILURE() << r.Name << " was accepted";
    } catch (const EFCreateError& e) {
      EXPECT_NE(std::string(e.what()).find(r.Name), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(r.Reason), std::string::npos) << e.what();
    }
  }
  EXPECT_EQ(ListFolder(scratch.Path()), before);
  EXPECT_TRUE(ListFolder(scratch / "folder").empty());

  // One link fewer is within the limit.
  Save(scratch / "chain-1", "new");
  EXPECT_EQ(ReadBytes(scratch / "end.xml"), "new");
  // The link stays a link, so the save replaced only the file at the end of the chain.
  EXPECT_TRUE(fs::is_symlink(scratch / "chain-1"));
}

TEST(SafeFileStream, ASaveThatFailsHalfwayThroughALinkChangesNothing) {
  const TTempDir scratch;
  fs::create_directory(scratch / "a");
  fs::create_directory(scratch / "b");
  WriteBytes(scratch / "b/report.xml", "good");
  ASSERT_EQ(::chmod((scratch / "b/report.xml").c_str(), 0600), 0);
  fs::create_symlink("../b/report.xml", scratch / "a/link.xml");
  try {
    TSafeFileStream out((scratch / "a/link.xml").string());
    out.WriteString("half of a report");
    // Throwing while the stream is open destroys it without Commit. File, mode, link and both
    // folders must then stay as they were.
    throw std::runtime_error("the writer failed");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(ReadBytes(scratch / "b/report.xml"), "good");
  EXPECT_EQ(ModeOf(scratch / "b/report.xml"), 0600u);
  EXPECT_EQ(fs::read_symlink(scratch / "a/link.xml"), "../b/report.xml");
  EXPECT_EQ(ListFolder(scratch / "a"), std::vector<std::string>{"link.xml"});
  EXPECT_EQ(ListFolder(scratch / "b"), std::vector<std::string>{"report.xml"});
}

TEST(FileStream, FullDiskRaisesWriteError) {
  // /dev/full opens normally but fails every write with a full-disk error, which the stream must
  // report as EWriteError.
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full on this machine";
  TFileStream out("/dev/full", TFileMode::fmCreate);
  EXPECT_THROW(out.WriteString("x"), EWriteError);
}

TEST(MemoryStream, GrowsRewindsAndOverwrites) {
  TMemoryStream m;
  m.WriteString("hello");
  m.SetPosition(1);
  // Writing at position 1 overwrites E and L in place rather than inserting, so the size stays 5.
  m.WriteString("EL");
  EXPECT_EQ(m.DataString(), "hELlo");
  m.SetPosition(0);
  char buf[8] = {};
  // Read returns the bytes actually read: 5 of the 8 asked for, then 0 at the end.
  EXPECT_EQ(m.Read(buf, 8), 5);
  EXPECT_EQ(m.Read(buf, 8), 0);
}
