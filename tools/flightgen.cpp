/*
 * Simulates a flight one half-second step at a time, turns each step's aircraft state into a
 * record, and packs the records into fixed-size blocks of a log file. A phase table splits the
 * record count into ground, climb, circuits, return and landed. For each record, Advance changes a
 * single TAircraft that carries the state from step to step. All randomness comes from one TNoise
 * drawn in a fixed order, so moving or adding a draw changes every later value. Each public
 * function checks the options first, so it can be called on its own.
 */
#include "tools/flightgen.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <random>
#include <stdexcept>

namespace {

constexpr double kStepSeconds = 0.5;          // two records a second
constexpr double kMetresPerDegree = 111320.0;  // along a meridian
constexpr double kCruiseHeight = 120.0;        // metres above ground
constexpr double kCircuitRadius = 250.0;       // metres
constexpr double kBatteryCapacityAh = 5.0;

// The phases of the flight and where each begins, as a fraction of the record count.
enum class TPhase { Ground, Climb, Circuits, Return, Landed };
// Six bounds for five phases: phase k runs from entry k to entry k+1, and the final 1.0 gives
// Landed an end. With 2400 records, the climb starts at record 96, the circuits at 336, the return
// at 1968 and the landing at 2304.
constexpr double kPhaseBegins[] = {0.0, 0.04, 0.14, 0.82, 0.96, 1.0};

// The loop stops at phase 4, so progress at or past 1.0 still maps to Landed and never indexes
// past the table.
TPhase PhaseAt(double Progress) {
  int phase = 0;
  while (phase < 4 && Progress >= kPhaseBegins[phase + 1]) ++phase;
  return static_cast<TPhase>(phase);
}

double PhaseBegin(TPhase Phase) { return kPhaseBegins[static_cast<int>(Phase)]; }
double PhaseEnd(TPhase Phase) { return kPhaseBegins[static_cast<int>(Phase) + 1]; }

// Seeded noise that gives the same numbers on every standard library (the distributions of
// <random> are not specified bit for bit).
class TNoise {
 public:
  explicit TNoise(uint32_t Seed) : FEngine(Seed) {}
  // Uniform in [0, 1).
  double Uniform() { return static_cast<double>(FEngine()) / 4294967296.0; }
  // Roughly normal with the given spread (sum of three uniforms).
  double Around(double Spread) { return (Uniform() + Uniform() + Uniform() - 1.5) * Spread; }

