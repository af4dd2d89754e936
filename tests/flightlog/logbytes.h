// A small builder that assembles .r flight log bytes block by block, for test fixtures.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "flightlog/flylog.h"

class TLogBytes {
 public:
  // Raw bytes, as they are.
  TLogBytes& Bytes(std::initializer_list<uint8_t> Values) {
    for (uint8_t v : Values) FData.push_back(static_cast<char>(v));
    return *this;
  }
  TLogBytes& Fill(size_t Count, uint8_t Value = 0xA5) {
    FData.append(Count, static_cast<char>(Value));
    return *this;
  }
  // The 17 stored bytes of a log header.
  TLogBytes& Header(const TFlyLogHeader& Header) {
    unsigned char bytes[kFlyHeaderSize];
    FlyLogHeaderToBytes(Header, bytes);
    FData.append(reinterpret_cast<const char*>(bytes), sizeof bytes);
    return *this;
  }
  // The 30 stored bytes of one record.
  TLogBytes& Record(const TFlyOSDRecord& Record) {
    unsigned char bytes[kFlyRecordSize];
    FlyOSDRecordToBytes(Record, bytes);
    FData.append(reinterpret_cast<const char*>(bytes), sizeof bytes);
    return *this;
  }
  // A full 512-byte version 2 header block; CountByte is stored but means nothing.
  TLogBytes& HeaderBlock(const TFlyLogHeader& H, uint8_t Tag = 2, uint8_t CountByte = 0) {
    Bytes({Tag, CountByte}).Header(H);
    return Fill(kFlyBlockSize - kFlyBlockHeaderSize - kFlyHeaderSize);
  }
  // A record block holding Records, padded with filler to 512 bytes.
  TLogBytes& RecordBlock(uint8_t Tag, const std::vector<TFlyOSDRecord>& Records) {
    return RecordBlock(Tag, static_cast<uint8_t>(Records.size()), Records);
  }
  // A record block whose count byte is CountByte, whatever Records holds.
  TLogBytes& RecordBlock(uint8_t Tag, uint8_t CountByte, const std::vector<TFlyOSDRecord>& Records) {
    const size_t start = FData.size();
    Bytes({Tag, CountByte});
    for (const TFlyOSDRecord& r : Records) Record(r);
    if (FData.size() - start < static_cast<size_t>(kFlyBlockSize)) Fill(kFlyBlockSize - (FData.size() - start));
    return *this;
  }
  // Drops the last Count bytes.
  TLogBytes& CutLast(size_t Count) {
    FData.resize(Count > FData.size() ? 0 : FData.size() - Count);
    return *this;
  }

  const std::string& Data() const { return FData; }
  size_t Size() const { return FData.size(); }

 private:
  std::string FData;
};

// A record whose every field is derived from Index, so that records differ in every field.
inline TFlyOSDRecord NumberedRecord(int Index) {
  TFlyOSDRecord r{};
  r.State = static_cast<uint8_t>(Index * 7 + 1);
  r.Latitude = -33868800 + Index * 1013;
  r.Longitude = 151209300 - Index * 977;
  r.MSL_Altitude = -50 + Index * 3;
  r.Speed = static_cast<uint16_t>(125 + Index * 11);
  r.Azimuth = static_cast<uint16_t>((Index * 37) % 3600);
  r.Hour = static_cast<uint8_t>(9 + (Index / 7200) % 15);
  r.Minute = static_cast<uint8_t>((Index / 120) % 60);
  r.Second = static_cast<uint8_t>((Index / 2) % 60);
  r.Temperature = static_cast<uint8_t>(190 + Index % 30);
  r.RotateSpeed = static_cast<uint16_t>(Index * 131);
  r.SYSBatVol = static_cast<uint16_t>(126 - Index % 20);
  r.SYSBatVideo = static_cast<uint16_t>(118 + Index % 9);
  r.SYSBatCur = static_cast<uint16_t>(Index * 5 % 400);
  r.FlyMode = static_cast<uint8_t>(Index % 6);
  return r;
}

inline std::vector<TFlyOSDRecord> NumberedRecords(int From, int Count) {
  std::vector<TFlyOSDRecord> out;
  for (int i = 0; i < Count; ++i) out.push_back(NumberedRecord(From + i));
  return out;
}

// Readable test failure output.
inline void PrintTo(const TFlyOSDRecord& r, std::ostream* os) {
  *os << "{State " << int(r.State) << ", Lat " << r.Latitude << ", Lon " << r.Longitude << ", Alt "
      << r.MSL_Altitude << ", Speed " << r.Speed << ", Az " << r.Azimuth << ", " << int(r.Hour) << ':'
      << int(r.Minute) << ':' << int(r.Second) << ", Temp " << int(r.Temperature) << ", Rot "
      << r.RotateSpeed << ", Vol " << r.SYSBatVol << ", Video " << r.SYSBatVideo << ", Cur "
      << r.SYSBatCur << ", Mode " << int(r.FlyMode) << '}';
}
inline void PrintTo(const TFlyLogHeader& h, std::ostream* os) {
  *os << "{SW " << h.iSWVer << ", HW " << h.iHWVer << ", " << h.Year << '-' << h.Month << '-' << h.Day
      << ' ' << h.Hour << ':' << h.Minute << ':' << h.Second << ", TZ " << int(h.TimeZone) << '}';
}
