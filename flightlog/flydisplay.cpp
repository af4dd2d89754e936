#include "flightlog/flydisplay.h"

#include <cstdlib>

#include "tabulon/numtext.h"

double ShownQuotient(int64_t Raw, int64_t Divisor) {
  return static_cast<double>(static_cast<long double>(Raw) / static_cast<long double>(Divisor));
}

double ShownLatitude(const TFlyOSDRecord& Record) { return ShownQuotient(Record.Latitude, 1000000); }
double ShownLongitude(const TFlyOSDRecord& Record) { return ShownQuotient(Record.Longitude, 1000000); }
double ShownAltitude(const TFlyOSDRecord& Record) { return ShownQuotient(Record.MSL_Altitude, 10); }
double ShownSpeed(const TFlyOSDRecord& Record) { return ShownQuotient(Record.Speed, 10); }
double ShownAzimuth(const TFlyOSDRecord& Record) { return ShownQuotient(Record.Azimuth, 10); }
double ShownBatVol(const TFlyOSDRecord& Record) { return ShownQuotient(Record.SYSBatVol, 10); }
double ShownBatVideo(const TFlyOSDRecord& Record) { return ShownQuotient(Record.SYSBatVideo, 10); }
double ShownBatCur(const TFlyOSDRecord& Record) { return ShownQuotient(Record.SYSBatCur, 10); }

int ShownTemperature(uint8_t Raw) { return Raw <= 200 ? Raw : Raw - 255; }
int ShownTemperature(const TFlyOSDRecord& Record) { return ShownTemperature(Record.Temperature); }

void AppendZeroPadded(std::string& Out, int64_t Value, int Width) {
  if (Value < 0) Out += '-';
  // Digits of the magnitude, least significant first; uint64_t holds |INT64_MIN|.
  uint64_t magnitude = Value < 0 ? 0 - static_cast<uint64_t>(Value) : static_cast<uint64_t>(Value);
  char digits[24];
  int length = 0;
  do {
    digits[length++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  for (int i = length; i < Width; ++i) Out += '0';
  while (length > 0) Out += digits[--length];
}

std::string ZeroPadded(int64_t Value, int Width) {
  std::string out;
  AppendZeroPadded(out, Value, Width);
  return out;
}

void AppendRecordTime(std::string& Out, const TFlyOSDRecord& Record) {
  AppendZeroPadded(Out, Record.Hour, 2);
  Out += ':';
  AppendZeroPadded(Out, Record.Minute, 2);
  Out += ':';
  AppendZeroPadded(Out, Record.Second, 2);
}

std::string RecordTimeText(const TFlyOSDRecord& Record) {
  std::string out;
  AppendRecordTime(out, Record);
  return out;
}

std::string HeaderDateText(const TFlyLogHeader& Header) {
  std::string out;
  AppendZeroPadded(out, Header.Year, 4);
  out += '.';
  AppendZeroPadded(out, Header.Month, 2);
  out += '.';
  AppendZeroPadded(out, Header.Day, 2);
  return out;
}

std::string HeaderTimeText(const TFlyLogHeader& Header) {
  std::string out;
  AppendZeroPadded(out, Header.Hour, 2);
  out += ':';
  AppendZeroPadded(out, Header.Minute, 2);
  out += ':';
  AppendZeroPadded(out, Header.Second, 2);
  return out;
}

std::string HeaderTimeZoneText(const TFlyLogHeader& Header) { return IntText(Header.TimeZone); }
