#include "flightlog/flydisplay.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>

#include "base/numtext.h"

double ShownQuotient(int64_t Raw, int64_t Divisor) {
  return static_cast<double>(static_cast<long double>(Raw) / static_cast<long double>(Divisor));
}

namespace {

// The general format: scientific below 1E-4 and from 15 digits on, and for a divisor that is no
// power of ten.
char* PutGeneralQuotient(char* Out, int64_t Raw, int64_t Divisor) {
  const std::string general = FormatGeneral(ShownQuotient(Raw, Divisor));
  const size_t length = std::min(general.size(), kShownQuotientMaxLength);
  std::memcpy(Out, general.data(), length);
  return Out + length;
}

// Raw / Unit exactly in plain digits, Unit being 10^Decimals with Decimals <= 18: the integer
// part, then the fraction without its trailing zeros after a point. Inlined with a constant Unit,
// the divisions become multiplications.
[[gnu::always_inline]] inline char* PutPlainDigits(char* Out, int64_t Raw, uint64_t Unit, int Decimals) {
  const uint64_t magnitude = Raw < 0 ? 0 - static_cast<uint64_t>(Raw) : static_cast<uint64_t>(Raw);
  if (Raw < 0) *Out++ = '-';
  Out = std::to_chars(Out, Out + kShownQuotientMaxLength, magnitude / Unit).ptr;
  uint64_t fraction = magnitude % Unit;
  if (fraction == 0) return Out;
  int digits = Decimals;
  while (fraction % 10 == 0) {
    fraction /= 10;
    --digits;
  }
  *Out++ = '.';
  for (int i = digits - 1; i >= 0; --i) {
    Out[i] = static_cast<char>('0' + fraction % 10);
    fraction /= 10;
  }
  return Out + digits;
}

// The general format's text of Raw / Unit (Decimals <= 15): the plain digits where it has them,
// scientific below 1E-4 and from 15 digits on.
[[gnu::always_inline]] inline char* PutPowerQuotient(char* Out, int64_t Raw, uint64_t Unit, int Decimals) {
  constexpr uint64_t kFifteenDigits = 1000000000000000;
  const uint64_t magnitude = Raw < 0 ? 0 - static_cast<uint64_t>(Raw) : static_cast<uint64_t>(Raw);
  if (magnitude >= kFifteenDigits || (magnitude != 0 && magnitude * 10000 < Unit))
    return PutGeneralQuotient(Out, Raw, static_cast<int64_t>(Unit));
  return PutPlainDigits(Out, Raw, Unit, Decimals);
}

}  // namespace

char* PutShownQuotient(char* Out, int64_t Raw, int64_t Divisor) {
  // The divisors of the record fields get a constant division each: a report or a CSV writes
  // twelve of these per record.
  switch (Divisor) {
    case 1: return PutPowerQuotient(Out, Raw, 1, 0);
    case kTenthsDivisor: return PutPowerQuotient(Out, Raw, kTenthsDivisor, 1);
    case kDegreesDivisor: return PutPowerQuotient(Out, Raw, kDegreesDivisor, 6);
    default: break;
  }
  int decimals = 0;
  int64_t power = 1;
  for (; power < Divisor && decimals < 16; ++decimals) power *= 10;
  if (Divisor < 1 || power != Divisor || decimals > 15) return PutGeneralQuotient(Out, Raw, Divisor);
  return PutPowerQuotient(Out, Raw, static_cast<uint64_t>(Divisor), decimals);
}

char* PutPlainQuotient(char* Out, int64_t Raw, int64_t Divisor) {
  switch (Divisor) {
    case kTenthsDivisor: return PutPlainDigits(Out, Raw, kTenthsDivisor, 1);
    case kDegreesDivisor: return PutPlainDigits(Out, Raw, kDegreesDivisor, 6);
    default: return PutPlainDigits(Out, Raw, 1, 0);
  }
}

void AppendShownQuotient(std::string& Out, int64_t Raw, int64_t Divisor) {
  char text[kShownQuotientMaxLength];
  Out.append(text, static_cast<size_t>(PutShownQuotient(text, Raw, Divisor) - text));
}

double ShownLatitude(const TFlyOSDRecord& Record) { return ShownQuotient(Record.Latitude, kDegreesDivisor); }
double ShownLongitude(const TFlyOSDRecord& Record) { return ShownQuotient(Record.Longitude, kDegreesDivisor); }
double ShownAltitude(const TFlyOSDRecord& Record) { return ShownQuotient(Record.MSL_Altitude, kTenthsDivisor); }
double ShownSpeed(const TFlyOSDRecord& Record) { return ShownQuotient(Record.Speed, kTenthsDivisor); }
double ShownAzimuth(const TFlyOSDRecord& Record) { return ShownQuotient(Record.Azimuth, kTenthsDivisor); }
double ShownBatVol(const TFlyOSDRecord& Record) { return ShownQuotient(Record.SYSBatVol, kTenthsDivisor); }
double ShownBatVideo(const TFlyOSDRecord& Record) { return ShownQuotient(Record.SYSBatVideo, kTenthsDivisor); }
double ShownBatCur(const TFlyOSDRecord& Record) { return ShownQuotient(Record.SYSBatCur, kTenthsDivisor); }

int ShownTemperature(const TFlyOSDRecord& Record) { return ShownTemperature(Record.Temperature); }

namespace {

// Three numbers joined by Separator, the first zero-padded to FirstWidth digits and the other two
// to 2: the clock texts "hh:mm:ss" of a record and of the header, and the header's "yyyy.mm.dd".
char* PutPaddedTriple(char* Out, int64_t First, int FirstWidth, char Separator, int64_t Second, int64_t Third) {
  Out = PutZeroPadded(Out, First, FirstWidth);
  *Out++ = Separator;
  Out = PutZeroPadded(Out, Second, 2);
  *Out++ = Separator;
  return PutZeroPadded(Out, Third, 2);
}

std::string PaddedTripleText(int64_t First, int FirstWidth, char Separator, int64_t Second, int64_t Third) {
  char text[3 * ZeroPaddedMaxLength(4) + 2];
  return std::string(text, PutPaddedTriple(text, First, FirstWidth, Separator, Second, Third));
}

}  // namespace

char* PutRecordTime(char* Out, const TFlyOSDRecord& Record) {
  return PutPaddedTriple(Out, Record.Hour, 2, ':', Record.Minute, Record.Second);
}

void AppendRecordTime(std::string& Out, const TFlyOSDRecord& Record) {
  char text[kRecordTimeMaxLength];
  Out.append(text, static_cast<size_t>(PutRecordTime(text, Record) - text));
}

std::string RecordTimeText(const TFlyOSDRecord& Record) {
  std::string out;
  AppendRecordTime(out, Record);
  return out;
}

std::string HeaderDateText(const TFlyLogHeader& Header) {
  return PaddedTripleText(Header.Year, 4, '.', Header.Month, Header.Day);
}

std::string HeaderTimeText(const TFlyLogHeader& Header) {
  return PaddedTripleText(Header.Hour, 2, ':', Header.Minute, Header.Second);
}

std::string HeaderTimeZoneText(const TFlyLogHeader& Header) { return IntText(Header.TimeZone); }
