// ventorel-export LOG OUTPUT...: writes each OUTPUT in the format its extension names.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "base/messagelog.h"
#include "export/decodedlog.h"
#include "export/kmlexport.h"
#include "export/reportsave.h"
#include "tabulon/tabulon.h"

namespace {

// Exit codes of this tool, as its usage text explains them.
constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

enum class TOutputKind { Xml, Ods, Kml, Unknown };

const char* const kUsage =
    "Usage: ventorel-export LOG.r OUTPUT...\n"
    "Converts a flight log of the AEO APACHE OSD. Each OUTPUT is written in the format its\n"
    "extension names:\n"
    "  .xml  spreadsheet report, Excel 2003 XML Spreadsheet\n"
    "  .ods  spreadsheet report, OpenDocument spreadsheet\n"
    "  .kml  flight path (start point, path with altitudes, stop point) for map viewers\n"
    "An existing file is replaced only when its new version is complete.\n"
    "Exit code: 0 when every output was written, 1 when the log could not be read or an output\n"
    "could not be written, 2 on bad usage.\n";

// The extension is what follows the last dot, unless that dot lies in a folder name. For example,
// "out.v2/report" is Unknown, while "Flight.KML" is Kml.
TOutputKind KindOf(const std::string& FileName) {
  const size_t dot = FileName.find_last_of('.');
  const size_t slash = FileName.find_last_of('/');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return TOutputKind::Unknown;
  std::string ext = FileName.substr(dot + 1);
  // Converting to unsigned char first keeps std::tolower defined for bytes above 127.
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  if (ext == "xml") return TOutputKind::Xml;
  if (ext == "ods") return TOutputKind::Ods;
  if (ext == "kml") return TOutputKind::Kml;
  return TOutputKind::Unknown;
}

// Reader warnings go to standard error, prefixed with the log's name.
class TStderrLog : public TMessageLog {
 public:
  explicit TStderrLog(std::string Prefix) : FPrefix(std::move(Prefix)) {}
  // Each warning line is printed as "LOG: warning" to standard error.
  void Add(const std::string& Line) override { std::fprintf(stderr, "%s: %s\n", FPrefix.c_str(), Line.c_str()); }

 private:
  std::string FPrefix;
};

// KML export reports its failure through log lines and a false result, while the reports throw.
// Both paths end in lines on standard error and false.
bool WriteOutput(const std::string& Output, TOutputKind Kind, TTABULON& Workbook) {
  try {
    if (Kind == TOutputKind::Kml) {
      TVectorLog log;
      if (ExportFlightPathKml(Output, Workbook, &log)) return true;
      for (const std::string& line : log.Lines) std::fprintf(stderr, "ventorel-export: %s\n", line.c_str());
      return false;
    }
    SaveFlyReport(Output, Workbook, Kind == TOutputKind::Ods ? TReportKind::Ods : TReportKind::ExcelXml);
    return true;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "ventorel-export: cannot write %s: %s\n", Output.c_str(), e.what());
    return false;
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  // --help or -h anywhere on the line wins over every other argument.
  if (std::find(args.begin(), args.end(), "--help") != args.end() ||
      std::find(args.begin(), args.end(), "-h") != args.end()) {
    std::fputs(kUsage, stdout);
    return kExitOk;
  }
  // A log and at least one output are required.
  if (args.size() < 2) {
    std::fputs(kUsage, stderr);
    return kExitUsage;
  }
  const std::string logFile = args[0];
  std::vector<std::pair<std::string, TOutputKind>> outputs;
  // Every output's format is checked before the log is read, so one bad extension writes nothing
  // at all.
  for (size_t i = 1; i < args.size(); ++i) {
    const TOutputKind kind = KindOf(args[i]);
    if (kind == TOutputKind::Unknown) {
      std::fprintf(stderr, "ventorel-export: %s: unknown output format (use .xml, .ods or .kml)\n", args[i].c_str());
      return kExitUsage;
    }
    outputs.emplace_back(args[i], kind);
  }

  try {
    TTABULON workbook(nullptr);
    TStderrLog log(logFile);
    // The log is read once into the workbook; each output is then written from that same workbook.
    ReadLogIntoReport(logFile, workbook, &log);
    int status = kExitOk;
    for (const auto& [output, kind] : outputs)
      if (!WriteOutput(output, kind, workbook)) status = kExitFailed;
    return status;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "ventorel-export: cannot read %s: %s\n", logFile.c_str(), e.what());
    return kExitFailed;
  }
}
