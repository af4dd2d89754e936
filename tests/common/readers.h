// Running other programs from tests, and the spreadsheet programs that read our files back
// (LibreOffice Calc headless, gnumeric's ssconvert) with the CSV they write.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

namespace fs = std::filesystem;

// ---- processes ----

struct TRunResult {
  int ExitCode = -1;  // 127 when the program could not be started; -1 when it did not exit normally
  bool TimedOut = false;
  std::string Out;
  std::string Err;
};

constexpr std::chrono::seconds kDefaultRunTimeout{300};

// Runs Argv[0] (looked up on PATH when it has no slash) with stdin from /dev/null, in WorkDir
// when given, with ExtraEnv ("NAME=value") added to the environment, and waits for it. After
// Timeout the program and everything it started are killed.
TRunResult RunProgram(const std::vector<std::string>& Argv, const fs::path& WorkDir = {},
                      const std::vector<std::string>& ExtraEnv = {},
                      std::chrono::seconds Timeout = kDefaultRunTimeout);

// The full path of a program on PATH, or an empty path.
fs::path FindOnPath(const std::string& Name);

// ---- CSV ----

using TTable = std::vector<std::vector<std::string>>;

// Rows of cells of a CSV text: comma separated, RFC 4180 quoting (quoted cells may hold commas,
// doubled quotes and line breaks), rows ended by LF, CR LF or CR. No row for a final line end.
TTable ParseCsv(const std::string& Text);

// ---- readers ----

// LibreOffice starts slowly and converts many files in one run.
constexpr std::chrono::seconds kLibreOfficeTimeout{600};

// LibreOffice Calc converting Files in one run to Format ("fods", or a filter with options such
// as "csv:Text - txt - csv (StarCalc):44,34,76,1") in OutDir, with a user profile of its own in
// ProfileDir so that no running instance or earlier settings take part. InFilter names the import
// filter; empty lets LibreOffice detect the type as a user's double click does. Each result is
// named after its file's stem.
TRunResult LibreOfficeConvert(const std::vector<fs::path>& Files, const std::string& Format, const fs::path& OutDir,
                              const fs::path& ProfileDir, const std::string& InFilter = {});

// LibreOffice Calc converting Files to CSV (UTF-8, comma, quote, English number forms, values
// unformatted) in OutDir. With Formulas the formula cells give their formula text, not their value.
TRunResult LibreOfficeToCsv(const std::vector<fs::path>& Files, const fs::path& OutDir, const fs::path& ProfileDir,
                            bool Formulas);

// gnumeric's ssconvert reading File and writing CSV: the first sheet to Csv, or with EverySheet
// one file per sheet, Csv naming them with "%n" (sheet number from 0) or "%s" (sheet name).
// With Recalc the formulas are computed again instead of showing their stored results.
TRunResult GnumericToCsv(const fs::path& File, const fs::path& Csv, bool Recalc, bool EverySheet = false);

// gnumeric's ssconvert reading File and writing its own uncompressed XML format to Xml: names,
// formulas, merged areas, styles and comments as gnumeric holds them.
TRunResult GnumericToXml(const fs::path& File, const fs::path& Xml);

}  // namespace testsupport
