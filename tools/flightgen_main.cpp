// ventorel-flightgen: writes a sample .r flight log.
#include <charconv>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>

#include "base/streams.h"
#include "tools/flightgen.h"

namespace {

constexpr const char* kUsage =
    "Usage: ventorel-flightgen [options] OUTPUT.r\n"
    "Writes a sample flight log: take-off, climb, circuits, return and landing,\n"
    "two records a second.\n"
    "\n"
    "Options:\n"
    "  --records N       number of records (default 2400, twenty minutes)\n"
    "  --version 1|2     log version (default 2, with a header block)\n"
    "  --seed S          seed of the noise (default 1)\n"
    "  --lat DEGREES     start latitude (default 47.397742)\n"
    "  --lon DEGREES     start longitude (default 8.545594)\n"
    "  --ground-alt M    ground altitude above sea level in metres (default 430)\n"
    "  --ground-temp C   ground temperature in degrees Celsius (default 2)\n"
    "  --start \"YYYY-MM-DD HH:MM:SS\"  date and time of the start (default 2024-06-15 10:30:00)\n"
    "  --tz H            time zone in hours from UTC (default 2)\n"
    "  --short-every N   every N-th block holds fewer records (default 0: all full)\n"
    "  --cut-filler      end the file right after the last record\n"
    "  --help            show this text\n";

class TUsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

template <typename T>
T ParseNumber(std::string_view Option, std::string_view Text) {
  T value{};
  const auto [end, error] = std::from_chars(Text.data(), Text.data() + Text.size(), value);
  if (error != std::errc() || end != Text.data() + Text.size() || Text.empty())
    throw TUsageError(std::string(Option) + ": not a number: " + std::string(Text));
  return value;
}

// "YYYY-MM-DD HH:MM:SS"
void ParseStart(std::string_view Text, TFlightGenOptions& O) {
  if (Text.size() != 19 || Text[4] != '-' || Text[7] != '-' || Text[10] != ' ' || Text[13] != ':' ||
      Text[16] != ':')
    throw TUsageError("--start: expected \"YYYY-MM-DD HH:MM:SS\", got \"" + std::string(Text) + "\"");
  O.Year = ParseNumber<int>("--start", Text.substr(0, 4));
  O.Month = ParseNumber<int>("--start", Text.substr(5, 2));
  O.Day = ParseNumber<int>("--start", Text.substr(8, 2));
  O.Hour = ParseNumber<int>("--start", Text.substr(11, 2));
  O.Minute = ParseNumber<int>("--start", Text.substr(14, 2));
  O.Second = ParseNumber<int>("--start", Text.substr(17, 2));
}

// Fills Options and Output from the arguments; true when --help was asked for.
bool ParseArguments(int argc, char** argv, TFlightGenOptions& O, std::string& Output) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") return true;
    if (arg == "--cut-filler") {
      O.CutLastFiller = true;
      continue;
    }
    if (arg.starts_with("--")) {
      if (i + 1 >= argc) throw TUsageError(std::string(arg) + ": missing value");
      const std::string_view value = argv[++i];
      if (arg == "--records") O.Records = ParseNumber<int32_t>(arg, value);
      else if (arg == "--version") {
        O.Version = ParseNumber<int>(arg, value);
        if (O.Version != 1 && O.Version != 2) throw TUsageError("--version: 1 or 2");
      } else if (arg == "--seed") O.Seed = ParseNumber<uint32_t>(arg, value);
      else if (arg == "--lat") O.StartLat = ParseNumber<double>(arg, value);
      else if (arg == "--lon") O.StartLon = ParseNumber<double>(arg, value);
      else if (arg == "--ground-alt") O.GroundAltitude = ParseNumber<double>(arg, value);
      else if (arg == "--ground-temp") O.GroundTemperature = ParseNumber<double>(arg, value);
      else if (arg == "--start") ParseStart(value, O);
      else if (arg == "--tz") O.TimeZone = ParseNumber<int>(arg, value);
      else if (arg == "--short-every") O.ShortBlockEvery = ParseNumber<int>(arg, value);
      else throw TUsageError("unknown option " + std::string(arg));
      continue;
    }
    if (!Output.empty()) throw TUsageError("more than one output file");
    Output = arg;
  }
  if (Output.empty()) throw TUsageError("no output file");
  try {
    CheckFlightGenOptions(O);
  } catch (const std::invalid_argument& e) {
    throw TUsageError(e.what());
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  TFlightGenOptions options;
  std::string output;
  try {
    if (ParseArguments(argc, argv, options, output)) {
      std::fputs(kUsage, stdout);
      return 0;
    }
  } catch (const TUsageError& e) {
    std::fprintf(stderr, "ventorel-flightgen: %s\n\n%s", e.what(), kUsage);
    return 2;
  }
  try {
    const std::string bytes = GenerateFlightLog(options);
    TSafeFileStream file(output);
    file.WriteString(bytes);
    file.Commit();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "ventorel-flightgen: %s\n", e.what());
    return 1;
  }
  return 0;
}