 private:
  std::mt19937 FEngine;
};

// Rounds, then clamps into T's range before the cast, because casting a double outside an integer
// type's range is undefined behaviour.
template <typename T>
T ClampRound(double Value) {
  const double lo = static_cast<double>(std::numeric_limits<T>::min());
  const double hi = static_cast<double>(std::numeric_limits<T>::max());
  return static_cast<T>(std::clamp(std::round(Value), lo, hi));
}

double WrapDegrees(double Degrees) {
  // fmod keeps the sign of its first argument: -30 gives -30, which the next line turns into 330.
  const double wrapped = std::fmod(Degrees, 360.0);
  return wrapped < 0 ? wrapped + 360.0 : wrapped;
}

// Signed difference To - From folded into (-180, 180].
double TurnTowards(double From, double To) {
  // From 350 to 10: WrapDegrees(-340) is 20, so a turn of +20; from 10 to 350: 340 becomes -20.
  double d = WrapDegrees(To - From);
  return d > 180.0 ? d - 360.0 : d;
}

// The temperature byte: 0..200 as is; a negative degree t is stored as 255 + t.
uint8_t TemperatureByte(double Celsius) {
  // The clamp at -54 keeps negative temperatures in bytes 201..254 (-5 °C is 250), apart from the
  // positive range 0..200.
  const long t = std::clamp(std::lround(Celsius), -54L, 200L);
  return static_cast<uint8_t>(t >= 0 ? t : 255 + t);
}

// The state of the simulated aircraft between records.
struct TAircraft {
  double East = 0, North = 0;  // metres from the start point
  double Height = 0;           // metres above ground
  double Heading = 0;          // degrees from north
  double Speed = 0;            // metres a second
  double Current = 0;          // amperes
  double UsedAh = 0;
  double TemperatureDrift = 0;
};

// Changes speed, heading, height and current according to the phase, then moves the position one
// step along the heading and adds the charge used. Only the return phase uses PhaseSteps.
void Advance(TAircraft& A, TPhase Phase, double PhaseProgress, int64_t PhaseSteps, TNoise& Noise) {
  switch (Phase) {
    case TPhase::Ground:
    case TPhase::Landed:
      A.Speed = 0;
      A.Height = 0;
      A.Current = 0.6 + Noise.Around(0.1);
      break;
    case TPhase::Climb:
      A.Speed = std::min(11.0, A.Speed + 0.8) + Noise.Around(0.4);
      A.Height = kCruiseHeight * PhaseProgress + Noise.Around(0.3);
      A.Heading = WrapDegrees(A.Heading + Noise.Around(1.5));
      A.Current = 17.0 + Noise.Around(1.5);
      break;
    case TPhase::Circuits: {
      A.Speed = 13.0 + 1.5 * std::sin(PhaseProgress * 9.0) + Noise.Around(0.6);
      // A steady turn that closes a circle of the circuit radius.
      const double turnDegrees = A.Speed * kStepSeconds / kCircuitRadius * 180.0 / std::numbers::pi;
      A.Heading = WrapDegrees(A.Heading + turnDegrees + Noise.Around(1.0));
      A.Height = kCruiseHeight + 15.0 * std::sin(PhaseProgress * 5.0) + Noise.Around(0.5);
      A.Current = 9.5 + 0.25 * (A.Speed - 13.0) + Noise.Around(0.8);
      break;
    }
    case TPhase::Return: {
      const double distance = std::hypot(A.East, A.North);
      // The bearing from the aircraft to the start point, measured from north towards east: 100 m
      // east of the start gives atan2(-100, 0) = -90°, wrapped to 270 (due west).
      const double homeBearing = WrapDegrees(std::atan2(-A.East, -A.North) * 180.0 / std::numbers::pi);
      // The heading turns towards home by at most 12° a step, so the return curves instead of
      // snapping round.
      A.Heading = WrapDegrees(A.Heading + std::clamp(TurnTowards(A.Heading, homeBearing), -12.0, 12.0));
      // The speed slows as home nears: 20 m out gives 5 m/s, and from 48 m out the 12 m/s cap
      // applies.
      A.Speed = std::max(0.0, std::min(12.0, distance / 4.0) + Noise.Around(0.3));
      // The height left is shared out over the steps left, so the aircraft reaches the ground near
      // the phase end; the floor of 1 avoids dividing by zero in the last steps.
      const double stepsLeft = std::max(1.0, (1.0 - PhaseProgress) * static_cast<double>(PhaseSteps));
      A.Height = std::max(0.0, A.Height - A.Height / stepsLeft);
      A.Current = 6.5 + Noise.Around(0.7);
      break;
    }
  }
  const double headingRadians = A.Heading * std::numbers::pi / 180.0;
  // The heading is measured from north, so sin gives the east component and cos the north
  // component.
  A.East += A.Speed * kStepSeconds * std::sin(headingRadians);
  A.North += A.Speed * kStepSeconds * std::cos(headingRadians);
  A.Current = std::max(0.0, A.Current);
  // Amp-hours: current times 0.5 s over 3600 s; 9.5 A adds about 0.00132 Ah a step.
  A.UsedAh += A.Current * kStepSeconds / 3600.0;
  A.TemperatureDrift += Noise.Around(0.06);
}

uint8_t FlyModeOf(TPhase Phase) {
  switch (Phase) {
    case TPhase::Climb: return 1;
    case TPhase::Circuits: return 2;
    case TPhase::Return: return 3;
    default: return 0;
  }
}

void CheckRange(const char* What, double Value, double Lo, double Hi) {
  // The test is negated so that NaN, for which every comparison is false, is rejected too.
  if (!(Value >= Lo && Value <= Hi))
    throw std::invalid_argument(std::string(What) + " out of range");
}

}  // namespace

