// The flight summary on small logs whose answers are known by hand, and its JSON, CSV and readable
// texts.
#include <gtest/gtest.h>

#include <chrono>
#include <clocale>
#include <cmath>
#include <functional>
#include <nlohmann/json.hpp>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "base/streams.h"
#include "export/flightsummary.h"
#include "export/summarytext.h"
#include "flightlog/flydisplay.h"
#include "tools/flightgen.h"

namespace {

using namespace std::chrono;

// A record from readable values: time of day, position in degrees (0, 0 is no position), altitude,
// speed, voltages and current in tenths, and the temperature byte.
struct TRecordValues {
  // The defaults give each Rec({}) the time 10:00:00 and no position. Voltages of 120 tenths are
  // 12.0 V, and a zero current adds no charge.
  int Hour = 10, Minute = 0, Second = 0;
  double Lat = 0, Lon = 0;
  int32_t Altitude = 0;
  uint16_t Speed = 0, Voltage = 120, Video = 120, Current = 0;
  uint8_t Temperature = 20;
};

// The record starts zero-initialised, so any field not listed here stays 0. Degrees become whole
// millionths and the other values are copied raw, so callers give tenths and the raw temperature
// byte.
TFlyOSDRecord Rec(const TRecordValues& S) {
  TFlyOSDRecord r{};
  r.Hour = static_cast<uint8_t>(S.Hour);
  r.Minute = static_cast<uint8_t>(S.Minute);
  r.Second = static_cast<uint8_t>(S.Second);
  // llround, not a plain cast, keeps values like 0.001 x 1e6 from landing one millionth short when
  // the product sits just below 1000 in binary.
  r.Latitude = static_cast<int32_t>(std::llround(S.Lat * 1e6));
  r.Longitude = static_cast<int32_t>(std::llround(S.Lon * 1e6));
  r.MSL_Altitude = S.Altitude;
  r.Speed = S.Speed;
  r.SYSBatVol = S.Voltage;
  r.SYSBatVideo = S.Video;
  r.SYSBatCur = S.Current;
  r.Temperature = S.Temperature;
  return r;
}

// Only the clock is set, and the position stays at 0, 0. The time cases therefore never touch home
// or distances.
TFlyOSDRecord At(int Hour, int Minute, int Second) { return Rec({.Hour = Hour, .Minute = Minute, .Second = Second}); }

// Each value is narrowed by a plain cast with no checks. Impossible times such as hour 25 and
// zones such as -13 reach the summary exactly as given.
TFlyLogHeader Header(int Year, int Month, int Day, int Hour, int Minute, int Second, int TimeZone) {
  TFlyLogHeader header{};
  header.Year = static_cast<int16_t>(Year);
  header.Month = static_cast<int16_t>(Month);
  header.Day = static_cast<int16_t>(Day);
  header.Hour = static_cast<int16_t>(Hour);
  header.Minute = static_cast<int16_t>(Minute);
  header.Second = static_cast<int16_t>(Second);
  header.TimeZone = static_cast<int8_t>(TimeZone);
  return header;
}

// This is the header used when a case gives none: a real calendar date, 10:00:00 and zone +2.
const TFlyLogHeader kHeader = Header(2024, 6, 15, 10, 0, 0, 2);

// Builds a TFlight directly, without going through bytes. Records, version and header are the only
// fields set.
TFlight Log(std::vector<TFlyOSDRecord> Records, int32_t Version = 2, TFlyLogHeader LogHeader = kHeader) {
  TFlight log;
  log.Records = std::move(Records);
  log.Version = Version;
  log.Header = LogHeader;
  return log;
}

// The file name is fixed as "flight.r", which EmptyAndSingleRecordLogs reads back.
TFlightSummary Summarize(std::vector<TFlyOSDRecord> Records, int32_t Version = 2, TFlyLogHeader LogHeader = kHeader) {
  return SummarizeFlight(Log(std::move(Records), Version, LogHeader), "flight.r");
}

// The date is wrapped in optional so it compares directly with StartDate. It is not checked, so
// only real dates belong in expectations.
std::optional<year_month_day> Date(int Year, int Month, int Day) {
  return year_month_day{year(Year), month(static_cast<unsigned>(Month)), day(static_cast<unsigned>(Day))};
}

// The keys of a summary that have a value, read back from its JSON.
std::vector<std::string> KnownKeys(const TFlightSummary& Summary) {
  // ordered_json keeps the keys in the order the summary writes them. The empty-log test can then
  // compare the whole key vector.
  const nlohmann::ordered_json json = nlohmann::ordered_json::parse(SummaryJson({Summary}));
  std::vector<std::string> keys;
  for (const auto& [key, value] : json.at(0).items())
    if (!value.is_null()) keys.push_back(key);
  return keys;
}

// The haversine distance in metres on a sphere of radius 6,371,008.8 m, from degrees.
double HaversineM(double Lat1, double Lon1, double Lat2, double Lon2) {
  // The radius here matches the one in the comment above HaversineM, so the hand figures in
  // HomeAndDistances use the same sphere.
  constexpr double kRadius = 6371008.8;
  constexpr double kRadians = std::numbers::pi / 180;
  // Halving before sin lets the antimeridian wrap by itself. A longitude step of -359.999 degrees
  // gives |sin(-179.9995°)| = sin(0.0005°), the same as a 0.001-degree step.
  const double dLat = std::sin((Lat2 - Lat1) * kRadians / 2);
  const double dLon = std::sin((Lon2 - Lon1) * kRadians / 2);
  const double a = dLat * dLat + std::cos(Lat1 * kRadians) * std::cos(Lat2 * kRadians) * dLon * dLon;
  // For (0, 10) to (0.001, 10), a = sin²(0.0005°), so the result is 2R x 0.0005 x pi/180 = 111.195
  // m.
  return 2 * kRadius * std::asin(std::sqrt(a));
}

// Each step between consecutive valid times counts if it lies in 0..60 s, and any other step
// counts 0. A step back of more than twelve hours counts as crossing midnight: 23:59:59 to 0:00:00
// is -86399 + 86400 = 1 s. The start time is seconds since midnight, so 23:59:58 gives 86398.
TEST(FlightSummary, ElapsedTimeAndStartTime) {
  struct TCase {
    const char* Name;
    std::vector<TFlyOSDRecord> Records;
    int64_t Duration;
    std::optional<int32_t> StartTime;
  } cases[] = {
      {"two records a second", {At(10, 0, 0), At(10, 0, 0), At(10, 0, 1), At(10, 0, 1), At(10, 0, 2)}, 2, 36000},
      {"across midnight", {At(23, 59, 58), At(23, 59, 59), At(0, 0, 0), At(0, 0, 1)}, 3, 86398},
      {"a step of 60 s counts, 61 s does not", {At(10, 0, 0), At(10, 1, 0), At(10, 2, 1), At(10, 2, 2)}, 61, 36000},
      {"a clock glitch: a step back and a jump forward count 0",
       {At(10, 0, 0), At(10, 0, 5), At(9, 59, 0), At(9, 59, 10), At(10, 5, 0), At(10, 5, 1)}, 16, 36000},
      {"a step back of more than twelve hours is midnight, then a jump", {At(23, 59, 30), At(0, 0, 10), At(0, 30, 0)},
       40, 86370},
      {"an impossible time of day takes no part",
       {At(10, 0, 0), At(24, 0, 0), At(10, 0, 2), At(99, 99, 99), At(10, 60, 0), At(10, 0, 3)}, 3, 36000},
      {"the start is the first valid time", {At(25, 0, 0), At(10, 0, 0), At(10, 0, 1)}, 1, 36000},
      {"no valid time at all", {At(24, 0, 0), At(0, 0, 60)}, 0, std::nullopt},
      {"one record", {At(8, 9, 10)}, 0, 8 * 3600 + 9 * 60 + 10},
  };
  // Clock glitch: 5 + 0 (back 65 s) + 10 + 0 (jump of 350 s) + 1 = 16. Impossible times: 10:00:00
  // to 10:00:02 to 10:00:03 gives 2 + 1 = 3.
  for (const TCase& c : cases) {
    const TFlightSummary summary = Summarize(c.Records);
    EXPECT_EQ(summary.DurationS, c.Duration) << c.Name;
    EXPECT_EQ(summary.StartTime, c.StartTime) << c.Name;
  }
}

// The date comes from the header. It moves one day on when the first valid record's time is more
// than twelve hours before the header's time: a header at 23:00:00 with a record at 10:59:59 is
// 12:00:01 back, so the next day. Exactly twelve hours keeps the header's day.
TEST(FlightSummary, StartDateAndTimeZone) {
  struct TCase {
    const char* Name;
    TFlyLogHeader Header;
    int32_t Version;
    std::vector<TFlyOSDRecord> Records;
    std::optional<year_month_day> StartDate;
    std::optional<int> TimeZone;
  } cases[] = {
      {"the header's date", Header(2024, 6, 15, 10, 30, 0, 2), 2, {At(10, 30, 0)}, Date(2024, 6, 15), 2},
      {"header written just before midnight", Header(2023, 12, 31, 23, 59, 50, -5), 2, {At(0, 0, 5)},
       Date(2024, 1, 1), -5},
      {"more than twelve hours after the first record", Header(2024, 2, 28, 23, 0, 0, 0), 2, {At(10, 59, 59)},
       Date(2024, 2, 29), 0},
      {"exactly twelve hours after", Header(2024, 2, 28, 23, 0, 0, 0), 2, {At(11, 0, 0)}, Date(2024, 2, 28), 0},
      {"the first valid record decides", Header(2024, 6, 15, 23, 59, 50, 2), 2, {At(30, 0, 0), At(0, 0, 5)},
       Date(2024, 6, 16), 2},
      {"an impossible header time takes no part", Header(2024, 6, 15, 25, 0, 0, 2), 2, {At(0, 0, 5)},
       Date(2024, 6, 15), 2},
      {"no records: the header's date", Header(2024, 6, 15, 23, 59, 50, 14), 2, {}, Date(2024, 6, 15), 14},
      {"the day after leaves the calendar", Header(9999, 12, 31, 23, 59, 50, -12), 2, {At(0, 0, 5)}, std::nullopt,
       -12},
      {"a date that does not exist", Header(2023, 2, 29, 10, 0, 0, 15), 2, {At(10, 0, 0)}, std::nullopt, std::nullopt},
      {"a time zone below -12", Header(2024, 6, 15, 10, 0, 0, -13), 2, {At(10, 0, 0)}, Date(2024, 6, 15),
       std::nullopt},
      {"version 1: no date, no zone", Header(0, 0, 0, 10, 0, 0, 0), 1, {At(10, 0, 0)}, std::nullopt, std::nullopt},
      {"a header-like version 1 header is still none", Header(2024, 6, 15, 10, 0, 0, 2), 1, {At(10, 0, 0)},
       std::nullopt, std::nullopt},
  };
  // In the zone cases, -12 and 14 are kept while -13 loses only the zone and keeps the date.
  // Version 1 yields neither, whatever its header holds.
  for (const TCase& c : cases) {
    const TFlightSummary summary = Summarize(c.Records, c.Version, c.Header);
    EXPECT_EQ(summary.StartDate, c.StartDate) << c.Name;
    EXPECT_EQ(summary.TimeZone, c.TimeZone) << c.Name;
  }
}

// Home is the first valid position. Both coordinates at 0 means no position, and so does a
// latitude beyond ±90 or a longitude of 180, while -180 is valid. The path sums the legs between
// consecutive valid positions, and the maximum is the greatest distance from home.
TEST(FlightSummary, HomeAndDistances) {
  // A square of 0.001 degrees at the equator: each side is 6,371,008.8 m x 0.001 x pi / 180 =
  // 111.195 m, the diagonal 157.254 m, the way round 444.780 m.
  const std::vector<TFlyOSDRecord> square = {
      Rec({.Lat = 0, .Lon = 10}),         Rec({.Lat = 0.001, .Lon = 10}), Rec({.Lat = 0.001, .Lon = 10}),
      Rec({.Lat = 0.001, .Lon = 10.001}), Rec({.Lat = 0, .Lon = 10.001}), Rec({.Lat = 0, .Lon = 10})};
  // These three expected values come from the same formula as the code under test, so the loop
  // compares them with a relative tolerance.
  const double side = HaversineM(0, 10, 0.001, 10);
  const double top = HaversineM(0.001, 10, 0.001, 10.001);
  const double diagonal = HaversineM(0, 10, 0.001, 10.001);

  struct TCase {
    const char* Name;
    std::vector<TFlyOSDRecord> Records;
    std::optional<double> HomeLat, HomeLon, MaxDistance, PathLength;
  } cases[] = {
      {"a square flown round, hovering at a corner", square, 0, 10, diagonal, 3 * side + top},
      {"gaps and out-of-range positions take no part",
       {Rec({.Lat = 0, .Lon = 0}), Rec({.Lat = 90.000001, .Lon = 10}), Rec({.Lat = 0, .Lon = 10}),
        Rec({.Lat = 0, .Lon = 0}), Rec({.Lat = 0.001, .Lon = 180}), Rec({.Lat = 0.001, .Lon = 10}),
        Rec({.Lat = -90.5, .Lon = 10.001}), Rec({.Lat = 0.001, .Lon = 10.001})},
       0, 10, diagonal, side + top},
      {"across the antimeridian",
       {Rec({.Lat = 0, .Lon = 179.9995}), Rec({.Lat = 0, .Lon = -180}), Rec({.Lat = 0, .Lon = -179.9995})}, 0,
       179.9995, 2 * HaversineM(0, 0, 0, 0.0005), 2 * HaversineM(0, 0, 0, 0.0005)},
      {"the edges of the range", {Rec({.Lat = -90, .Lon = -180}), Rec({.Lat = 90, .Lon = 0})}, -90, -180,
       6371008.8 * std::numbers::pi, 6371008.8 * std::numbers::pi},
      {"one position", {Rec({}), Rec({.Lat = 47.5, .Lon = 8.25}), Rec({})}, 47.5, 8.25, 0, 0},
      {"no position at all",
       {Rec({.Lat = 0, .Lon = 0}), Rec({.Lat = 0, .Lon = 180}), Rec({.Lat = 91, .Lon = 0})}, std::nullopt,
       std::nullopt, std::nullopt, std::nullopt},
  };
  // In the square, the path is side up + 0 hovering + top + side down + side back = 3 x side +
  // top. The far corner gives the diagonal.
  for (const TCase& c : cases) {
    const TFlightSummary s = Summarize(c.Records);
    EXPECT_EQ(s.HomeLat, c.HomeLat) << c.Name;
    EXPECT_EQ(s.HomeLon, c.HomeLon) << c.Name;
    // Presence is asserted first so the dereferences below never touch an empty optional. A case
    // expecting no distance then stops at continue.
    ASSERT_EQ(s.MaxDistanceM.has_value(), c.MaxDistance.has_value()) << c.Name;
    ASSERT_EQ(s.PathLengthM.has_value(), c.PathLength.has_value()) << c.Name;
    if (!c.MaxDistance) continue;
    // A tolerance of 1e-9 x the value allows only rounding. The pole-to-pole case is pi x R, about
    // 20,015 km, far too large for a fixed absolute margin.
    EXPECT_NEAR(*s.MaxDistanceM, *c.MaxDistance, 1e-9 * *c.MaxDistance) << c.Name;
    EXPECT_NEAR(*s.PathLengthM, *c.PathLength, 1e-9 * *c.PathLength) << c.Name;
  }

  // The hand figures, to a millimetre.
  const TFlightSummary s = Summarize(square);
  // These are checked against the figures worked by hand in the square's comment, independently of
  // HaversineM.
  EXPECT_NEAR(*s.MaxDistanceM, 157.254, 0.001);
  EXPECT_NEAR(*s.PathLengthM, 444.780, 0.001);
}

// Altitude and speed are in tenths. Temperature bytes above 200 read as byte - 255, so 201 gives
// -54, while 200 stays 200 and is the maximum here.
TEST(FlightSummary, AltitudeSpeedAndTemperature) {
  // Take-off is the home record's altitude, not the first record's; the height is the difference
  // of the shown tenths (23.4, not 123.4 - 100.0 in binary).
  TFlightSummary s = Summarize({Rec({.Altitude = -50, .Speed = 3, .Temperature = 200}),
                                Rec({.Lat = 1, .Lon = 1, .Altitude = 1000, .Temperature = 201}),
                                Rec({.Lat = 1, .Lon = 1, .Altitude = 1234, .Speed = 125, .Temperature = 255}),
                                Rec({.Altitude = 900, .Speed = 7, .Temperature = 254})});
  // The second record is the first with a position, so it is home: 1000 tenths give 100.0 m, not
  // the first record's -5.0.
  EXPECT_EQ(s.TakeoffAltitudeM, 100.0);
  EXPECT_EQ(s.MaxAltitudeM, 123.4);
  // Exact equality means the height must be formed from the tenths, 1234 - 1000 = 234 tenths,
  // giving 23.4 and not the nearby double that 123.4 - 100.0 yields.
  EXPECT_EQ(s.MaxHeightM, 23.4);
  EXPECT_EQ(s.MaxSpeed, 12.5);
  EXPECT_EQ(s.MinTemperatureC, -54);  // 201 is 201 - 255
  EXPECT_EQ(s.MaxTemperatureC, 200);

  // No position: take-off is the first record's altitude.
  s = Summarize({Rec({.Altitude = -50}), Rec({.Altitude = -70}), Rec({.Altitude = -20})});
  // -50, -70 and -20 tenths give a take-off of -5.0, a maximum of -2.0 and a height of -2.0 -
  // (-5.0) = 3.0.
  EXPECT_EQ(s.TakeoffAltitudeM, -5.0);
  EXPECT_EQ(s.MaxAltitudeM, -2.0);
  EXPECT_EQ(s.MaxHeightM, 3.0);

  // 255 shows as 0, 254 as -1: the byte is neither signed nor raw - 256.
  s = Summarize({Rec({.Temperature = 255}), Rec({.Temperature = 254})});
  EXPECT_EQ(s.MinTemperatureC, -1);
  EXPECT_EQ(s.MaxTemperatureC, 0);
}

// Current is in tenths of amps, so 100 gives 10 A.
TEST(FlightSummary, Battery) {
  // A constant 10 A for an hour at two records a second: 10,000 mAh exactly.
  std::vector<TFlyOSDRecord> hour;
  // i runs to 7200 inclusive, making 7201 records. Each second appears twice except the last,
  // 11:00:00, so there are 3600 s over 7200 steps of 0.5 s: 10 A x 3600 s / 3.6 = 10,000 mAh.
  for (int i = 0; i <= 7200; ++i) {
    const int second = i / 2;
    hour.push_back(Rec({.Hour = 10 + second / 3600, .Minute = second / 60 % 60, .Second = second % 60, .Current = 100}));
  }
  struct TCase {
    const char* Name;
    std::vector<TFlyOSDRecord> Records;
    double Consumed, Average, Max;
  } cases[] = {
      {"10 A for an hour", hour, 10000, 10, 10},
      {"a ramp by the trapezoid rule: (5 + 15) A s / 3.6",
       {Rec({.Second = 0, .Current = 0}), Rec({.Second = 1, .Current = 100}), Rec({.Second = 2, .Current = 200})},
       20 / 3.6, 10, 20},
      {"no elapsed time: half a second a step",
       {Rec({.Current = 36}), Rec({.Current = 36}), Rec({.Current = 36})}, 1, 3.6, 3.6},
      {"a jump: dt is the counted duration over the steps (10 s / 2)",
       {Rec({.Second = 0, .Current = 72}), Rec({.Second = 10, .Current = 72}), Rec({.Minute = 5, .Current = 72})},
       20, 7.2, 7.2},
      {"one record", {Rec({.Current = 55})}, 0, 5.5, 5.5},
  };
  // Ramp: (0 + 10)/2 x 1 + (10 + 20)/2 x 1 = 20 A s, with an average of (0 + 10 + 20)/3 = 10. With
  // no elapsed time, 3.6 A x 0.5 s x 2 steps = 3.6 A s = 1 mAh. Jump: 10 s counted over 2 steps
  // gives dt = 5, so 7.2 A x 5 x 2 = 72 A s = 20 mAh.
  for (const TCase& c : cases) {
    const TFlightSummary s = Summarize(c.Records);
    // EXPECT_DOUBLE_EQ allows a few units in the last place, because the charge is a sum of many
    // products. The plain averages are compared exactly.
    EXPECT_DOUBLE_EQ(*s.ConsumedMah, c.Consumed) << c.Name;
    EXPECT_EQ(s.AvgCurrentA, c.Average) << c.Name;
    EXPECT_EQ(s.MaxCurrentA, c.Max) << c.Name;
  }

  const TFlightSummary s = Summarize({Rec({.Voltage = 118, .Video = 121}), Rec({.Voltage = 126, .Video = 119}),
                                      Rec({.Voltage = 111, .Video = 125})});
  // The start voltage is the first record's value, not the highest. The video minimum is taken
  // from its own field, separately from the main battery.
  EXPECT_EQ(s.StartVoltageV, 11.8);
  EXPECT_EQ(s.MinVoltageV, 11.1);
  EXPECT_EQ(s.MinVideoVoltageV, 11.9);
}

TEST(FlightSummary, EmptyAndSingleRecordLogs) {
  // With no records, only the file, count and version are known. The header still supplies date
  // and zone for version 2, and version 1 drops those two as well.
  const TFlightSummary empty = Summarize({});
  EXPECT_EQ(empty.File, "flight.r");
  EXPECT_EQ(empty.Records, 0);
  EXPECT_EQ(empty.Version, 2);
  EXPECT_EQ(KnownKeys(empty), (std::vector<std::string>{"file", "records", "version", "start_date", "time_zone"}));
  EXPECT_EQ(KnownKeys(Summarize({}, 1)), (std::vector<std::string>{"file", "records", "version"}));

  // One record without a position: everything but home and the distances.
  const TFlightSummary one = Summarize({Rec({.Current = 30})});
  // The JSON has 23 keys. A record without a position leaves out home_lat, home_lon,
  // max_distance_m and path_length_m, which leaves 19.
  EXPECT_EQ(KnownKeys(one).size(), 19u);
  EXPECT_EQ(one.DurationS, 0);
  EXPECT_EQ(one.ConsumedMah, 0.0);
  EXPECT_EQ(one.HomeLat, std::nullopt);
}

// A generated flight read back from its bytes: records at two a second from the options' start.
TEST(FlightSummary, GeneratedFlight) {
  TFlightGenOptions options;
  options.Records = 2400;
  TMemoryStream stream;
  // The log is generated as bytes and decoded, so this exercises the reader together with the
  // summary.
  stream.LoadFromString(GenerateFlightLog(options));
  const TFlight log = DecodeFlight(stream, "generated.r");
  ASSERT_EQ(log.ReadResult, kFlyLogOk);
  const TFlightSummary s = SummarizeFlight(log, "generated.r");
  EXPECT_EQ(s.Records, 2400);
  // 2400 records at two a second cover 1200 distinct seconds, which is 1199 one-second steps.
  EXPECT_EQ(s.DurationS, 1199);
  EXPECT_EQ(s.StartTime, 10 * 3600 + 30 * 60);
  EXPECT_EQ(s.StartDate, Date(2024, 6, 15));
  EXPECT_EQ(s.TimeZone, 2);
  // ShownLatitude is the value the summary must report for the first record, so home is the first
  // record here.
  EXPECT_EQ(s.HomeLat, ShownLatitude(log.Records[0]));
  EXPECT_GT(*s.MaxHeightM, 100);
  EXPECT_GT(*s.PathLengthM, 2 * *s.MaxDistanceM);  // circuits, out and back
}

// ---- texts

// Three records at one position and an empty version 1 log.
std::vector<TFlightSummary> TextFixture() {
  // The position is fixed, so both distances are 0. Duration: 10:30:00 to 10:30:01 to 10:30:01 is
  // 1 s over 2 steps, so dt = 0.5. Charge is (0.5 + 10)/2 x 0.5 + (10 + 1.5)/2 x 0.5 = 5.5 A s,
  // and 5.5 / 3.6 = 1.5277... mAh. Temperatures 20, 254 and 201 read as 20, -1 and -54.
  const std::vector<TFlyOSDRecord> records = {
      Rec({.Hour = 10, .Minute = 30, .Second = 0, .Lat = -33.8688, .Lon = 151.2093, .Altitude = 585, .Speed = 125,
           .Voltage = 126, .Video = 121, .Current = 5, .Temperature = 20}),
      Rec({.Hour = 10, .Minute = 30, .Second = 1, .Lat = -33.8688, .Lon = 151.2093, .Altitude = 1585, .Speed = 0,
           .Voltage = 120, .Video = 119, .Current = 100, .Temperature = 254}),
      Rec({.Hour = 10, .Minute = 30, .Second = 1, .Lat = -33.8688, .Lon = 151.2093, .Altitude = 600, .Speed = 30,
           .Voltage = 118, .Video = 120, .Current = 15, .Temperature = 201})};
  // The quote and comma in the first name exercise JSON escaping and CSV quoting. The empty
  // version 1 log leaves every optional value missing.
  return {SummarizeFlight(Log(records, 2, Header(2024, 6, 15, 10, 30, 0, 2)), "my \"best\", flight.r"),
          SummarizeFlight(Log({}, 1, Header(0, 0, 0, 0, 0, 0, 0)), "empty.r")};
}

TEST(SummaryText, JsonAndCsvWhole) {
  const std::vector<TFlightSummary> summaries = TextFixture();
  // Keys keep a fixed order and each missing value is written as null. Whole values keep one
  // decimal (0.0, 100.0), and the output ends with a newline.
  EXPECT_EQ(SummaryJson(summaries),
            "[{\"file\":\"my \\\"best\\\", flight.r\",\"records\":3,\"version\":2,\"start_date\":\"2024-06-15\","
            "\"start_time\":\"10:30:00\",\"time_zone\":2,\"duration_s\":1,\"home_lat\":-33.8688,\"home_lon\":151.2093,"
            "\"max_distance_m\":0.0,\"path_length_m\":0.0,\"takeoff_altitude_m\":58.5,\"max_altitude_m\":158.5,"
            "\"max_height_m\":100.0,\"max_speed\":12.5,\"start_voltage_v\":12.6,\"min_voltage_v\":11.8,"
            "\"max_current_a\":10.0,\"avg_current_a\":4.0,\"consumed_mah\":1.5277777777777777,"
            "\"min_video_voltage_v\":11.9,\"min_temperature_c\":-54,\"max_temperature_c\":20},"
            "{\"file\":\"empty.r\",\"records\":0,\"version\":1,\"start_date\":null,\"start_time\":null,"
            "\"time_zone\":null,\"duration_s\":null,\"home_lat\":null,\"home_lon\":null,\"max_distance_m\":null,"
            "\"path_length_m\":null,\"takeoff_altitude_m\":null,\"max_altitude_m\":null,\"max_height_m\":null,"
            "\"max_speed\":null,\"start_voltage_v\":null,\"min_voltage_v\":null,\"max_current_a\":null,"
            "\"avg_current_a\":null,\"consumed_mah\":null,\"min_video_voltage_v\":null,\"min_temperature_c\":null,"
            "\"max_temperature_c\":null}]\n");
  // Rows end in CRLF. A field holding a comma or quote is wrapped in quotes, with each inner quote
  // doubled. Missing values are left as empty fields.
  EXPECT_EQ(SummaryCsvHeader() + SummaryCsvRow(summaries[0]) + SummaryCsvRow(summaries[1]),
            "file,records,version,start_date,start_time,time_zone,duration_s,home_lat,home_lon,max_distance_m,"
            "path_length_m,takeoff_altitude_m,max_altitude_m,max_height_m,max_speed,start_voltage_v,min_voltage_v,"
            "max_current_a,avg_current_a,consumed_mah,min_video_voltage_v,min_temperature_c,max_temperature_c\r\n"
            "\"my \"\"best\"\", flight.r\",3,2,2024-06-15,10:30:00,2,1,-33.8688,151.2093,0.0,0.0,58.5,158.5,100.0,"
            "12.5,12.6,11.8,10.0,4.0,1.5277777777777777,11.9,-54,20\r\n"
            "empty.r,0,1,,,,,,,,,,,,,,,,,,,,\r\n");
  EXPECT_EQ(SummaryJson({}), "[]\n");
}

TEST(SummaryText, ReadableBlock) {
  // Labels are padded to one column. Coordinates take six decimals and a degree sign. Consumed
  // charge is rounded to whole mAh, so 1.53 shows as 2, and duration is H:MM:SS.
  EXPECT_EQ(SummaryText(TextFixture()[0]),
            "File:                      my \"best\", flight.r\n"
            "Records:                   3\n"
            "Log version:               2\n"
            "Start date:                2024-06-15\n"
            "Start time:                10:30:00\n"
            "Time zone:                 UTC+2\n"
            "Duration:                  0:00:01\n"
            "Home latitude:             -33.868800°\n"
            "Home longitude:            151.209300°\n"
            "Max distance from home:    0.0 m\n"
            "Distance flown:            0.0 m\n"
            "Take-off altitude:         58.5 m\n"
            "Max altitude:              158.5 m\n"
            "Max height above take-off: 100.0 m\n"
            "Max speed:                 12.5\n"
            "Start voltage:             12.6 V\n"
            "Min voltage:               11.8 V\n"
            "Max current:               10.0 A\n"
            "Average current:           4.0 A\n"
            "Consumed:                  2 mAh\n"
            "Min video voltage:         11.9 V\n"
            "Min temperature:           -54 °C\n"
            "Max temperature:           20 °C\n");
  const std::string empty = SummaryText(TextFixture()[1]);
  // Missing values print as "unknown" at the same padded column.
  EXPECT_NE(empty.find("Start date:                unknown\n"), std::string::npos) << empty;
  EXPECT_NE(empty.find("Max temperature:           unknown\n"), std::string::npos) << empty;
}

// A file name can hold any bytes but '/' and NUL.
TEST(SummaryText, FileNames) {
  // Each case gives the name as written and its expected form in JSON, CSV and the readable line.
  // Names that are not valid text, or that hold control bytes, come out differently in each.
  struct TCase {
    std::string Name;
    std::string Json;  // the JSON value of "file"
    std::string Csv;   // the CSV field
    std::string Line;  // the readable value
  } cases[] = {
      {"plain.r", "\"plain.r\"", "plain.r", "plain.r"},
      {"a,b.r", "\"a,b.r\"", "\"a,b.r\"", "a,b.r"},
      {"say \"hi\".r", "\"say \\\"hi\\\".r\"", "\"say \"\"hi\"\".r\"", "say \"hi\".r"},
      {"two\r\nlines.r", "\"two\\r\\nlines.r\"", "\"two\r\nlines.r\"", "two\xEF\xBF\xBD\xEF\xBF\xBDlines.r"},
      {"latin\xE9.r", "\"latin\xEF\xBF\xBD.r\"", "latin\xEF\xBF\xBD.r", "latin\xEF\xBF\xBD.r"},
      {"\x1B[31mred.r", "\"\\u001b[31mred.r\"", "\xEF\xBF\xBD[31mred.r", "\xEF\xBF\xBD[31mred.r"},
      {"caf\xC3\xA9.r", "\"caf\xC3\xA9.r\"", "caf\xC3\xA9.r", "caf\xC3\xA9.r"},
  };
  for (const TCase& c : cases) {
    // An empty log keeps every other field null, so the CSV row continues with ",0," right after
    // the name.
    const TFlightSummary summary = SummarizeFlight(Log({}), c.Name);
    const std::string json = SummaryJson({summary});
    const std::string prefix = "[{\"file\":";
    // The value is cut from the prefix up to the records key. This relies on none of the case
    // names containing that key text.
    const size_t end = json.find(",\"records\":");
    ASSERT_TRUE(json.starts_with(prefix) && end != std::string::npos) << json;
    EXPECT_EQ(json.substr(prefix.size(), end - prefix.size()), c.Json) << c.Name;
    // Beyond matching the exact text, the whole document must still parse as JSON whatever bytes
    // the name held.
    EXPECT_TRUE(nlohmann::json::accept(json)) << c.Name;
    const std::string row = SummaryCsvRow(summary);
    EXPECT_EQ(row.substr(0, c.Csv.size() + 3), c.Csv + ",0,") << c.Name;
    EXPECT_EQ(SummaryLines(summary)[0], std::make_pair(std::string("File"), c.Line)) << c.Name;
  }
}

// Each case sets one field on a default summary, whose other values are unknown, and finds its
// line by label. "(no line)" shows up when the label is absent.
TEST(SummaryText, LinesRounding) {
  using TSet = std::function<void(TFlightSummary&)>;
  struct TCase {
    TSet Set;
    std::string Label;
    std::string Expected;
  } cases[] = {
      {[](TFlightSummary& S) { S.DurationS = 0; }, "Duration", "0:00:00"},
      {[](TFlightSummary& S) { S.DurationS = 3599; }, "Duration", "0:59:59"},
      {[](TFlightSummary& S) { S.DurationS = 3661; }, "Duration", "1:01:01"},
      {[](TFlightSummary& S) { S.DurationS = 360000; }, "Duration", "100:00:00"},
      {[](TFlightSummary& S) { S.StartTime = 86399; }, "Start time", "23:59:59"},
      {[](TFlightSummary& S) { S.TimeZone = -5; }, "Time zone", "UTC-5"},
      {[](TFlightSummary& S) { S.TimeZone = 0; }, "Time zone", "UTC+0"},
      {[](TFlightSummary& S) { S.HomeLat = 47.397742; }, "Home latitude", "47.397742°"},
      {[](TFlightSummary& S) { S.HomeLon = -0.5; }, "Home longitude", "-0.500000°"},
      {[](TFlightSummary& S) { S.PathLengthM = 999.94; }, "Distance flown", "999.9 m"},
      {[](TFlightSummary& S) { S.PathLengthM = 999.95; }, "Distance flown", "1.00 km"},
      {[](TFlightSummary& S) { S.PathLengthM = 12345.6; }, "Distance flown", "12.35 km"},
      {[](TFlightSummary& S) { S.MaxDistanceM = 157.25359; }, "Max distance from home", "157.3 m"},
      {[](TFlightSummary& S) { S.MaxAltitudeM = 2500.0; }, "Max altitude", "2500.0 m"},
      {[](TFlightSummary& S) { S.TakeoffAltitudeM = -0.04; }, "Take-off altitude", "0.0 m"},
      {[](TFlightSummary& S) { S.AvgCurrentA = 4.04; }, "Average current", "4.0 A"},
      {[](TFlightSummary& S) { S.AvgCurrentA = 4.06; }, "Average current", "4.1 A"},
      {[](TFlightSummary& S) { S.ConsumedMah = 1234.5001; }, "Consumed", "1235 mAh"},
      {[](TFlightSummary& S) { S.ConsumedMah = 0.4; }, "Consumed", "0 mAh"},
      {[](TFlightSummary& S) { S.MinTemperatureC = -54; }, "Min temperature", "-54 °C"},
      {[](TFlightSummary& S) { S.MaxSpeed = 65.5; }, "Max speed", "65.5"},
      {[](TFlightSummary&) {}, "Max speed", "unknown"},
      {[](TFlightSummary&) {}, "Time zone", "unknown"},
  };
  for (const TCase& c : cases) {
    TFlightSummary summary;
    // Set receives a fresh summary in each iteration, so no case sees another case's field.
    c.Set(summary);
    std::string value = "(no line)";
    for (const auto& [label, text] : SummaryLines(summary))
      if (label == c.Label) value = text;
    EXPECT_EQ(value, c.Expected) << c.Label;
  }
}

// A locale with a decimal comma changes no number text.
TEST(SummaryText, TextsIgnoreTheLocale) {
  const std::vector<TFlightSummary> summaries = TextFixture();
  // The reference texts are built under the starting locale before any change. setlocale returns
  // null when a locale is not installed, so two common decimal-comma locales are tried in turn.
  const std::string json = SummaryJson(summaries), csv = SummaryCsvRow(summaries[0]);
  const std::string text = SummaryText(summaries[0]);
  if (!std::setlocale(LC_ALL, "de_DE.UTF-8") && !std::setlocale(LC_ALL, "fr_FR.UTF-8"))
    GTEST_SKIP() << "no locale with a decimal comma is installed";
  const std::string jsonThere = SummaryJson(summaries), csvThere = SummaryCsvRow(summaries[0]);
  const std::string textThere = SummaryText(summaries[0]);
  // The locale is restored to "C" before comparing, so later tests in the run never inherit the
  // decimal comma.
  std::setlocale(LC_ALL, "C");
  EXPECT_EQ(jsonThere, json);
  EXPECT_EQ(csvThere, csv);
  EXPECT_EQ(textThere, text);
}

}  // namespace
