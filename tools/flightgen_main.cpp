// ventorel-flightgen: writes a sample .r flight log.
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "base/numtext.h"
#include "base/streams.h"
#include "base/version.h"
#include "tools/commandline.h"
#include "tools/flightgen.h"

namespace {

// "YYYY-MM-DD HH:MM:SS" into the start fields; false when Text has another shape.
bool ParseStart(std::string_view Text, TFlightGenOptions& O) {
  if (Text.size() != 19 || Text[4] != '-' || Text[7] != '-' || Text[10] != ' ' || Text[13] != ':' ||
      Text[16] != ':')
    return false;
  const auto field = [Text](size_t Offset, size_t Length, int& Value) {
    const char* first = Text.data() + Offset;
    const auto [end, error] = std::from_chars(first, first + Length, Value);
    return error == std::errc() && end == first + Length;
  };
  return field(0, 4, O.Year) && field(5, 2, O.Month) && field(8, 2, O.Day) && field(11, 2, O.Hour) &&
         field(14, 2, O.Minute) && field(17, 2, O.Second);
}

// Why Output must not be written: something (a file, a link, even a dangling one, a folder) is
// already there, and a flight log lost to a sample cannot be recorded again. nullopt when the
// name is free or Force is given.
std::optional<std::string> ExistingOutputRefusal(const std::string& Output, bool Force) {
  std::error_code error;
  if (Force || !std::filesystem::exists(std::filesystem::symlink_status(Output, error))) return std::nullopt;
  return Output + " already exists and is left unchanged; give --force to replace it";
}

// The options of the command line over Options (whose values are the defaults shown).
void DescribeOptions(CLI::App& App, TFlightGenOptions& O, std::string& Start, std::string& Output, bool& Force) {
  App.add_option("--records", O.Records, "number of records, two a second")->capture_default_str();
  App.add_option("--log-version", O.Version, "log version: 2 has a header block with the date, 1 has none")
      ->check(CLI::IsMember({1, 2}))
      ->capture_default_str();
  App.add_option("--seed", O.Seed, "seed of the noise")->capture_default_str();
  // Coordinates with all their digits (the option's own default text keeps six).
  App.add_option("--lat", O.StartLat, "start latitude in degrees")->default_str(FormatGeneral(O.StartLat));
  App.add_option("--lon", O.StartLon, "start longitude in degrees")->default_str(FormatGeneral(O.StartLon));
  App.add_option("--ground-alt", O.GroundAltitude, "ground altitude above sea level in metres")->capture_default_str();
  App.add_option("--ground-temp", O.GroundTemperature, "ground temperature in degrees Celsius")
      ->capture_default_str();
  App.add_option("--start", Start, "date and time of the start, \"YYYY-MM-DD HH:MM:SS\"")->capture_default_str();
  App.add_option("--tz", O.TimeZone, "time zone in hours east of UTC")->capture_default_str();
  App.add_option("--short-every", O.ShortBlockEvery, "every N-th block holds fewer records (0: all full)")
      ->capture_default_str();
  App.add_flag("--cut-filler", O.CutLastFiller, "end the file right after the last record");
  App.add_flag("--force", Force, "replace OUTPUT.r when it exists (once the new log is complete)");
  App.add_option("OUTPUT.r", Output, "the log to write; an existing file or link is kept unless --force is given")
      ->required();
}

}  // namespace

int main(int argc, char** argv) {
  TFlightGenOptions options;
  std::string start = "2024-06-15 10:30:00";
  std::string output;
  bool force = false;
  CLI::App app("Writes a sample flight log: take-off, climb, circuits, return and landing, two records a second.",
               "ventorel-flightgen");
  app.set_version_flag("--version", std::string("ventorel-flightgen ") + kVentorelVersion);
  DescribeOptions(app, options, start, output, force);
  const auto check = [&] {
    if (!ParseStart(start, options))
      throw CLI::ValidationError("--start", "expected \"YYYY-MM-DD HH:MM:SS\", got \"" + start + "\"");
    try {
      CheckFlightGenOptions(options);
    } catch (const std::invalid_argument& e) {
      throw CLI::ValidationError(e.what());
    }
  };
  if (const std::optional<int> exitCode = ParseCommandLine(app, argc, argv, "Run with --help for the options.", check))
    return *exitCode;
  if (const std::optional<std::string> refusal = ExistingOutputRefusal(output, force)) {
    std::fprintf(stderr, "ventorel-flightgen: %s\n", refusal->c_str());
    return kExitFailed;
  }
  try {
    const std::string bytes = GenerateFlightLog(options);
    TSafeFileStream file(output);
    file.WriteString(bytes);
    file.Commit();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "ventorel-flightgen: %s\n", e.what());
    return kExitFailed;
  }
  return kExitOk;
}
