// ventorel-export: converts flight logs to the spreadsheet report, the KML flight path and the
// other flight formats, from scripts and the command line.
//
//   ventorel-export LOG.r OUTPUT...     one log, each OUTPUT in the format its extension names
//   ventorel-export --help | --version
#include <CLI/CLI.hpp>

#include <cstdio>
#include <string>
#include <vector>

#include "base/version.h"
#include "export/flightoutputs.h"
#include "tools/singleconversion.h"

namespace {

// The forms of the command line and the formats, after the option list of --help.
std::string UsageFooter() {
  std::string text =
      "Forms:\n"
      "  ventorel-export LOG.r OUTPUT...\n"
      "      Converts one log; each OUTPUT is written in the format its extension names:\n";
  for (const TFlightFormatInfo& format : FlightFormats())
    text += std::string("        .") + format.Key + "  " + format.Description + "\n";
  text +=
      "\n"
      "An existing file is replaced only when its new version is complete; an output that is the log\n"
      "itself is refused.\n"
      "Exit code: 0 when every output was written, 1 when a log could not be read or an output could\n"
      "not be written (the other outputs are still written), 2 on bad usage.\n";
  return text;
}

struct TCommandLine {
  std::vector<std::string> Files;
};

void DescribeOptions(CLI::App& App, TCommandLine& Line) {
  App.set_version_flag("--version", std::string("ventorel-export ") + kVentorelVersion);
  App.add_option("FILES", Line.Files, "LOG.r OUTPUT...")->required();
  App.footer(UsageFooter());
}

// Reasons CLI11 cannot know: how many files each form takes.
void CheckForm(const TCommandLine& Line) {
  if (Line.Files.size() < 2) throw CLI::ValidationError("FILES", "a log and at least one output are needed: LOG.r OUTPUT...");
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app("Converts flight logs of the AEO APACHE OSD.", "ventorel-export");
  TCommandLine line;
  DescribeOptions(app, line);
  try {
    app.parse(argc, argv);
    CheckForm(line);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForVersion& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    std::fprintf(stderr, "ventorel-export: %s\nUsage: ventorel-export LOG.r OUTPUT... (--help tells more)\n", e.what());
    return kExportExitUsage;
  }
  return RunSingleConversion(line.Files);
}
