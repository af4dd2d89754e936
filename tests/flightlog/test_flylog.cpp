// The .r reader: layouts of versions 1 and 2, skipped blocks, every length error, the growth of
// the record array, little-endian field decoding and the file entry.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "flightlog/flylog.h"
#include "tests/flightlog/logbytes.h"

namespace {

// Shared by the layout cases and the field tests. The field tests expect kHeaderBytes to decode to
// exactly these values and to encode back to them.
const TFlyLogHeader kHeader{258, 48879, 2024, 5, 17, 14, 3, 59, -3};
// These are the exact log lines the reader emits. Cases compare Lines against them in order.
const char* const kWarning = "Warning: Unknown version (try as v1)!";
const char* const kWrongLength = "Error: Wrong length!";

// What one decoding run returns.
struct TDecoded {
  // The starting values differ from every value a case expects, including version 255. A field the
  // decoder never wrote therefore shows up as a mismatch.
  uint8_t Result = 0xFF;
  TFlyOSDArray Records;
  int32_t RecordCount = -1;
  TFlyLogHeader Header{};
  int32_t Version = -1;
  std::vector<std::string> Lines;
};

TDecoded DecodeStream(TStream& Stream, bool WithLog) {
  TDecoded d;
  TVectorLog log;
  // Passing nullptr instead of the log checks that the reader gives the same results when it has
  // nowhere to write lines.
  d.Result = DecodeFlyLog(Stream, d.Records, d.RecordCount, d.Header, d.Version, WithLog ? &log : nullptr);
  d.Lines = log.Lines;
  return d;
}

TDecoded DecodeBytes(const std::string& Bytes, bool WithLog = true) {
  TMemoryStream stream;
  stream.LoadFromString(Bytes);
  return DecodeStream(stream, WithLog);
}

// A stream that hands out at most a few bytes per Read, as a pipe or a slow device may, and
// cannot tell its size.
class TTrickleStream : public TStream {
 public:
  TTrickleStream(std::string Data, int64_t MaxRead) : FData(std::move(Data)), FMaxRead(MaxRead) {}
  int64_t Read(void* Buffer, int64_t Count) override {
    // Each Read returns the smallest of the request, the cap and what is left. A record or block
    // therefore spans several calls, and the end of the data shows as a return of 0.
    const int64_t n = std::min({Count, FMaxRead, static_cast<int64_t>(FData.size()) - FPos});
    if (n <= 0) return 0;
    std::memcpy(Buffer, FData.data() + FPos, static_cast<size_t>(n));
    FPos += n;
    return n;
  }
  void Write(const void*, int64_t) override { throw EWriteError("read-only"); }
  // Throws, so the reader must not depend on Size; every case here still decodes, which shows the
  // reader finds the end from short reads alone.
  int64_t Size() override { throw EStreamError("size unknown"); }
  // There is no bounds check. A position past the end only makes later reads return 0.
  int64_t Seek(int64_t Offset, TSeekOrigin Origin) override {
    if (Origin == TSeekOrigin::soBeginning) FPos = Offset;
    if (Origin == TSeekOrigin::soCurrent) FPos += Offset;
    if (Origin == TSeekOrigin::soEnd) FPos = static_cast<int64_t>(FData.size()) + Offset;
    return FPos;
  }

