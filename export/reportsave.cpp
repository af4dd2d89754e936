#include "export/reportsave.h"

#include <algorithm>
#include <vector>

#include "base/streams.h"
#include "export/reportlayout.h"
#include "tabulon/excelxml/excelxml.h"
#include "tabulon/formula/formula.h"
#include "tabulon/ods/odspackage.h"
#include "tabulon/save/savehelpers.h"
#include "tabulon/tabulon.h"

namespace {

// Relative R1C1 references (R[-5]C) become A1 references with an absolute column in the
// OpenDocument formula form ([.$C11]) with its namespace prefix (of:=), which both LibreOffice
// and gnumeric evaluate.
constexpr int32_t kOdsFormulaOptions = FormulaOptOpenDocument | FormulaOptOfPrefix | FormulaOptBrackets;

struct TSavedFormula {
  TKCell* Cell;
  std::string R1C1;
};

// Rewrites the statistics formulas (they stand in the last rows of the report) for the OpenDocument
// writer and remembers the R1C1 originals, which are put back after the save whatever happens.
class TOdsFormulaScope {
 public:
  explicit TOdsFormulaScope(TKSheet* Sheet) {
    if (!Sheet) return;
    const int32_t lowest = std::max(1, Sheet->RowCount() - kReportFormulaRowsFromEnd);
    for (int32_t row = Sheet->RowCount() - 1; row >= lowest; --row) {
      for (int32_t col = kReportFirstFormulaColumn; col <= kReportLastFormulaColumn; ++col) {
        TKCell* cell = Sheet->Cell(col, row);
        if (!cell || cell->Formula().empty()) continue;
        FSaved.push_back({cell, cell->Formula()});
        cell->SetFormula(FormulaR1C1ToA1(cell->Formula(), col, row, kOdsFormulaOptions, true));
      }
    }
  }
  ~TOdsFormulaScope() {
    for (TSavedFormula& saved : FSaved) saved.Cell->SetFormula(std::move(saved.R1C1));
  }
  TOdsFormulaScope(const TOdsFormulaScope&) = delete;
  TOdsFormulaScope& operator=(const TOdsFormulaScope&) = delete;

 private:
  std::vector<TSavedFormula> FSaved;
};

}  // namespace

void SaveFlyReport(const std::string& FileName, TTABULON& Workbook, int Kind) {
  SaveFlyReport(FileName, Workbook, Kind == 1 ? TFlightFormat::Ods : TFlightFormat::Xml);
}

void SaveFlyReport(const std::string& FileName, TTABULON& Workbook, TFlightFormat Format) {
  const TKESaveIntArray firstSheet = {0};
  const TKESaveStrArray noNames;
  if (Format == TFlightFormat::Ods) {
    TOdsFormulaScope formulas(Workbook.Sheets()->Sheet(0));
    SaveWorkbookAsOds(Workbook, FileName, firstSheet, noNames, TKTextConverter(), "UTF-8", "");
    return;
  }
  // The Excel writer reports a file it cannot create by its result only; a save that did not
  // happen must not pass for one.
  if (SaveWorkbookAsExcelXml(Workbook, FileName, firstSheet, noNames, TKTextConverter(), "UTF-8", "") == 1)
    throw EFCreateError("Can not create file " + FileName);
}