void CheckFlightGenOptions(const TFlightGenOptions& O) {
  CheckRange("record count", O.Records, 0, 100000000);
  CheckRange("version", O.Version, 0, 255);
  CheckRange("latitude", O.StartLat, -89.0, 89.0);
  CheckRange("longitude", O.StartLon, -180.0, 180.0);
  CheckRange("ground altitude", O.GroundAltitude, -400.0, 9000.0);
  CheckRange("ground temperature", O.GroundTemperature, -40.0, 60.0);
  CheckRange("year", O.Year, 0, 9999);
  CheckRange("month", O.Month, 1, 12);
  CheckRange("day", O.Day, 1, 31);
  CheckRange("hour", O.Hour, 0, 23);
  CheckRange("minute", O.Minute, 0, 59);
  CheckRange("second", O.Second, 0, 59);
  CheckRange("time zone", O.TimeZone, -12, 14);
  CheckRange("short block interval", O.ShortBlockEvery, 0, 1000000);
  CheckRange("short block records", O.ShortBlockRecords, 1, kFlyMaxRecordsPerBlock);
}

std::vector<TFlyOSDRecord> GenerateFlightRecords(const TFlightGenOptions& O) {
  CheckFlightGenOptions(O);
  TNoise noise(O.Seed);
  TAircraft aircraft;
  // The first noise draw sets the starting heading, so the same seed always takes off in the same
  // direction.
  aircraft.Heading = noise.Uniform() * 360.0;
  // Longitude degrees shrink with the cosine of the latitude; the ±89° limit keeps this divisor
  // above zero.
  const double metresPerDegreeEast = kMetresPerDegree * std::cos(O.StartLat * std::numbers::pi / 180.0);
  const int64_t startSecond = O.Hour * 3600 + O.Minute * 60 + O.Second;
  const double videoStart = 12.2 + noise.Around(0.2);
  const int64_t count = O.Records;

  std::vector<TFlyOSDRecord> records;
  records.reserve(static_cast<size_t>(count));
  for (int64_t i = 0; i < count; ++i) {
    // Progress runs over [0, 1) since i < count; with count 0 the loop does not run and the result
    // is empty.
    const double progress = static_cast<double>(i) / static_cast<double>(count);
    const TPhase phase = PhaseAt(progress);
    const double phaseLength = PhaseEnd(phase) - PhaseBegin(phase);
    const double phaseProgress = (progress - PhaseBegin(phase)) / phaseLength;
    const auto phaseSteps = static_cast<int64_t>(phaseLength * static_cast<double>(count));
    Advance(aircraft, phase, phaseProgress, phaseSteps, noise);

    const bool flying = phase != TPhase::Ground && phase != TPhase::Landed;
    TFlyOSDRecord r{};
    r.State = static_cast<uint8_t>(0x01 | (flying ? 0x02 : 0x00));  // GPS fix, motors armed
    // GPS jitter of a few decimetres.
    const double north = aircraft.North + noise.Around(0.4);
    const double east = aircraft.East + noise.Around(0.4);
    // Stored in millionths of a degree: 47.397742° becomes 47397742.
    r.Latitude = ClampRound<int32_t>((O.StartLat + north / kMetresPerDegree) * 1e6);
    r.Longitude = ClampRound<int32_t>((O.StartLon + east / metresPerDegreeEast) * 1e6);
    // Tenths of a metre above sea level.
    r.MSL_Altitude = ClampRound<int32_t>((O.GroundAltitude + aircraft.Height + noise.Around(0.3)) * 10.0);
    // Tenths of km/h: 13 m/s is 46.8 km/h, stored as 468.
    r.Speed = ClampRound<uint16_t>(aircraft.Speed * 3.6 * 10.0);  // km/h
    // Tenths of a degree; a heading of 359.97 rounds to 3600 and the modulo folds it to 0.
    r.Azimuth = static_cast<uint16_t>(ClampRound<int32_t>(aircraft.Heading * 10.0) % 3600);

    // Two records a second, so record i is i/2 seconds after the start; the modulo wraps past
    // midnight to 00:00:00.
    const int64_t second = (startSecond + i / 2) % 86400;
    r.Hour = static_cast<uint8_t>(second / 3600);
    r.Minute = static_cast<uint8_t>(second / 60 % 60);
    r.Second = static_cast<uint8_t>(second % 60);

    // Cooler aloft and slowly cooling over the flight.
    r.Temperature = TemperatureByte(O.GroundTemperature - 0.0065 * aircraft.Height - 3.0 * progress +
                                    aircraft.TemperatureDrift);
    r.RotateSpeed = flying ? ClampRound<uint16_t>(5200.0 + 160.0 * aircraft.Current + noise.Around(60.0)) : 0;
    // A 3S pack: the open-circuit voltage falls with the charge used, the terminal voltage sags
    // further under load.
    const double openVoltage = 12.6 - 1.6 * std::min(1.0, aircraft.UsedAh / kBatteryCapacityAh);
    // A sag of 0.028 V per ampere: the 17 A climb takes about 0.48 V off the open voltage.
    r.SYSBatVol = ClampRound<uint16_t>((openVoltage - 0.028 * aircraft.Current + noise.Around(0.04)) * 10.0);
    r.SYSBatVideo = ClampRound<uint16_t>((videoStart - 0.5 * progress + noise.Around(0.03)) * 10.0);
    r.SYSBatCur = ClampRound<uint16_t>(aircraft.Current * 10.0);
    r.FlyMode = FlyModeOf(phase);
    records.push_back(r);
  }
  return records;
}

