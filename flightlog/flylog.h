// The .r flight log of the OSD unit: its 17-byte log header, its 30-byte flight records and the
// reader that decodes a log file (or any byte stream) into them.
//
// A log is a sequence of 512-byte blocks. Each block starts with a version tag byte and a record
// count byte (0 to 17), followed by that many 30-byte records and filler. The file's version is
// its first byte. A version 2 log starts with a header block carrying TFlyLogHeader at offset 2;
// a version 1 log has record blocks only. All integers in the file are little-endian.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/messagelog.h"
#include "base/streams.h"

// The two structs are packed to their stored sizes, so their multi-byte fields are not aligned.
// Copy a field before anything binds a reference to it: EXPECT_EQ, std::min/std::max and other
// const T& parameters would take a misaligned reference (undefined behaviour, reported by UBSan).
// Write EXPECT_EQ(+Record.Speed, 125) or uint16_t(Record.Speed); reading fields into values or
// comparing whole records with == is fine.
#pragma pack(push, 1)

// The log header of a version 2 log, byte for byte as stored (after little-endian decoding).
struct TFlyLogHeader {
  uint16_t iSWVer;
  uint16_t iHWVer;
  int16_t Year;
  int16_t Month;
  int16_t Day;
  int16_t Hour;
  int16_t Minute;
  int16_t Second;
  int8_t TimeZone;  // hours from UTC

  friend bool operator==(const TFlyLogHeader&, const TFlyLogHeader&) = default;
};

// One flight record, byte for byte as stored (after little-endian decoding).
struct TFlyOSDRecord {
  uint8_t State;
  int32_t Latitude;      // micro-degrees
  int32_t Longitude;     // micro-degrees
  int32_t MSL_Altitude;  // tenths
  uint16_t Speed;        // tenths
  uint16_t Azimuth;      // tenths of a degree
  uint8_t Hour;
  uint8_t Minute;
  uint8_t Second;
  uint8_t Temperature;   // 0..200 as is, above 200 stands for raw - 255
  uint16_t RotateSpeed;
  uint16_t SYSBatVol;    // tenths of a volt
  uint16_t SYSBatVideo;  // tenths of a volt
  uint16_t SYSBatCur;    // tenths of an ampere
  uint8_t FlyMode;

  friend bool operator==(const TFlyOSDRecord&, const TFlyOSDRecord&) = default;
};

#pragma pack(pop)

static_assert(sizeof(TFlyLogHeader) == 17, "TFlyLogHeader must be 17 bytes");
static_assert(sizeof(TFlyOSDRecord) == 30, "TFlyOSDRecord must be 30 bytes");

using TFlyOSDArray = std::vector<TFlyOSDRecord>;

// Sizes of the file layout.
constexpr int kFlyBlockSize = 512;
constexpr int kFlyBlockHeaderSize = 2;
constexpr int kFlyRecordSize = 30;
constexpr int kFlyMaxRecordsPerBlock = 17;
constexpr int kFlyHeaderSize = 17;

// Result codes of DecodeFlyLog / ReadFlyLog.
constexpr uint8_t kFlyLogOk = 0;           // decoded to the end of the data
constexpr uint8_t kFlyLogWrongLength = 1;  // stopped at a length error; earlier records are kept

// Log lines written by the reader.
inline constexpr const char* kFlyLogUnknownVersion = "Warning: Unknown version (try as v1)!";
inline constexpr const char* kFlyLogWrongLengthText = "Error: Wrong length!";

// Decodes a log from Stream, which must be readable, seekable and positioned at its start.
// Outputs: Records (sized to exactly RecordCount), RecordCount, Header (all zero except what the
// log supplies; a version 1 log gives Hour and Minute of its first record), Version (the first
// byte, 0 for an empty stream). Problems of the format become lines in Log (may be null) and
// the result code; they never throw. Errors of the stream itself (EReadError) pass through.
// Every return leaves the stream read to its end (reads are buffered in large chunks).
uint8_t DecodeFlyLog(TStream& Stream, TFlyOSDArray& Records, int32_t& RecordCount,
                     TFlyLogHeader& Header, int32_t& Version, TMessageLog* Log);

// Opens FileName read-only and decodes it with DecodeFlyLog. A file that cannot be opened
// throws EFOpenError before anything is decoded; the file is closed on every path.
uint8_t ReadFlyLog(const std::string& FileName, TFlyOSDArray& Records, int32_t& RecordCount,
                   TFlyLogHeader& Header, int32_t& Version, TMessageLog* Log);

// Field-by-field little-endian decoding and encoding, independent of the host's byte order.
// Bytes must hold 30 (record) or 17 (header) bytes.
TFlyOSDRecord FlyOSDRecordFromBytes(const unsigned char* Bytes);
TFlyLogHeader FlyLogHeaderFromBytes(const unsigned char* Bytes);
void FlyOSDRecordToBytes(const TFlyOSDRecord& Record, unsigned char* Bytes);
void FlyLogHeaderToBytes(const TFlyLogHeader& Header, unsigned char* Bytes);
