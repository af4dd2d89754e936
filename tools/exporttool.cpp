// ventorel-export: converts flight logs to the spreadsheet report, the KML flight path and the
// other flight formats, from scripts and the command line.
//
//   ventorel-export LOG.r OUTPUT...     one log, each OUTPUT in the format its extension names
//   ventorel-export --to FORMATS [--out-dir DIR] [--jobs N] LOG...
//                                       many logs, each to the same formats, in parallel
//   ventorel-export --summary [--json | --csv] LOG...
//                                       a flight summary per log
//   ventorel-export --events [--json | --csv] LOG...
//                                       the flight's events per log
//   ventorel-export --logbook OUT.html [--out-dir DIR] [--jobs N] LOG...
//                                       a logbook page over the logs, with each log's flight page
//   ventorel-export --help | --version
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/version.h"
#include "export/flightformat.h"
#include "tools/batchconversion.h"
#include "tools/commandline.h"
#include "tools/eventscommand.h"
#include "tools/logbookcommand.h"
#include "tools/singleconversion.h"
#include "tools/summarycommand.h"

namespace {

// The forms of the command line and the formats, after the option list of --help.
std::string UsageFooter() {
  // The help starts with the single-log form, then a table of every format's extension and
  // description, then the other forms.
  std::string text =
      "Forms:\n"
      "  ventorel-export LOG.r OUTPUT...\n"
      "      Converts one log; each OUTPUT is written in the format its extension names:\n";
  // Width is the longest format key, so the descriptions start in one column; with keys "xml" and
  // "html" the width is 4, so "xml" is followed by 4-3+2=3 spaces and "html" by 2.
  size_t width = 0;
  for (const TFlightFormatInfo& format : FlightFormats()) width = std::max(width, std::strlen(format.Key));
  for (const TFlightFormatInfo& format : FlightFormats())
    text += std::string("        .") + format.Key + std::string(width - std::strlen(format.Key) + 2, ' ') +
            format.Description + "\n";
  text +=
      "  ventorel-export --to FORMATS [--out-dir DIR] [--jobs N] LOG...\n"
      "      Converts many logs to the formats of the comma list FORMATS (for example xml,gpx).\n"
      "      Each output is named after its log (its name without .r, plus the format's\n"
      "      extension), in DIR or beside the log; the last line says how many logs were\n"
      "      converted and how many failed.\n"
      "  ventorel-export --summary [--json | --csv] LOG...\n"
      "      Prints a flight summary per log (duration, distances, heights, battery, temperatures):\n"
      "      for reading, as a JSON array, or as a CSV logbook with a row per log. A failed log is\n"
      "      left out.\n"
      "  ventorel-export --events [--json | --csv] LOG...\n"
      "      Lists the events of each flight (flight mode and state changes, the position lost and\n"
      "      regained, the battery low and critical, the highest and farthest points): a list per\n"
      "      log for reading, a JSON array with an object per log, or CSV with a row per event. A\n"
      "      failed log is left out.\n"
      "  ventorel-export --logbook OUT.html [--out-dir DIR] [--jobs N] LOG...\n"
      "      Writes a logbook page: the totals (flights, flight time, path length), a row per log\n"
      "      that sorts by any column and links to the log's flight page, written beside OUT.html\n"
      "      (or in DIR) under the log's name without .r, plus .html; the logs that failed, with\n"
      "      the reason, under the table.\n"
      "\n"
      "A log from which no flight record decodes (an empty or too short file, a file of another kind,\n"
      "a folder) fails: nothing is written for it, and one line on standard error says why. A log\n"
      "that is cut short after some records, or of an unknown version, is converted after one\n"
      "warning line.\n"
      "An existing file is replaced only when its new version is complete; an output that is a log\n"
      "itself is refused.\n"
      "Exit code: 0 when every log was converted and every output written, 1 when a log failed or an\n"
      "output could not be written (the other logs and outputs are still done), 2 on bad usage.\n"
      "\n"
      "Examples: ventorel-export --to xml,kml --out-dir reports flights/*.r\n"
      "          ventorel-export flight.r flight.html    (a page to share: opens offline in any browser)\n";
  return text;
}

// Filled by CLI11 while parsing. Jobs stays 0 when --jobs is not given, since the option only
// accepts 1..1024, and it is passed on as 0.
struct TCommandLine {
  std::vector<std::string> Files;
  std::string To;
  std::string Logbook;
  std::string OutDir;
  unsigned Jobs = 0;
  bool Summary = false;
  bool Events = false;
  bool Json = false;
  bool Csv = false;
};

// Binds each option to a field of Line, so Line must outlive the parse. The excludes calls make
// CLI11 reject mixed forms, such as --to with --summary, before CheckForm runs.
void DescribeOptions(CLI::App& App, TCommandLine& Line) {
  App.set_version_flag("--version", std::string("ventorel-export ") + kVentorelVersion);
  CLI::Option* to = App.add_option("--to", Line.To, "convert every LOG to these formats (comma list)");
  CLI::Option* logbook =
      App.add_option("--logbook", Line.Logbook, "write a logbook page of every LOG, with their flight pages")
          ->excludes(to);
  App.add_option("--out-dir", Line.OutDir, "write the outputs (with --logbook: the flight pages) into DIR");
  // The check rejects 0 and values above 1024 as a usage error.
  App.add_option("--jobs", Line.Jobs, "logs converted at once (default: one per core)")->check(CLI::Range(1u, 1024u));
  CLI::Option* summary = App.add_flag("--summary", Line.Summary, "print a flight summary of every LOG");
  summary->excludes(to)->excludes(logbook);
  App.add_flag("--events", Line.Events, "list the flight events of every LOG")->excludes(to)->excludes(logbook)->excludes(summary);
  CLI::Option* json = App.add_flag("--json", Line.Json, "with --summary or --events: as a JSON array");
  App.add_flag("--csv", Line.Csv, "with --summary or --events: as CSV")->excludes(json);
  // Required, so every form has at least one file; CheckForm adds the minimum of two for the
  // single-log form.
  App.add_option("FILES", Line.Files, "LOG.r OUTPUT..., or with --to, --logbook, --summary or --events: LOG...")->required();
  App.footer(UsageFooter());
}

// Reasons CLI11 cannot know: how many files each form takes, which forms print JSON or CSV, and
// which take a folder and jobs.
void CheckForm(const CLI::App& App, const TCommandLine& Line) {
  // --logbook counts by presence, not by its value, so that an empty logbook name still takes the
  // many-log form and is rejected by the check just below.
  const bool many = !Line.To.empty() || App.count("--logbook") > 0;
  for (const char* option : {"--out-dir", "--jobs"})
    if (App.count(option) > 0 && !many) throw CLI::ValidationError(option, "needs --to or --logbook");
  if (App.count("--logbook") > 0 && Line.Logbook.empty())
    throw CLI::ValidationError("--logbook", "needs the logbook's file name");
  if ((Line.Json || Line.Csv) && !Line.Summary && !Line.Events)
    throw CLI::ValidationError(Line.Json ? "--json" : "--csv", "needs --summary or --events");
  // The single-log form needs a log and at least one output: "ventorel-export a.r" stops here with
  // this message.
  if (!many && !Line.Summary && !Line.Events && Line.Files.size() < 2)
    throw CLI::ValidationError("FILES", "a log and at least one output are needed: LOG.r OUTPUT...");
}

// The format list is parsed before any log is touched, so a bad list ends with the usage exit code
// and writes nothing.
int RunBatch(const TCommandLine& Line) {
  TBatchRequest request;
  try {
    request.Formats = ParseFormatList(Line.To);
  } catch (const EBatchUsage& e) {
    std::fprintf(stderr, "ventorel-export: %s\n", e.what());
    return kExitUsage;
  }
  request.OutDir = Line.OutDir;
  request.Jobs = Line.Jobs;
  request.Logs = Line.Files;
  return RunBatchConversion(request);
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app("Converts flight logs of the AEO APACHE OSD.", "ventorel-export");
  TCommandLine line;
  DescribeOptions(app, line);
  // A value means parsing ended the run (help, version or a usage error) and is the exit code to
  // return; CheckForm runs as the extra check and its ValidationError is handled like CLI11's own.
  if (const std::optional<int> exitCode = ParseCommandLine(app, argc, argv, "Usage: ventorel-export LOG.r OUTPUT... (--help tells more)",
                                                          [&app, &line] { CheckForm(app, line); }))
    return *exitCode;
  // The order of these tests picks the form; the excludes rules leave at most one of --to,
  // --logbook, --summary and --events set, and with none of them set the files are one log and its
  // outputs.
  if (!line.To.empty()) return RunBatch(line);
  if (app.count("--logbook") > 0) return RunLogbook({line.Logbook, line.OutDir, line.Jobs, line.Files});
  // --json and --csv exclude each other, so at most one is set; with neither, the output is plain
  // text.
  const TPrintForm form = line.Json ? TPrintForm::Json : line.Csv ? TPrintForm::Csv : TPrintForm::Text;
  if (line.Summary) return RunSummary(line.Files, form);
  if (line.Events) return RunEvents(line.Files, form);
  return RunSingleConversion(line.Files);
}
