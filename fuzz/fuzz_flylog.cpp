// A flight log of any bytes, through the reader, the report and every export.
// Input: 1 byte n, then n bytes of the log's file name (any bytes, as a Linux file name may be),
// then the log.
//
// Checks: the reader never throws, reads the stream to its end, returns as many records as its
// count says and no more than the bytes can hold; the report has count + 20 rows; the Excel 2003
// XML document (written into memory), content.xml of the OpenDocument package (with the
// statistics formulas in OpenDocument notation, as the report save does) and the KML document are
// well-formed with every namespace prefix declared.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/streams.h"
#include "export/flyreport.h"
#include "export/kmlexport.h"
#include "flightlog/flylog.h"
#include "fuzz/fuzzcheck.h"
#include "tabulon/excelxml/excelxml.h"
#include "tabulon/formula/formula.h"
#include "tabulon/ods/odscontent.h"
#include "tabulon/save/savehelpers.h"
#include "tabulon/tabulon.h"

namespace {

// The options the report save gives the R1C1 to A1 conversion for .ods files.
constexpr int32_t kOdsFormulaOptions = FormulaOptOpenDocument | FormulaOptOfPrefix | FormulaOptBrackets;

std::string Decimal(int64_t Value) { return std::to_string(Value); }

void CheckDocument(const char* Kind, const std::string& Input, const std::string& Document) {
  std::string why;
  if (!fuzzcheck::WellFormed(Document, true, &why))
    fuzzcheck::Fail(std::string(Kind) + " is not well-formed: " + why, Input, Document);
}

// The report's formulas in the rows the save examines, converted for the OpenDocument writer;
// the R1C1 texts are put back by the destructor.
class TOdsFormulas {
 public:
  explicit TOdsFormulas(TKSheet& Sheet) {
    for (int32_t row = Sheet.RowCount() - 1; row >= std::max(1, Sheet.RowCount() - 30); --row) {
      for (int32_t col = 1; col <= 14; ++col) {
        TKCell* cell = Sheet.Cell(col, row);
        if (!cell || cell->Formula().empty()) continue;
        FSaved.emplace_back(cell, cell->Formula());
        cell->SetFormula(FormulaR1C1ToA1(cell->Formula(), col, row, kOdsFormulaOptions, true));
      }
    }
  }
  ~TOdsFormulas() {
    for (auto& [cell, formula] : FSaved) cell->SetFormula(formula);
  }
  TOdsFormulas(const TOdsFormulas&) = delete;
  TOdsFormulas& operator=(const TOdsFormulas&) = delete;

 private:
  std::vector<std::pair<TKCell*, std::string>> FSaved;
};

// The KML export writes a file: one per process, removed when the run ends.
struct TKmlFile {
  std::filesystem::path Path =
      std::filesystem::temp_directory_path() / ("ventorel-fuzz-" + std::to_string(::getpid()) + ".kml");
  ~TKmlFile() {
    std::error_code ignored;
    std::filesystem::remove(Path, ignored);
  }
};

const std::filesystem::path& KmlPath() {
  static const TKmlFile file;
  return file.Path;
}

std::string FileText(const std::filesystem::path& Path) {
  std::ifstream in(Path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  if (Size == 0) return 0;
  const size_t nameSize = std::min<size_t>(Data[0], Size - 1);
  const std::string fileName(reinterpret_cast<const char*>(Data + 1), nameSize);
  const std::string logBytes(reinterpret_cast<const char*>(Data + 1 + nameSize), Size - 1 - nameSize);
  const std::string input(reinterpret_cast<const char*>(Data), Size);

  TMemoryStream log;
  log.LoadFromString(logBytes);
  TFlyOSDArray records;
  int32_t count = -1;
  TFlyLogHeader header{};
  int32_t version = -1;
  TVectorLog messages;
  const uint8_t result = DecodeFlyLog(log, records, count, header, version, &messages);
  if (result > kFlyLogWrongLength) fuzzcheck::Fail("reader result " + Decimal(result), input, "");
  if (count < 0 || records.size() != static_cast<size_t>(count))
    fuzzcheck::Fail("record count " + Decimal(count) + " but " + Decimal(records.size()) + " records", input, "");
  if (static_cast<size_t>(count) * kFlyRecordSize > logBytes.size())
    fuzzcheck::Fail("more records than the bytes hold: " + Decimal(count), input, "");
  if (log.Position() != log.Size())
    fuzzcheck::Fail("the stream was not read to its end: " + Decimal(log.Position()), input, "");
  // A log shorter than its first block header has no version.
  if (version != (logBytes.size() < 2 ? 0 : static_cast<uint8_t>(logBytes[0])))
    fuzzcheck::Fail("version " + Decimal(version), input, "");

  TTABULON workbook(nullptr);
  BuildFlyReport(records, count, header, version, workbook, fileName);
  TKSheet* sheet = workbook.Sheets()->Sheet(0);
  if (!sheet || sheet->RowCount() != count + 20) fuzzcheck::Fail("report rows", input, "");

  TMemoryStream excel;
  if (WriteExcelXml(workbook, excel, {0}, {}, TKTextConverter(), "UTF-8", "") != kExcelXmlWritten)
    fuzzcheck::Fail("WriteExcelXml did not write", input, "");
  CheckDocument("the Excel 2003 XML document", input, excel.DataString());

  {
    TOdsFormulas formulas(*sheet);
    TKESaveIntArray pageIndexes;
    TKESaveStrArray pageNames;
    int32_t pageCount = 0;
    if (!PrepareSheetSelection(workbook, {0}, {}, pageIndexes, pageNames, pageCount))
      fuzzcheck::Fail("no sheet selected", input, "");
    TMemoryStream content;
    if (WriteOdsContent(workbook, &content, pageIndexes, pageNames, TKTextConverter(), "UTF-8", "") != 0)
      fuzzcheck::Fail("WriteOdsContent did not write", input, "");
    CheckDocument("content.xml", input, content.DataString());
  }

  const bool kmlWritten = ExportFlightPathKml(KmlPath().string(), workbook, &messages);
  if (kmlWritten != (count > 0)) fuzzcheck::Fail("KML export result with " + Decimal(count) + " records", input, "");
  if (kmlWritten) CheckDocument("the KML document", input, FileText(KmlPath()));
  return 0;
}
