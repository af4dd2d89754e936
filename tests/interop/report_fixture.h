// Shared pieces of the interop tests: sample flights converted by the built programs, the
// report each of them must show, real readers (LibreOffice, gnumeric, GDAL) run as programs, and
// comparisons of what a reader read with what the log holds.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "flightlog/flylog.h"
#include "tests/common/files.h"
#include "tests/common/readers.h"
#include "tools/flightgen.h"

namespace interop {

namespace fs = std::filesystem;

// ---- processes and files ----

using testsupport::FindOnPath;
using testsupport::ListFolder;
using testsupport::ReadBytes;
using testsupport::RunProgram;
using testsupport::TRunResult;
using testsupport::TTempDir;
using testsupport::WriteBytes;

// ---- the programs under test ----

// `ventorel LOG OUTPUT`. When the window program is not part of this build the same conversion
// runs in this process through RunCommandLineConversion (Out and Err stay empty then).
TRunResult RunVentorel(const std::string& Log, const std::string& Output, const fs::path& WorkDir = {});
bool VentorelIsAProgram();
// `ventorel-export LOG OUTPUT...`
TRunResult RunVentorelExport(const std::string& Log, const std::vector<std::string>& Outputs,
                             const fs::path& WorkDir = {});

// ---- what a log holds and the report that shows it ----

// What a log holds as far as the report is concerned: its version, its header as the report
// shows it and its records.
struct TLogContent {
  int Version = 0;
  TFlyLogHeader Header{};
  std::vector<TFlyOSDRecord> Records;
};

// The content of a generated log of these options holding Records (a prefix of the generated
// records for a cut log). A log without a header block shows the hour and minute of its first
// record (of the filler of an empty first block: 00:00).
TLogContent ContentOf(const TFlightGenOptions& Options, std::vector<TFlyOSDRecord> Records);

enum class TCellKind { Empty, Text, Number };
struct TExpectedCell {
  TCellKind Kind = TCellKind::Empty;
  std::string Text;
  double Number = 0;
};
using TExpectedSheet = std::vector<std::vector<TExpectedCell>>;
using testsupport::TTable;

// The report of Content under the given file name text, as a reader must show its values:
// header block, titles, one row per record, MIN/MAX/AVG when there are more than three records.
TExpectedSheet ExpectedReport(const TLogContent& Content, const std::string& FileName);

// Compares what a reader read (rows of cell texts) with the expected report: texts exactly,
// numbers within 1e-9 relative; everything outside the report must be empty. Names at most a
// dozen differences.
::testing::AssertionResult SheetMatches(const TExpectedSheet& Expected, const TTable& Actual);

using testsupport::ParseCsv;

// Spreadsheet column name of a zero-based column: 0 -> "A".
std::string ColumnName(int Column);
// The formula a statistics cell must hold in any reader's A1 notation: MIN/MAX/AVERAGE over
// rows 11 to N + 10 (1-based) of its own column, the column absolute or relative.
bool IsStatisticsFormula(const std::string& Formula, const std::string& Label, int Column, int RecordCount);

// ---- the matrix of sample flights ----

// One converted sample flight: the log, and the files both programs wrote from it.
struct TConvertedFlight {
  std::string Name;
  TLogContent Content;
  fs::path Log;
  std::vector<std::pair<std::string, fs::path>> Sheets;  // producer label, spreadsheet file
  fs::path Kml;                                          // empty for a log without records
};

// The options of a matrix flight: version 2 flights start near Rio de Janeiro late at night
// (times pass midnight, time zone -3), version 1 flights start below sea level with a
// northern-eastern position, so minus signs appear in coordinates, altitudes and temperatures.
TFlightGenOptions MatrixOptions(int Version, int Records);

// Generates flights of 0, 1, 3, 4, 5 and 3000 records, versions 1 and 2, under names with
// spaces and non-ASCII letters, in Dir, and converts each with `ventorel` (.xml) and
// `ventorel-export` (.xml, .ods and, with records, .kml). Conversion failures are test failures.
std::vector<TConvertedFlight> ConvertMatrix(const fs::path& Dir);

// ---- readers ----

// Skips the current test (returns true) when the program is missing.
#define INTEROP_REQUIRE_PROGRAM(name)                                                        \
  if (::interop::FindOnPath(name).empty()) GTEST_SKIP() << "reader program '" << (name)     \
                                                        << "' is not installed; not checked"

using testsupport::GnumericToCsv;
using testsupport::LibreOfficeToCsv;

// gnumeric's reading of the cells that hold formulas, as (column, row) -> formula text in A1
// notation with gnumeric's function names; shared formulas are resolved to each cell.
struct TGnumericFormulas {
  TRunResult Run;
  std::map<std::pair<int, int>, std::string> Formulas;
  std::vector<std::string> Problems;  // formulas gnumeric shares in a way this reading cannot resolve
};
TGnumericFormulas GnumericFormulas(const fs::path& File, const fs::path& WorkFile);

// A KML placemark as GDAL reads it.
struct TKmlFeature {
  std::string Name;
  std::string Description;  // surrounding white space removed
  std::string AltitudeMode;
  std::string GeometryType;  // "POINT Z", "LINESTRING Z", ...
  std::vector<std::array<double, 3>> Points;
};
struct TKmlReading {
  TRunResult Run;
  std::vector<TKmlFeature> Features;
};
// Driver "LIBKML" or "KML" (the other one is switched off for the run).
TKmlReading ReadKmlWithGdal(const fs::path& Kml, const std::string& Driver);

// Checks that a reading gives the start point, the path of every record with its altitude and
// the stop point of Content.
::testing::AssertionResult KmlShowsFlight(const TKmlReading& Reading, const TLogContent& Content);

}  // namespace interop
