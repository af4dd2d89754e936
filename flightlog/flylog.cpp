#include "flightlog/flylog.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>

namespace {

uint16_t LoadU16(const unsigned char* Bytes) {
  return static_cast<uint16_t>(Bytes[0] | (Bytes[1] << 8));
}

uint32_t LoadU32(const unsigned char* Bytes) {
  return static_cast<uint32_t>(Bytes[0]) | (static_cast<uint32_t>(Bytes[1]) << 8) |
         (static_cast<uint32_t>(Bytes[2]) << 16) | (static_cast<uint32_t>(Bytes[3]) << 24);
}

void StoreU16(unsigned char* Bytes, uint16_t Value) {
  Bytes[0] = static_cast<unsigned char>(Value);
  Bytes[1] = static_cast<unsigned char>(Value >> 8);
}

void StoreU32(unsigned char* Bytes, uint32_t Value) {
  for (int i = 0; i < 4; ++i) Bytes[i] = static_cast<unsigned char>(Value >> (8 * i));
}

// One record from its 30 stored bytes. On a little-endian host the stored layout is the
// in-memory layout of the packed struct, so a plain copy is the fast path.
void LoadRecord(TFlyOSDRecord& Record, const unsigned char* Bytes) {
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(&Record, Bytes, sizeof Record);
  } else {
    Record = FlyOSDRecordFromBytes(Bytes);
  }
}

// Reads the stream ahead in large chunks and hands the decoder the bytes it asks for, so that
// decoding costs one virtual Read per chunk instead of one per record. Requests are never
// larger than a block, far below the chunk size.
class TReadAhead {
 public:
  explicit TReadAhead(TStream& Stream) : FStream(Stream), FBuffer(kChunkSize) {}

  // Makes up to Count bytes available at Data(); fewer only when the stream has ended.
  size_t Peek(size_t Count) {
    if (FEnd - FPos < Count && !FAtEnd) Fill();
    return std::min(Count, FEnd - FPos);
  }
  const unsigned char* Data() const { return FBuffer.data() + FPos; }
  void Consume(size_t Count) { FPos += Count; }

  // Back to the first byte of the stream.
  void Rewind() {
    FStream.SetPosition(0);
    FPos = FEnd = 0;
    FAtEnd = false;
  }

 private:
  static constexpr size_t kChunkSize = 64 * 1024;

  void Fill() {
    const size_t kept = FEnd - FPos;
    std::memmove(FBuffer.data(), FBuffer.data() + FPos, kept);
    FPos = 0;
    FEnd = kept;
    while (FEnd < FBuffer.size()) {
      const int64_t got = FStream.Read(FBuffer.data() + FEnd, static_cast<int64_t>(FBuffer.size() - FEnd));
      if (got <= 0) {
        FAtEnd = true;
        break;
      }
      FEnd += static_cast<size_t>(got);
    }
  }

  TStream& FStream;
  std::vector<unsigned char> FBuffer;
  size_t FPos = 0;
  size_t FEnd = 0;
  bool FAtEnd = false;
};

// How many records the array's capacity may exceed twice its size by before it is trimmed.
constexpr size_t kTrimSlack = 512;

struct TDecodeState {
  TReadAhead& In;
  TFlyOSDArray& Records;
  int32_t& RecordCount;
  TFlyLogHeader& Header;
  int32_t& Version;
  TMessageLog* Log;
};

// Reads the first block's header and, by version, the log header; a version 1 (or unknown)
// log is rewound so that its first block is decoded as a record block. False: length error.
bool DecodeStart(TDecodeState& S) {
  if (S.In.Peek(kFlyBlockHeaderSize) < kFlyBlockHeaderSize) return false;
  S.Version = S.In.Data()[0];
  S.In.Consume(kFlyBlockHeaderSize);

  if (S.Version == 2) {
    // Whatever part of the header is present lands in Header, as a plain read would leave it.
    const size_t got = S.In.Peek(kFlyHeaderSize);
    unsigned char bytes[kFlyHeaderSize] = {};
    std::memcpy(bytes, S.In.Data(), got);
    S.Header = FlyLogHeaderFromBytes(bytes);
    S.In.Consume(got);
    if (got < kFlyHeaderSize) return false;
    constexpr size_t kHeaderBlockRest = kFlyBlockSize - kFlyBlockHeaderSize - kFlyHeaderSize;
    S.In.Consume(S.In.Peek(kHeaderBlockRest));  // a short rest is no error
    return true;
  }

  if (S.Version != 1) LogLine(S.Log, kFlyLogUnknownVersion);
  if (S.In.Peek(kFlyRecordSize) < kFlyRecordSize) return false;
  // Without a stored header the log's time is the first record's hour and minute.
  S.Header.Hour = S.In.Data()[offsetof(TFlyOSDRecord, Hour)];
  S.Header.Minute = S.In.Data()[offsetof(TFlyOSDRecord, Minute)];
  S.In.Rewind();
  return true;
}

