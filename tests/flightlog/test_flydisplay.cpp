// How raw fields are shown: quotients as the report writes them, the temperature rule and the
// zero-padded time and date texts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>

#include "base/numtext.h"
#include "flightlog/flydisplay.h"

namespace {

// The exact decimal text of Raw / 10^Decimals, built with integers only.
std::string ExactQuotientText(int64_t Raw, int Decimals) {
  // Example: with Raw -1230 and Decimals 3, the scale is 1000 and the magnitude 1230. That gives
  // integer part 1 and remainder 230, which is trimmed to 23, so the text is -1.23.
  int64_t scale = 1;
  for (int i = 0; i < Decimals; ++i) scale *= 10;
  // Negating in unsigned arithmetic keeps the most negative int64 from overflowing, since its
  // magnitude does not fit a signed value.
  const uint64_t magnitude = Raw < 0 ? 0 - static_cast<uint64_t>(Raw) : static_cast<uint64_t>(Raw);
  std::string text = Raw < 0 ? "-" : "";
  text += std::to_string(magnitude / static_cast<uint64_t>(scale));
  std::string fraction = std::to_string(magnitude % static_cast<uint64_t>(scale));
  // Pads the remainder on the left to Decimals digits. With Decimals 3, remainder 5 becomes 005,
  // which gives .005 rather than .5.
  fraction.insert(0, static_cast<size_t>(Decimals) - fraction.size(), '0');
  while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
  if (!fraction.empty()) text += "." + fraction;
  return text == "-0" ? "0" : text;
}

// Builds an otherwise zeroed record with one field written through Set. Each case then exercises
// only the field under test.
TFlyOSDRecord RecordWith(void (*Set)(TFlyOSDRecord&, int64_t), int64_t Raw) {
  TFlyOSDRecord r{};
  Set(r, Raw);
  return r;
}

TEST(FlyDisplay, QuotientsPrintAsTheirExactDecimal) {
  // Shown reads the field back as a double and Set writes the raw value into it. Text is what
  // FormatGeneral must print for that value.
  struct TCase {
    const char* Field;
    double (*Shown)(const TFlyOSDRecord&);
    void (*Set)(TFlyOSDRecord&, int64_t);
    int64_t Raw;
    const char* Text;
  };
  // Each setter narrows the int64 case value to its field's own type, so a raw value must fit that
  // type to mean what the case says.
  auto lat = [](TFlyOSDRecord& r, int64_t v) { r.Latitude = static_cast<int32_t>(v); };
  auto lon = [](TFlyOSDRecord& r, int64_t v) { r.Longitude = static_cast<int32_t>(v); };
  auto alt = [](TFlyOSDRecord& r, int64_t v) { r.MSL_Altitude = static_cast<int32_t>(v); };
  auto speed = [](TFlyOSDRecord& r, int64_t v) { r.Speed = static_cast<uint16_t>(v); };
  auto azimuth = [](TFlyOSDRecord& r, int64_t v) { r.Azimuth = static_cast<uint16_t>(v); };
  auto vol = [](TFlyOSDRecord& r, int64_t v) { r.SYSBatVol = static_cast<uint16_t>(v); };
  auto video = [](TFlyOSDRecord& r, int64_t v) { r.SYSBatVideo = static_cast<uint16_t>(v); };
  auto cur = [](TFlyOSDRecord& r, int64_t v) { r.SYSBatCur = static_cast<uint16_t>(v); };
  // Worked examples: latitude -33868800 over 10^6 gives -33.8688, and altitude -5 over 10 gives
  // -0.5. Current 40 over 10 prints 4, with no trailing point or zero. The int32 extremes check
  // the widest quotients.
  const TCase cases[] = {
      {"Latitude", ShownLatitude, lat, -33868800, "-33.8688"},
      {"Latitude", ShownLatitude, lat, 55123456, "55.123456"},
      {"Latitude", ShownLatitude, lat, 0, "0"},
      {"Latitude", ShownLatitude, lat, 100, "0.0001"},
      {"Latitude", ShownLatitude, lat, -2147483647 - 1, "-2147.483648"},
      {"Longitude", ShownLongitude, lon, 2147483647, "2147.483647"},
      {"Longitude", ShownLongitude, lon, 151209300, "151.2093"},
      {"MSL_Altitude", ShownAltitude, alt, -5, "-0.5"},
      {"MSL_Altitude", ShownAltitude, alt, 88483, "8848.3"},
      {"MSL_Altitude", ShownAltitude, alt, -2147483647 - 1, "-214748364.8"},
      {"Speed", ShownSpeed, speed, 125, "12.5"},
      {"Speed", ShownSpeed, speed, 65535, "6553.5"},
      {"Azimuth", ShownAzimuth, azimuth, 3599, "359.9"},
      {"SYSBatVol", ShownBatVol, vol, 126, "12.6"},
      {"SYSBatVideo", ShownBatVideo, video, 3, "0.3"},
      {"SYSBatCur", ShownBatCur, cur, 40, "4"},
  };
  for (const TCase& c : cases) {
    // Names both the field and the raw value in a failure, because several cases share a field.
    SCOPED_TRACE(std::string(c.Field) + " " + std::to_string(c.Raw));
    EXPECT_EQ(FormatGeneral(c.Shown(RecordWith(c.Set, c.Raw))), c.Text);
  }
}

TEST(FlyDisplay, EveryTenthsValuePrintsExactly) {
  // Walks every uint16 raw value, the full range of tenths fields such as Speed. Each result is
  // compared with the integer-only reference text.
  for (int64_t raw = 0; raw <= 65535; ++raw) {
    const std::string shown = FormatGeneral(ShownQuotient(raw, 10));
    // FAIL stops at the first mismatch instead of reporting up to 65536 failures.
    if (shown != ExactQuotientText(raw, 1)) FAIL() << raw << " shows as " << shown;
  }
}

TEST(FlyDisplay, DegreesPrintExactlyOverTheWholeRange) {
  // With a fixed seed, the 200000 sampled int32 values are the same on every run, so a failure can
  // be reproduced.
  std::mt19937 random(7);
  for (int i = 0; i < 200000; ++i) {
    const int32_t raw = static_cast<int32_t>(random());
    if (raw > -100 && raw < 100) continue;  // below 1E-4 the general format turns scientific
    // Divisor 10^6 is the degree scale of latitude and longitude. The result is compared with the
    // exact six-decimal text.
    const std::string shown = FormatGeneral(ShownQuotient(raw, 1000000));
    if (shown != ExactQuotientText(raw, 6)) FAIL() << raw << " shows as " << shown;
  }
}

// The integer path must give the text of the double path everywhere, including the magnitudes
// where the general format turns scientific and divisors it does not handle itself.
TEST(FlyDisplay, AppendedQuotientMatchesTheGeneralFormat) {
  // 10^9 pushes even mid-size raws below the point where the general format turns scientific. 7
  // gives quotients such as 1/7 that have no finite decimal expansion.
  const int64_t divisors[] = {1, 10, 100, 1000000, 1000000000, 7};
  // The raws sit on both sides of powers of ten and include the int32 extremes. The last one is
  // beyond 2^53, where a double can no longer hold every integer exactly.
  const int64_t raws[] = {0,          1,           -1,          9,           99,          100,
                          101,        -100,        -101,        999,         1000,        10000,
                          12340,      -12345,      123456,      1000000,     -1000001,    2147483647,
                          -2147483648, 99999999999999, 999999999999999, 1000000000000000, -1234567890123456789};
  for (const int64_t divisor : divisors) {
    for (const int64_t raw : raws) {
      // Appends to what is there.
      std::string text = "x";
      AppendShownQuotient(text, raw, divisor);
      std::string expected = "x";
      expected += FormatGeneral(ShownQuotient(raw, divisor));
      EXPECT_EQ(text, expected) << raw << " / " << divisor;
    }
  }
  std::mt19937 random(11);
  for (int i = 0; i < 100000; ++i) {
    // Shifting right by 0 to 30 bits spreads the magnitudes from full int32 down to a few units.
    // Small and mid-size values are then sampled as often as large ones.
    const auto raw = static_cast<int32_t>(random()) >> (random() % 31);
    for (const int64_t divisor : {int64_t{1}, int64_t{10}, int64_t{1000000}}) {
      // The text starts empty here, unlike the fixed cases, which begin with "x".
      std::string text;
      AppendShownQuotient(text, raw, divisor);
      if (text != FormatGeneral(ShownQuotient(raw, divisor))) FAIL() << raw << " / " << divisor << " gives " << text;
    }
  }
}

TEST(FlyDisplay, TemperatureSubtracts255AboveTwoHundred) {
  // Raw values above 200 read as the raw value minus 255: 201 gives -54 and 255 gives 0. 200
  // itself is kept as it is.
  const std::pair<int, int> cases[] = {{0, 0}, {25, 25}, {200, 200}, {201, -54}, {230, -25}, {254, -1}, {255, 0}};
  for (const auto& [raw, shown] : cases) {
    TFlyOSDRecord r{};
    r.Temperature = static_cast<uint8_t>(raw);
    EXPECT_EQ(ShownTemperature(r), shown) << raw;
  }
}

TEST(FlyDisplay, TimeAndDateTexts) {
  TFlyOSDRecord r{};
  r.Hour = 9;
  r.Minute = 5;
  r.Second = 3;
  // Each part is padded to at least two digits. A wider value, such as second 255, is printed in
  // full rather than cut.
  EXPECT_EQ(RecordTimeText(r), "09:05:03");
  r.Hour = 23;
  r.Minute = 59;
  r.Second = 255;
  EXPECT_EQ(RecordTimeText(r), "23:59:255");

  TFlyLogHeader h{};
  // A zeroed header still gives fixed-width texts: a four-digit year and two-digit month, day and
  // time parts. The zone shows as a bare 0.
  EXPECT_EQ(HeaderDateText(h), "0000.00.00");
  EXPECT_EQ(HeaderTimeText(h), "00:00:00");
  EXPECT_EQ(HeaderTimeZoneText(h), "0");
  h.Year = 12;
  h.Month = 3;
  h.Day = 31;
  h.Hour = 14;
  h.Minute = 7;
  h.Second = 9;
  // The stored byte 0xFD is -3 as a signed int8. The zone text prints it without padding, and 12
  // below gets no plus sign.
  h.TimeZone = static_cast<int8_t>(0xFD);
  EXPECT_EQ(HeaderDateText(h), "0012.03.31");
  EXPECT_EQ(HeaderTimeText(h), "14:07:09");
  EXPECT_EQ(HeaderTimeZoneText(h), "-3");
  // A five-digit year exceeds the four-digit padding and is printed whole.
  h.Year = 12345;
  h.TimeZone = 12;
  EXPECT_EQ(HeaderDateText(h), "12345.03.31");
  EXPECT_EQ(HeaderTimeZoneText(h), "12");
}

}  // namespace
