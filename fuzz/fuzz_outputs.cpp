// A flight log of any bytes, read from a file as the command lines read it, through the summary
// (JSON), the GPX track and the CSV of the records.
// Input: 1 byte n, then n bytes of the log's name (any bytes, as a Linux file name may be), then
// the log.
//
// Checks: the decoded log knows the file's size; it has a reason for holding no flight exactly when
// it has no record, and a warning exactly when it has records and its reading reported a problem;
// the summary's JSON parses (strings valid UTF-8) and counts the records; the GPX document is
// well-formed with every namespace prefix declared and has a track point per record with a
// position; the CSV is the header row and one row per record, 15 unquoted fields each, CR LF after
// every row.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "export/csvexport.h"
#include "export/flight.h"
#include "export/flightposition.h"
#include "export/flightsummary.h"
#include "export/gpxexport.h"
#include "export/logcheck.h"
#include "export/summarytext.h"
#include "fuzz/fuzzcheck.h"

namespace {

namespace fs = std::filesystem;

constexpr size_t kCsvFields = 15;

std::string Decimal(int64_t Value) { return std::to_string(Value); }

// The files of one process: the log and the two outputs, removed when the run ends.
struct TScratchFiles {
  fs::path Folder = fs::temp_directory_path() / ("ventorel-fuzz-outputs-" + std::to_string(::getpid()));
  TScratchFiles() { fs::create_directories(Folder); }
  ~TScratchFiles() {
    std::error_code ignored;
    fs::remove_all(Folder, ignored);
  }
};

const fs::path& ScratchFolder() {
  static const TScratchFiles files;
  return files.Folder;
}

std::string FileText(const fs::path& Path) {
  std::ifstream in(Path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const fs::path& Path, const std::string& Bytes) {
  std::ofstream(Path, std::ios::binary | std::ios::trunc) << Bytes;
}

size_t CountOf(const std::string& Text, const std::string& Piece) {
  size_t count = 0;
  for (size_t at = Text.find(Piece); at != std::string::npos; at = Text.find(Piece, at + Piece.size())) ++count;
  return count;
}

void CheckVerdict(const std::string& Input, const TFlight& Log, size_t LogSize) {
  if (Log.FileSize != static_cast<int64_t>(LogSize)) fuzzcheck::Fail("file size " + Decimal(Log.FileSize), Input, "");
  const bool flight = !Log.Records.empty();
  if (NoFlightReason(Log).has_value() == flight)
    fuzzcheck::Fail("a no-flight reason with " + Decimal(Log.Records.size()) + " records", Input, "");
  const bool problem = Log.ReadResult != kFlyLogOk || (Log.Version != 1 && Log.Version != 2);
  if (ReadingWarning(Log).has_value() != (flight && problem))
    fuzzcheck::Fail("a warning with result " + Decimal(Log.ReadResult) + ", version " + Decimal(Log.Version), Input, "");
}

void CheckSummary(const std::string& Input, const TFlight& Log, const std::string& Name) {
  const std::string json = SummaryJson({SummarizeFlight(Log, Name)});
  std::string why;
  if (!fuzzcheck::ParsesAsJson(json, &why)) fuzzcheck::Fail("the summary's JSON does not parse: " + why, Input, json);
  if (fuzzcheck::JsonInteger(json, "/0/records") != static_cast<int64_t>(Log.Records.size()))
    fuzzcheck::Fail("the summary's JSON does not count " + Decimal(Log.Records.size()) + " records", Input, json);
}

void CheckGpx(const std::string& Input, const TFlight& Log) {
  const fs::path gpx = ScratchFolder() / "track.gpx";
  SaveFlightGpx(gpx.string(), Log);
  const std::string document = FileText(gpx);
  std::string why;
  if (!fuzzcheck::WellFormed(document, true, &why)) fuzzcheck::Fail("the GPX is not well-formed: " + why, Input, document);
  const auto positioned = std::count_if(Log.Records.begin(), Log.Records.end(), HasPosition);
  if (CountOf(document, "<trkpt ") != static_cast<size_t>(positioned))
    fuzzcheck::Fail("the GPX does not have " + Decimal(positioned) + " track points", Input, document);
}

void CheckCsv(const std::string& Input, const TFlight& Log) {
  const fs::path csv = ScratchFolder() / "records.csv";
  SaveFlightCsv(csv.string(), Log);
  const std::string text = FileText(csv);
  const std::string problem = fuzzcheck::CsvShapeProblem(text, Log.Records.size() + 1, kCsvFields);
  if (!problem.empty()) fuzzcheck::Fail("the CSV: " + problem, Input, text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  if (Size == 0) return 0;
  const size_t nameSize = std::min<size_t>(Data[0], Size - 1);
  const std::string name(reinterpret_cast<const char*>(Data + 1), nameSize);
  const std::string logBytes(reinterpret_cast<const char*>(Data + 1 + nameSize), Size - 1 - nameSize);
  const std::string input(reinterpret_cast<const char*>(Data), Size);

  const fs::path logFile = ScratchFolder() / "flight.r";
  WriteFile(logFile, logBytes);
  TFlight log = ReadFlight(logFile.string());
  CheckVerdict(input, log, logBytes.size());
  CheckSummary(input, log, name);
  log.Name = name;  // the name the outputs show
  CheckGpx(input, log);
  CheckCsv(input, log);
  return 0;
}