// Decoded records wait here, in the cache, and go to the array in runs of up to a thousand:
// appending each block's few records on its own cost more than copying them.
class TRecordStaging {
 public:
  explicit TRecordStaging(TFlyOSDArray& Records) : FRecords(Records) {}
  TRecordStaging(const TRecordStaging&) = delete;
  TRecordStaging& operator=(const TRecordStaging&) = delete;

  // Room for one block's records.
  TFlyOSDRecord* Room() {
    if (kCapacity - FCount < kFlyMaxRecordsPerBlock) Flush();
    return FBuffer + FCount;
  }
  void Added(size_t Count) { FCount += Count; }
  void Flush() {
    FRecords.insert(FRecords.end(), FBuffer, FBuffer + FCount);
    FCount = 0;
  }

 private:
  static constexpr size_t kCapacity = 1024;
  TFlyOSDArray& FRecords;
  size_t FCount = 0;
  TFlyOSDRecord FBuffer[kCapacity];
};

// Decodes record blocks into Staging up to the end of the stream. False: length error.
bool DecodeBlockRun(TDecodeState& S, TRecordStaging& Staging) {
  constexpr size_t kBlockBody = kFlyBlockSize - kFlyBlockHeaderSize;
  for (;;) {
    const size_t headerBytes = S.In.Peek(kFlyBlockHeaderSize);
    if (headerBytes == 0) return true;
    if (headerBytes < kFlyBlockHeaderSize) return false;
    const unsigned tag = S.In.Data()[0];
    const unsigned count = S.In.Data()[1];
    S.In.Consume(kFlyBlockHeaderSize);

    const size_t body = S.In.Peek(kBlockBody);
    if (static_cast<int32_t>(tag) != S.Version || count > kFlyMaxRecordsPerBlock) {
      // A block of another kind: skipped whole, silently.
      S.In.Consume(body);
      if (body < kBlockBody) return false;
      continue;
    }

    const unsigned char* bytes = S.In.Data();
    const size_t complete = std::min<size_t>(count, body / kFlyRecordSize);
    TFlyOSDRecord* room = Staging.Room();
    for (size_t i = 0; i < complete; ++i) LoadRecord(room[i], bytes + i * kFlyRecordSize);
    Staging.Added(complete);
    S.RecordCount += static_cast<int32_t>(complete);
    // The records and the filler after them; a log may end inside the filler of its last block.
    S.In.Consume(body);
    if (complete < count) return false;
  }
}

// Decodes record blocks up to the end of the stream. False: length error. The records decoded
// before a length error or a failing stream stay in the array.
bool DecodeBlocks(TDecodeState& S) {
  TRecordStaging staging(S.Records);
  bool ok = false;
  try {
    ok = DecodeBlockRun(S, staging);
  } catch (...) {
    staging.Flush();
    throw;
  }
  staging.Flush();
  return ok;
}

// A log of N bytes holds at most 17 records per 512 bytes. Reserving that much once saves the
// copies of a growing array, and a long log no longer needs twice its size while it grows.
// Unreasonably large streams are left to grow as they go.
void ReserveForStream(TStream& Stream, TFlyOSDArray& Records) {
  constexpr int64_t kMaxReservedRecords = int64_t{1} << 26;  // 2 GB of records
  int64_t size = 0;
  try {
    size = Stream.Size();
  } catch (const EStreamError&) {
    return;  // no size to tell: grow as we go
  }
  const int64_t bound = (size / kFlyBlockSize + 1) * kFlyMaxRecordsPerBlock;
  Records.reserve(static_cast<size_t>(std::min(bound, kMaxReservedRecords)));
}

// Gives back, on every way out (exceptions included), the memory that a log of mostly skipped
// blocks reserved for nothing.
struct TTrimOnExit {
  TFlyOSDArray& Records;
  ~TTrimOnExit() {
    if (Records.capacity() > 2 * Records.size() + kTrimSlack) Records.shrink_to_fit();
  }
};

}  // namespace

