/*
 * Builds log records and a log header in code with fixed values, so export tests can predict every
 * exported text.
 */
#include "tests/export/exportfixture.h"

#include "tests/common/readers.h"

namespace fs = std::filesystem;

TFlyOSDRecord MakeRecord(int Index, int32_t Latitude, int32_t Longitude, int32_t Altitude) {
  TFlyOSDRecord r{};
  // Each value moves with Index. For Index 1: latitude -33868799, longitude 151209299, altitude
  // 595, speed 126, azimuth 3598. Second is 3 + Index / 2, so indexes 0 and 1 share second 3.
  r.State = static_cast<uint8_t>(Index % 4);
  r.Latitude = Latitude + Index;
  r.Longitude = Longitude - Index;
  r.MSL_Altitude = Altitude + 10 * Index;
  r.Speed = static_cast<uint16_t>(125 + Index);
  r.Azimuth = static_cast<uint16_t>(3599 - Index);
  r.Hour = 9;
  r.Minute = 5;
  r.Second = static_cast<uint8_t>(3 + Index / 2);
  r.Temperature = static_cast<uint8_t>(Index % 2 ? 201 : 25);
  r.RotateSpeed = static_cast<uint16_t>(1000 + Index);
  r.SYSBatVol = static_cast<uint16_t>(126 - Index);
  r.SYSBatVideo = static_cast<uint16_t>(118);
  r.SYSBatCur = static_cast<uint16_t>(57 + Index);
  r.FlyMode = 2;
  return r;
}

TFlyLogHeader MakeHeader() {
  TFlyLogHeader h{};
  h.iSWVer = 112;
  h.iHWVer = 3;
  h.Year = 12;
  h.Month = 2;
  h.Day = 9;
  h.Hour = 16;
  h.Minute = 30;
  h.Second = 4;
  h.TimeZone = static_cast<int8_t>(0xFD);
  return h;
}
