// How raw flight record and log header fields are shown, in one place for the charts, the
// report and the KML export. Quotients are computed in extended precision and rounded once
// to double, so FormatGeneral(ShownSpeed(r)) gives "12.5" for a raw 125.
#pragma once

#include <cstdint>
#include <string>

#include "flightlog/flylog.h"

// Degrees: raw micro-degrees / 1,000,000.
double ShownLatitude(const TFlyOSDRecord& Record);
double ShownLongitude(const TFlyOSDRecord& Record);
// Tenths: raw / 10.
double ShownAltitude(const TFlyOSDRecord& Record);
double ShownSpeed(const TFlyOSDRecord& Record);
double ShownAzimuth(const TFlyOSDRecord& Record);
double ShownBatVol(const TFlyOSDRecord& Record);
double ShownBatVideo(const TFlyOSDRecord& Record);
double ShownBatCur(const TFlyOSDRecord& Record);
// Temperature byte: 0..200 as is, above 200 is raw - 255 (255 -> 0, 254 -> -1, 201 -> -54).
constexpr int ShownTemperature(uint8_t Raw) { return Raw <= 200 ? Raw : Raw - 255; }
int ShownTemperature(const TFlyOSDRecord& Record);

// Divisors of the stored fields: micro-degrees and tenths.
constexpr int64_t kDegreesDivisor = 1000000;
constexpr int64_t kTenthsDivisor = 10;

// Raw / Divisor in extended precision, rounded once to double.
double ShownQuotient(int64_t Raw, int64_t Divisor);
// Appends FormatGeneral(ShownQuotient(Raw, Divisor)) (Divisor 1 or any power of ten), built from
// the integers: a report writes millions of these, and the general double format costs several
// times more than the digits themselves.
void AppendShownQuotient(std::string& Out, int64_t Raw, int64_t Divisor);
// The same text written to Out, which has room for kShownQuotientMaxLength bytes; returns its end.
constexpr size_t kShownQuotientMaxLength = 32;
char* PutShownQuotient(char* Out, int64_t Raw, int64_t Divisor);
// Raw / Divisor exactly, in plain decimal notation whatever the magnitude (no exponent: the
// numbers of xsd:decimal), no trailing zeros, no point for a whole number: "0.00005", "-0.5",
// "12". Divisor is kTenthsDivisor, kDegreesDivisor or 1; Out has room for kShownQuotientMaxLength
// bytes; returns the end.
char* PutPlainQuotient(char* Out, int64_t Raw, int64_t Divisor);

// Record time of day "hh:mm:ss", e.g. "09:05:03".
std::string RecordTimeText(const TFlyOSDRecord& Record);
void AppendRecordTime(std::string& Out, const TFlyOSDRecord& Record);
// The same text written to Out, which has room for kRecordTimeMaxLength bytes; returns its end.
constexpr size_t kRecordTimeMaxLength = 11;  // "255:255:255"
char* PutRecordTime(char* Out, const TFlyOSDRecord& Record);

// Log header texts: date "yyyy.mm.dd" (year 12 -> "0012"), time "hh:mm:ss", time zone in
// decimal with a minus sign when negative (byte 0xFD -> "-3").
std::string HeaderDateText(const TFlyLogHeader& Header);
std::string HeaderTimeText(const TFlyLogHeader& Header);
std::string HeaderTimeZoneText(const TFlyLogHeader& Header);