TFlyOSDRecord FlyOSDRecordFromBytes(const unsigned char* Bytes) {
  TFlyOSDRecord r;
  r.State = Bytes[0];
  r.Latitude = static_cast<int32_t>(LoadU32(Bytes + 1));
  r.Longitude = static_cast<int32_t>(LoadU32(Bytes + 5));
  r.MSL_Altitude = static_cast<int32_t>(LoadU32(Bytes + 9));
  r.Speed = LoadU16(Bytes + 13);
  r.Azimuth = LoadU16(Bytes + 15);
  r.Hour = Bytes[17];
  r.Minute = Bytes[18];
  r.Second = Bytes[19];
  r.Temperature = Bytes[20];
  r.RotateSpeed = LoadU16(Bytes + 21);
  r.SYSBatVol = LoadU16(Bytes + 23);
  r.SYSBatVideo = LoadU16(Bytes + 25);
  r.SYSBatCur = LoadU16(Bytes + 27);
  r.FlyMode = Bytes[29];
  return r;
}

TFlyLogHeader FlyLogHeaderFromBytes(const unsigned char* Bytes) {
  TFlyLogHeader h;
  h.iSWVer = LoadU16(Bytes + 0);
  h.iHWVer = LoadU16(Bytes + 2);
  h.Year = static_cast<int16_t>(LoadU16(Bytes + 4));
  h.Month = static_cast<int16_t>(LoadU16(Bytes + 6));
  h.Day = static_cast<int16_t>(LoadU16(Bytes + 8));
  h.Hour = static_cast<int16_t>(LoadU16(Bytes + 10));
  h.Minute = static_cast<int16_t>(LoadU16(Bytes + 12));
  h.Second = static_cast<int16_t>(LoadU16(Bytes + 14));
  h.TimeZone = static_cast<int8_t>(Bytes[16]);
  return h;
}

void FlyOSDRecordToBytes(const TFlyOSDRecord& Record, unsigned char* Bytes) {
  Bytes[0] = Record.State;
  StoreU32(Bytes + 1, static_cast<uint32_t>(Record.Latitude));
  StoreU32(Bytes + 5, static_cast<uint32_t>(Record.Longitude));
  StoreU32(Bytes + 9, static_cast<uint32_t>(Record.MSL_Altitude));
  StoreU16(Bytes + 13, Record.Speed);
  StoreU16(Bytes + 15, Record.Azimuth);
  Bytes[17] = Record.Hour;
  Bytes[18] = Record.Minute;
  Bytes[19] = Record.Second;
  Bytes[20] = Record.Temperature;
  StoreU16(Bytes + 21, Record.RotateSpeed);
  StoreU16(Bytes + 23, Record.SYSBatVol);
  StoreU16(Bytes + 25, Record.SYSBatVideo);
  StoreU16(Bytes + 27, Record.SYSBatCur);
  Bytes[29] = Record.FlyMode;
}

void FlyLogHeaderToBytes(const TFlyLogHeader& Header, unsigned char* Bytes) {
  StoreU16(Bytes + 0, Header.iSWVer);
  StoreU16(Bytes + 2, Header.iHWVer);
  StoreU16(Bytes + 4, static_cast<uint16_t>(Header.Year));
  StoreU16(Bytes + 6, static_cast<uint16_t>(Header.Month));
  StoreU16(Bytes + 8, static_cast<uint16_t>(Header.Day));
  StoreU16(Bytes + 10, static_cast<uint16_t>(Header.Hour));
  StoreU16(Bytes + 12, static_cast<uint16_t>(Header.Minute));
  StoreU16(Bytes + 14, static_cast<uint16_t>(Header.Second));
  Bytes[16] = static_cast<unsigned char>(Header.TimeZone);
}

uint8_t DecodeFlyLog(TStream& Stream, TFlyOSDArray& Records, int32_t& RecordCount,
                     TFlyLogHeader& Header, int32_t& Version, TMessageLog* Log) {
  RecordCount = 0;
  Version = 0;
  Header = TFlyLogHeader{};
  Records.clear();
  TTrimOnExit trim{Records};
  ReserveForStream(Stream, Records);

  TReadAhead in(Stream);
  TDecodeState state{in, Records, RecordCount, Header, Version, Log};
  if (DecodeStart(state) && DecodeBlocks(state)) return kFlyLogOk;
  LogLine(Log, kFlyLogWrongLengthText);
  return kFlyLogWrongLength;
}

uint8_t ReadFlyLog(const std::string& FileName, TFlyOSDArray& Records, int32_t& RecordCount,
                   TFlyLogHeader& Header, int32_t& Version, TMessageLog* Log) {
  TFileStream stream(FileName, TFileMode::fmOpenRead);
  return DecodeFlyLog(stream, Records, RecordCount, Header, Version, Log);
}
