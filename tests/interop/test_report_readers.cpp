// The flight reports of sample flights (0 to 3000 records, versions 1 and 2) as LibreOffice Calc
// and gnumeric read them: every value, the header block and the statistics must be what the log
// holds, and the statistics must reach the reader as formulas over the record rows.
#include <gtest/gtest.h>

#include <set>

#include "tests/interop/report_fixture.h"

namespace interop {
namespace {

std::vector<fs::path> SheetFiles(const std::vector<TConvertedFlight>& Flights, size_t MinRecords) {
  std::vector<fs::path> files;
  for (const TConvertedFlight& f : Flights)
    if (f.Content.Records.size() >= MinRecords)
      for (const auto& sheet : f.Sheets) files.push_back(sheet.second);
  return files;
}

fs::path CsvOf(const fs::path& OutDir, const fs::path& Sheet) {
  return OutDir / (Sheet.stem().string() + ".csv");
}

// The statistics cells: rows N + 10 to N + 12, columns 2 to 12 (zero-based), with their label.
struct TStatCell {
  int Col, Row;
  std::string Label;
};
std::vector<TStatCell> StatCells(int RecordCount) {
  std::vector<TStatCell> cells;
  const char* labels[3] = {"MIN", "MAX", "AVG"};
  for (int k = 0; k < 3; ++k)
    for (int col = 2; col <= 12; ++col) cells.push_back({col, RecordCount + 10 + k, labels[k]});
  return cells;
}

TEST(LibreOfficeCalc, ReadsEveryValueHeaderAndStatisticOfEveryReport) {
  INTEROP_REQUIRE_PROGRAM("soffice");
  TTempDir dir;
  const std::vector<TConvertedFlight> flights = ConvertMatrix(dir.Path());
  const fs::path out = dir.Path() / "csv";
  fs::create_directory(out);
  // One start of LibreOffice for every file: its start-up is what takes time.
  const TRunResult run = LibreOfficeToCsv(SheetFiles(flights, 0), out, dir.Path() / "profile", false);

  for (const TConvertedFlight& f : flights) {
    for (const auto& [producer, sheet] : f.Sheets) {
      SCOPED_TRACE(f.Name + ", " + producer);
      const fs::path csv = CsvOf(out, sheet);
      if (!fs::exists(csv)) {
        ADD_FAILURE() << "LibreOffice did not convert " << sheet << "; it said:\n" << run.Out << run.Err;
        continue;
      }
      EXPECT_TRUE(SheetMatches(ExpectedReport(f.Content, f.Log.string()), ParseCsv(ReadBytes(csv))));
    }
  }
}

TEST(LibreOfficeCalc, ReadsTheStatisticsAsFormulasOverTheRecordRows) {
  INTEROP_REQUIRE_PROGRAM("soffice");
  TTempDir dir;
  const std::vector<TConvertedFlight> flights = ConvertMatrix(dir.Path());
  const fs::path out = dir.Path() / "formulas";
  fs::create_directory(out);
  const TRunResult run = LibreOfficeToCsv(SheetFiles(flights, 4), out, dir.Path() / "profile", true);

  for (const TConvertedFlight& f : flights) {
    const int n = static_cast<int>(f.Content.Records.size());
    if (n <= 3) continue;
    for (const auto& [producer, sheet] : f.Sheets) {
      SCOPED_TRACE(f.Name + ", " + producer);
      const fs::path csv = CsvOf(out, sheet);
      if (!fs::exists(csv)) {
        ADD_FAILURE() << "LibreOffice did not convert " << sheet << "; it said:\n" << run.Out << run.Err;
        continue;
      }
      const TTable table = ParseCsv(ReadBytes(csv));
      for (const TStatCell& cell : StatCells(n)) {
        const std::string formula = static_cast<size_t>(cell.Row) < table.size() &&
                                            static_cast<size_t>(cell.Col) < table[cell.Row].size()
                                        ? table[cell.Row][cell.Col]
                                        : std::string();
        EXPECT_TRUE(IsStatisticsFormula(formula, cell.Label, cell.Col, n))
            << ColumnName(cell.Col) << cell.Row + 1 << " (" << cell.Label << ") reads '" << formula << "'";
      }
    }
  }
}

// gnumeric shows the stored results unless asked to recalculate: both must be right.
class GnumericReads : public ::testing::TestWithParam<bool> {};

TEST_P(GnumericReads, EveryValueHeaderAndStatisticOfEveryReport) {
  INTEROP_REQUIRE_PROGRAM("ssconvert");
  const bool recalc = GetParam();
  TTempDir dir;
  const std::vector<TConvertedFlight> flights = ConvertMatrix(dir.Path());
  for (const TConvertedFlight& f : flights) {
    for (const auto& [producer, sheet] : f.Sheets) {
      SCOPED_TRACE(f.Name + ", " + producer);
      const fs::path csv = dir.Path() / (sheet.stem().string() + ".csv");
      const TRunResult run = GnumericToCsv(sheet, csv, recalc);
      if (!fs::exists(csv)) {
        ADD_FAILURE() << "ssconvert did not convert " << sheet << " (exit " << run.ExitCode << "):\n" << run.Err;
        continue;
      }
      EXPECT_TRUE(SheetMatches(ExpectedReport(f.Content, f.Log.string()), ParseCsv(ReadBytes(csv))));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(StoredAndRecalculated, GnumericReads, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& Info) {
                           return std::string(Info.param ? "Recalculated" : "Stored");
                         });

// A formula gnumeric cannot parse keeps its stored value even under --recalc, so the values alone
// do not show it: the formulas gnumeric holds after reading must be the statistics formulas.
TEST(Gnumeric, ReadsTheStatisticsAsFormulasOverTheRecordRows) {
  INTEROP_REQUIRE_PROGRAM("ssconvert");
  TTempDir dir;
  const std::vector<TConvertedFlight> flights = ConvertMatrix(dir.Path());
  for (const TConvertedFlight& f : flights) {
    const int n = static_cast<int>(f.Content.Records.size());
    for (const auto& [producer, sheet] : f.Sheets) {
      SCOPED_TRACE(f.Name + ", " + producer);
      const TGnumericFormulas read = GnumericFormulas(sheet, dir.Path() / (sheet.stem().string() + ".gnumeric"));
      ASSERT_EQ(read.Run.ExitCode, 0) << read.Run.Err;
      EXPECT_TRUE(read.Problems.empty()) << read.Problems.front();
      std::set<std::pair<int, int>> expected;
      if (n > 3) {
        for (const TStatCell& cell : StatCells(n)) {
          expected.insert({cell.Col, cell.Row});
          const auto it = read.Formulas.find({cell.Col, cell.Row});
          const std::string formula = it == read.Formulas.end() ? "(no formula)" : it->second;
          EXPECT_TRUE(IsStatisticsFormula(formula, cell.Label, cell.Col, n))
              << ColumnName(cell.Col) << cell.Row + 1 << " (" << cell.Label << ") reads '" << formula << "'";
        }
      }
      for (const auto& [at, formula] : read.Formulas)
        EXPECT_TRUE(expected.count(at)) << "unexpected formula in " << ColumnName(at.first) << at.second + 1 << ": "
                                        << formula;
    }
  }
}

}  // namespace
}  // namespace interop