 private:
  std::string FData;
  int64_t FMaxRead;
  int64_t FPos = 0;
};

// Version 1 logs have no header block. The expected header carries only the hour and minute of the
// first record, and every other field is zero.
TFlyLogHeader V1Header(const TFlyOSDRecord& First) {
  TFlyLogHeader h{};
  h.Hour = First.Hour;
  h.Minute = First.Minute;
  return h;
}

std::vector<TFlyOSDRecord> Join(std::initializer_list<std::vector<TFlyOSDRecord>> Parts) {
  std::vector<TFlyOSDRecord> out;
  for (const auto& p : Parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// One byte image together with everything a decode of it must give: result code, version, records,
// header and log lines.
struct TLogCase {
  std::string Name;
  std::string Bytes;
  uint8_t Result;
  int32_t Version;
  std::vector<TFlyOSDRecord> Records;
  TFlyLogHeader Header;
  std::vector<std::string> Lines;
};

// Lets gtest name a case in its output instead of dumping its bytes.
void PrintTo(const TLogCase& c, std::ostream* os) { *os << c.Name; }

// Records 1000 onwards start at 09:08:20, so a version 1 header shows a nonzero minute.
const std::vector<TFlyOSDRecord> kA = NumberedRecords(1000, 17);
const std::vector<TFlyOSDRecord> kB = NumberedRecords(2000, 17);
const std::vector<TFlyOSDRecord> kC = NumberedRecords(3000, 5);

std::vector<TLogCase> LogsDecodedToTheEnd() {
  const TFlyLogHeader v1 = V1Header(kA[0]);
  TFlyLogHeader fillerTime{};  // hour and minute taken from filler bytes 0xA5
  fillerTime.Hour = 0xA5;
  fillerTime.Minute = 0xA5;
  // Every case here reads to the end and returns 0. The count byte of a header block is ignored. A
  // block tagged other than the log's version, or with a count above 17, is skipped without a log
  // line. A first byte other than 1 or 2 gives a warning and is read with the version 1 layout,
  // and that byte is still returned as Version.
  return {
      {"V2HeaderBlockOnly", TLogBytes().HeaderBlock(kHeader).Data(), 0, 2, {}, kHeader, {}},
      {"V2HeaderBlockCountByteIgnored", TLogBytes().HeaderBlock(kHeader, 2, 200).RecordBlock(2, kC).Data(), 0, 2,
       kC, kHeader, {}},
      {"V2HeaderBlockCutAfterHeader", TLogBytes().Bytes({2, 0}).Header(kHeader).Fill(100).Data(), 0, 2, {},
       kHeader, {}},
      {"V2FullAndPartialBlocks",
       TLogBytes().HeaderBlock(kHeader).RecordBlock(2, kA).RecordBlock(2, kB).RecordBlock(2, kC).Data(), 0, 2,
       Join({kA, kB, kC}), kHeader, {}},
      {"V2EndsInsideLastFiller",
       TLogBytes().HeaderBlock(kHeader).RecordBlock(2, kA).RecordBlock(2, kC).CutLast(100).Data(), 0, 2,
       Join({kA, kC}), kHeader, {}},
      {"V2EndsRightAfterLastRecord",
       TLogBytes().HeaderBlock(kHeader).RecordBlock(2, kC).CutLast(kFlyBlockSize - 2 - 5 * 30).Data(), 0, 2, kC,
       kHeader, {}},
      {"EmptyBlockAddsNothing",
       TLogBytes().HeaderBlock(kHeader).RecordBlock(2, kA).RecordBlock(2, {}).RecordBlock(2, kC).Data(), 0, 2,
       Join({kA, kC}), kHeader, {}},
      {"ForeignTagSkippedSilently",
       TLogBytes().HeaderBlock(kHeader).RecordBlock(2, kA).RecordBlock(1, kB).RecordBlock(2, kC).Data(), 0, 2,
       Join({kA, kC}), kHeader, {}},
      {"CountAbove17SkippedSilently",
       TLogBytes()
           .HeaderBlock(kHeader)
           .RecordBlock(2, 18, kA)
           .RecordBlock(2, kC)
           .RecordBlock(2, 255, kB)
           .RecordBlock(2, kA)
           .Data(),
       0, 2, Join({kC, kA}), kHeader, {}},
      {"V2RecordBlocksTaggedOneAllSkipped", TLogBytes().HeaderBlock(kHeader).RecordBlock(1, kA).Data(), 0, 2, {},
       kHeader, {}},
      {"V1AllBlocksAreRecordBlocks", TLogBytes().RecordBlock(1, kA).RecordBlock(1, kB).RecordBlock(1, kC).Data(), 0,
       1, Join({kA, kB, kC}), v1, {}},
      {"V1SkipsBlocksTaggedTwo", TLogBytes().RecordBlock(1, kA).RecordBlock(2, kB).RecordBlock(1, kC).Data(), 0, 1,
       Join({kA, kC}), v1, {}},
      {"V1FirstBlockSkippedForItsCount",
       TLogBytes().RecordBlock(1, 18, kB).RecordBlock(1, kC).CutLast(200).Data(), 0, 1, kC,
       V1Header(kB[0]), {}},
      {"V1TimeComesFromFirstThirtyBytes", TLogBytes().RecordBlock(1, {}).RecordBlock(1, kC).Data(), 0, 1, kC,
       fillerTime, {}},
      {"UnknownVersion3ReadAsV1", TLogBytes().RecordBlock(3, kA).RecordBlock(3, kC).Data(), 0, 3, Join({kA, kC}),
       v1, {kWarning}},
      {"UnknownVersion0ReadAsV1", TLogBytes().RecordBlock(0, kA).RecordBlock(1, kB).Data(), 0, 0, kA, v1,
       {kWarning}},
      {"UnknownVersion255ReadAsV1", TLogBytes().RecordBlock(255, kC).Data(), 0, 255, kC, V1Header(kC[0]),
       {kWarning}},
  };
}

std::vector<TLogCase> LogsWithLengthErrors() {
  TFlyLogHeader partial = kHeader;  // the 16 header bytes that arrived
  // The zone is the header's last byte, and it never arrived, so it stays zero.
  partial.TimeZone = 0;
  // Each case ends partway through a block start, the header or a record. The reader then returns
  // 1, logs the length error and keeps every record it completed. Example: cutting 512-2-60-10
  // bytes from the kC block leaves its tag, count, two records and 10 bytes, so kC[0] and kC[1]
  // survive. Version stays 0 when not even the two-byte block start is complete.
  return {
      {"EmptyFile", "", 1, 0, {}, {}, {kWrongLength}},
      {"OneByte", TLogBytes().Bytes({2}).Data(), 1, 0, {}, {}, {kWrongLength}},
      {"V1FirstRecordShort", TLogBytes().Bytes({1, 3}).Fill(29).Data(), 1, 1, {}, {}, {kWrongLength}},
      {"UnknownVersionFirstRecordShort", TLogBytes().Bytes({9, 1}).Fill(5).Data(), 1, 9, {}, {},
       {kWarning, kWrongLength}},
      {"V2HeaderShort", TLogBytes().Bytes({2, 0}).Header(kHeader).CutLast(1).Data(), 1, 2, {}, partial,
       {kWrongLength}},
      {"V2BlockHeaderCutAfterOneByte",
       TLogBytes().HeaderBlock(kHeader).RecordBlock(2, kA).Bytes({2}).Data(), 1, 2, kA, kHeader, {kWrongLength}},
      {"V2RecordCutShort",
       TLogBytes().HeaderBlock(kHeader).RecordBlock(2, kA).RecordBlock(2, kC).CutLast(kFlyBlockSize - 2 - 2 * 30 - 10)
           .Data(),
       1, 2, Join({kA, {kC[0], kC[1]}}), kHeader, {kWrongLength}},
      {"V2LastRecordOneByteShort",
       TLogBytes().HeaderBlock(kHeader).RecordBlock(2, kA).CutLast(1).Data(), 1, 2,
       std::vector<TFlyOSDRecord>(kA.begin(), kA.end() - 1), kHeader, {kWrongLength}},
      {"ForeignTagBlockShort",
       TLogBytes().HeaderBlock(kHeader).RecordBlock(2, kA).Bytes({1, 3}).Fill(100).Data(), 1, 2, kA, kHeader,
       {kWrongLength}},
      {"CountAbove17BlockOneByteShort",
       TLogBytes().HeaderBlock(kHeader).RecordBlock(2, kC).RecordBlock(2, 18, {}).CutLast(1).Data(), 1, 2, kC,
       kHeader, {kWrongLength}},
      {"V1RecordCutInSecondBlock", TLogBytes().RecordBlock(1, kA).RecordBlock(1, kC).CutLast(kFlyBlockSize - 2 - 31)
                                       .Data(),
       1, 1, Join({kA, {kC[0]}}), V1Header(kA[0]), {kWrongLength}},
      {"UnknownVersionRecordCut", TLogBytes().RecordBlock(7, kC).CutLast(kFlyBlockSize - 2 - 40).Data(), 1, 7,
       {kC[0]}, V1Header(kC[0]), {kWarning, kWrongLength}},
  };
}

class DecodeFlyLogCases : public testing::TestWithParam<TLogCase> {};

// Compares every output. A run without a log must leave Lines empty, whatever lines the case
// expects.
void ExpectDecoded(const TDecoded& d, const TLogCase& c, bool WithLog) {
  EXPECT_EQ(d.Result, c.Result);
  EXPECT_EQ(d.Version, c.Version);
  EXPECT_EQ(d.RecordCount, static_cast<int32_t>(c.Records.size()));
  EXPECT_EQ(d.Records, c.Records);
  EXPECT_EQ(d.Header, c.Header);
  EXPECT_EQ(d.Lines, WithLog ? c.Lines : std::vector<std::string>{});
}

TEST_P(DecodeFlyLogCases, FromMemoryWithAndWithoutLog) {
  const TLogCase& c = GetParam();
  ExpectDecoded(DecodeBytes(c.Bytes, true), c, true);
  ExpectDecoded(DecodeBytes(c.Bytes, false), c, false);
}

TEST_P(DecodeFlyLogCases, FromStreamWithShortReads) {
  const TLogCase& c = GetParam();
  // The caps sit around a 30-byte record and a 512-byte block, and include 1. Reads then split
  // records, block starts and blocks at many different points.
  for (int64_t maxRead : {1, 7, 29, 31, 511, 513}) {
    SCOPED_TRACE(maxRead);
    TTrickleStream stream(c.Bytes, maxRead);
    ExpectDecoded(DecodeStream(stream, true), c, true);
  }
}

TEST_P(DecodeFlyLogCases, FromFile) {
  const TLogCase& c = GetParam();
  // The case name is part of the file name, so cases never share a file.
  const std::string path = testing::TempDir() + "flylog_case_" + c.Name + ".r";
  {
    TMemoryStream bytes;
    bytes.LoadFromString(c.Bytes);
    bytes.SaveToFile(path);
  }
  TDecoded d;
  TVectorLog log;
  d.Result = ReadFlyLog(path, d.Records, d.RecordCount, d.Header, d.Version, &log);
  d.Lines = log.Lines;
  ExpectDecoded(d, c, true);
  // Removed only after the expectations, so a failing case still cleans up, because EXPECT does
  // not return early.
  std::filesystem::remove(path);
}

std::string CaseName(const testing::TestParamInfo<TLogCase>& Info) { return Info.param.Name; }

// Both case lists run through all three tests above, from memory, from a trickling stream and from
// a file.
INSTANTIATE_TEST_SUITE_P(ToTheEnd, DecodeFlyLogCases, testing::ValuesIn(LogsDecodedToTheEnd()), CaseName);
INSTANTIATE_TEST_SUITE_P(LengthErrors, DecodeFlyLogCases, testing::ValuesIn(LogsWithLengthErrors()), CaseName);

// ------------------------------------------------------------------ field decoding

// Every field at its offset, little-endian, with values that need the sign and the high bytes.
const unsigned char kRecordBytes[30] = {0x81, 0x00, 0x34, 0xFB, 0xFD, 0x54, 0x45, 0x03, 0x09, 0xC7,
                                        0xCF, 0xFF, 0xFF, 0x7D, 0x00, 0x0F, 0x0E, 0x09, 0x05, 0x03,
                                        0xC9, 0x31, 0xD4, 0x7E, 0x00, 0x76, 0x00, 0xFF, 0xFF, 0x07};
// The decoded values the byte table must match. They include negatives and values such as 65535,
// so a wrong sign or a dropped high byte shows.
const TFlyOSDRecord kRecordValue{0x81, -33868800, 151209300, -12345, 125, 3599, 9, 5, 3, 201, 54321, 126, 118,
                                 65535, 7};
const unsigned char kHeaderBytes[17] = {0x02, 0x01, 0xEF, 0xBE, 0xE8, 0x07, 0x05, 0x00, 0x11,
                                        0x00, 0x0E, 0x00, 0x03, 0x00, 0x3B, 0x00, 0xFD};

TEST(FlyLogFields, RecordAndHeaderDecodeFromExplicitLittleEndianBytes) {
  EXPECT_EQ(FlyOSDRecordFromBytes(kRecordBytes), kRecordValue);
  EXPECT_EQ(FlyLogHeaderFromBytes(kHeaderBytes), kHeader);

  // The same bytes through the reader, which takes its fast path on a little-endian host.
  const std::string bytes = std::string("\x02\x00", 2) + std::string(reinterpret_cast<const char*>(kHeaderBytes), 17) +
                      std::string(493, '\0') + std::string("\x02\x01", 2) +
                      std::string(reinterpret_cast<const char*>(kRecordBytes), 30);
  const TDecoded d = DecodeBytes(bytes);
  EXPECT_EQ(d.Result, 0);
  EXPECT_EQ(d.Header, kHeader);
  ASSERT_EQ(d.Records.size(), 1u);
  EXPECT_EQ(d.Records[0], kRecordValue);
}

TEST(FlyLogFields, EncodingWritesTheSameBytes) {
  unsigned char record[30];
  unsigned char header[17];
  FlyOSDRecordToBytes(kRecordValue, record);
  FlyLogHeaderToBytes(kHeader, header);
  EXPECT_EQ(0, std::memcmp(record, kRecordBytes, 30));
  EXPECT_EQ(0, std::memcmp(header, kHeaderBytes, 17));
}

TEST(FlyLogFields, ReaderAgreesWithPortableDecodingOnRandomBytes) {
  std::mt19937 random(20240517);
  // Tag 1 with count 0x11, which is 17, the most a block may hold. The block is all records and
  // has no filler: 2 + 17 × 30 = 512 bytes.
  std::string block = std::string("\x01\x11", 2);
  std::vector<unsigned char> body(17 * 30);
  for (auto& b : body) b = static_cast<unsigned char>(random());
  block.append(reinterpret_cast<const char*>(body.data()), body.size());
  const TDecoded d = DecodeBytes(block);
  ASSERT_EQ(d.Result, 0);
  ASSERT_EQ(d.Records.size(), 17u);
  for (size_t i = 0; i < 17; ++i) {
    SCOPED_TRACE(i);
    // Each record must match the byte-by-byte decoder and must encode back to the same 30 bytes.
    // No field is then lost, truncated or reordered.
    EXPECT_EQ(d.Records[i], FlyOSDRecordFromBytes(body.data() + i * 30));
    unsigned char back[30];
    FlyOSDRecordToBytes(d.Records[i], back);
    EXPECT_EQ(0, std::memcmp(back, body.data() + i * 30, 30));
  }
}

// ------------------------------------------------------------------ the record array

// A version 2 log of Count numbered records in full blocks and one partial block.
std::string NumberedLog(int Count) {
  TLogBytes log;
  log.HeaderBlock(kHeader);
  // Full blocks of 17, with the remainder in the last block. For example, 40 records give blocks
  // of 17, 17 and 6.
  for (int first = 0; first < Count; first += 17)
    log.RecordBlock(2, NumberedRecords(first, std::min(17, Count - first)));
  return log.Data();
}

TEST(FlyLogArray, HoldsExactlyTheRecordsAcrossGrowthSteps) {
  // The counts straddle 512 and 1024 and go well beyond them, so the array's growth steps fall
  // inside a single decode.
  for (int count : {0, 1, 17, 511, 512, 513, 1023, 1024, 1025, 6000}) {
    SCOPED_TRACE(count);
    const TDecoded d = DecodeBytes(NumberedLog(count));
    EXPECT_EQ(d.Result, 0);
    EXPECT_EQ(d.RecordCount, count);
    EXPECT_EQ(d.Records, NumberedRecords(0, count));
  }
}

TEST(FlyLogArray, ReplacesWhatTheCallerPassedIn) {
  // The three inputs are a full decode, a length error and an empty file. Each time, the caller's
  // 2000 records and count 99 must give way to exactly the decoded records.
  const std::string logs[] = {NumberedLog(3), TLogBytes().HeaderBlock(kHeader).RecordBlock(2, kA).CutLast(1).Data(),
                              std::string()};
  for (const std::string& bytes : logs) {
    TMemoryStream stream;
    stream.LoadFromString(bytes);
    TFlyOSDArray records = NumberedRecords(500, 2000);
    int32_t count = 99;
    TFlyLogHeader header = kHeader;
    int32_t version = 99;
    DecodeFlyLog(stream, records, count, header, version, nullptr);
    EXPECT_EQ(records.size(), static_cast<size_t>(count));
    EXPECT_EQ(records, DecodeBytes(bytes).Records);
  }
}

TEST(FlyLogArray, GivesBackWhatSkippedBlocksReserved) {
  TLogBytes log;
  log.HeaderBlock(kHeader).RecordBlock(2, kC);
  // In a version 2 log, 3000 blocks tagged 1 are all skipped. The capacity bound checks that the
  // array is not left sized for the 51000 records those blocks hold.
  for (int i = 0; i < 3000; ++i) log.RecordBlock(1, kA);
  const TDecoded d = DecodeBytes(log.Data());
  EXPECT_EQ(d.Records, kC);
  EXPECT_LE(d.Records.capacity(), 1024u);
}

// A stream that fails after a number of bytes, as a failing disk does.
class TFailingStream : public TMemoryStream {
 public:
  explicit TFailingStream(int64_t FailAt) : FFailAt(FailAt) {}
  int64_t Read(void* Buffer, int64_t Count) override {
    // Throws for any read that would reach past FFailAt, including a read that straddles it.
    if (Position() + Count > FFailAt) throw EReadError("Stream read error: device gone");
    return TMemoryStream::Read(Buffer, Count);
  }

 private:
  int64_t FFailAt;
};

TEST(FlyLogArray, StreamErrorsPassThroughWithTheArrayTrimmed) {
  // Fails after 200 blocks of a 401-block log, one header block plus 400 full record blocks. The
  // exception therefore comes in the middle of the decode.
  TFailingStream stream(512 * 200);
  stream.LoadFromString(NumberedLog(17 * 400));
  TFlyOSDArray records;
  int32_t count = 0;
  TFlyLogHeader header{};
  int32_t version = 0;
  TVectorLog log;
  EXPECT_THROW(DecodeFlyLog(stream, records, count, header, version, &log), EReadError);
  // Even when the exception propagates, the array's size agrees with count. Nothing is logged,
  // because a stream error is not a length error.
  EXPECT_EQ(records.size(), static_cast<size_t>(count));
  EXPECT_TRUE(log.Lines.empty());
}

// ------------------------------------------------------------------ ReadFlyLog

TEST(ReadFlyLog, UnopenablePathsThrowAndLeaveOutputsAlone) {
  const std::string missing = testing::TempDir() + "flylog_no_such_file.r";
  // A missing file and a directory both fail to open.
  for (const std::string& path : {missing, testing::TempDir()}) {
    SCOPED_TRACE(path);
    TFlyOSDArray records = NumberedRecords(0, 4);
    int32_t count = 4;
    TFlyLogHeader header = kHeader;
    int32_t version = 2;
    TVectorLog log;
    EXPECT_THROW(ReadFlyLog(path, records, count, header, version, &log), EFOpenError);
    // All outputs keep the values they had before the call, so a failed open touches none of them.
    EXPECT_EQ(records, NumberedRecords(0, 4));
    EXPECT_EQ(count, 4);
    EXPECT_EQ(header, kHeader);
    EXPECT_EQ(version, 2);
    EXPECT_TRUE(log.Lines.empty());
  }
}

TEST(ReadFlyLog, LongFileDecodesLikeMemory) {
  // Large enough that the reader refills its chunk many times, with blocks straddling chunks.
  const std::string bytes = NumberedLog(17 * 1000 + 5);
  const std::string path = testing::TempDir() + "flylog_long.r";
  TMemoryStream stream;
  stream.LoadFromString(bytes);
  stream.SaveToFile(path);
  TDecoded d;
  // No log is passed, so only the returned values are checked.
  d.Result = ReadFlyLog(path, d.Records, d.RecordCount, d.Header, d.Version, nullptr);
  std::filesystem::remove(path);
  EXPECT_EQ(d.Result, 0);
  EXPECT_EQ(d.Version, 2);
  EXPECT_EQ(d.Header, kHeader);
  EXPECT_EQ(d.Records, NumberedRecords(0, 17 * 1000 + 5));
}

}  // namespace