TFlyLogHeader GenerateFlightHeader(const TFlightGenOptions& O) {
  CheckFlightGenOptions(O);
  TFlyLogHeader h{};
  h.iSWVer = O.SWVersion;
  h.iHWVer = O.HWVersion;
  h.Year = static_cast<int16_t>(O.Year);
  h.Month = static_cast<int16_t>(O.Month);
  h.Day = static_cast<int16_t>(O.Day);
  h.Hour = static_cast<int16_t>(O.Hour);
  h.Minute = static_cast<int16_t>(O.Minute);
  h.Second = static_cast<int16_t>(O.Second);
  h.TimeZone = static_cast<int8_t>(O.TimeZone);
  return h;
}

std::string EncodeFlightLog(const TFlightGenOptions& O, const std::vector<TFlyOSDRecord>& Records) {
  CheckFlightGenOptions(O);
  // Each block, the header block included, starts with this version byte.
  const auto tag = static_cast<char>(O.Version);
  std::string out;
  out.reserve((Records.size() / kFlyMaxRecordsPerBlock + 2) * kFlyBlockSize);

  // Version 2 writes a header block first: the tag, a zero count byte, the header bytes, then
  // zeros to the full block size.
  if (O.Version == 2) {
    unsigned char header[kFlyHeaderSize];
    FlyLogHeaderToBytes(GenerateFlightHeader(O), header);
    out += tag;
    out += '\0';
    out.append(reinterpret_cast<const char*>(header), sizeof header);
    out.append(kFlyBlockSize - kFlyBlockHeaderSize - kFlyHeaderSize, '\0');
  }

  size_t next = 0;
  int64_t block = 0;
  // A version 1 log without records still has one (empty) block: an empty file is no log.
  const bool emptyBlock = O.Version != 2 && Records.empty();
  // Normally runs while records remain; the second condition forces exactly one pass, block 1 with
  // zero records, for a version 1 log without records.
  while (next < Records.size() || (emptyBlock && block == 0)) {
    ++block;
    // The block number counts record blocks only, not the header block: with ShortBlockEvery 3,
    // blocks 3, 6, 9 and so on are short.
    const bool shortBlock = O.ShortBlockEvery > 0 && block % O.ShortBlockEvery == 0;
    const size_t want = shortBlock ? static_cast<size_t>(O.ShortBlockRecords) : kFlyMaxRecordsPerBlock;
    // The last block takes whatever is left, even fewer records than a short block.
    const size_t count = std::min(want, Records.size() - next);
    const size_t start = out.size();
    out += tag;
    // The record count of the block, checked against kFlyMaxRecordsPerBlock in the options, so it
    // fits a byte.
    out += static_cast<char>(count);
    for (size_t i = 0; i < count; ++i) {
      unsigned char bytes[kFlyRecordSize];
      FlyOSDRecordToBytes(Records[next + i], bytes);
      out.append(reinterpret_cast<const char*>(bytes), sizeof bytes);
    }
    next += count;
    const bool last = next == Records.size();
    // The filler of an empty block stays: a version 1 reader takes the first 30 bytes for the time.
    if (!(last && O.CutLastFiller && count > 0)) out.append(kFlyBlockSize - (out.size() - start), '\0');
  }
  return out;
}

std::string GenerateFlightLog(const TFlightGenOptions& Options) {
  return EncodeFlightLog(Options, GenerateFlightRecords(Options));
}
