/*
 * Implements the worksheet model: point, millimetre and pixel conversions, cells with out-of-line
 * rare texts, merged-area lists, row and column options, sheets and the sheet list. A sheet's grid
 * is a vector of columns, each with its options and a segmented array of cells, beside a segmented
 * array of row options. SetColCount and SetRowCount keep every column RowCount cells long, even
 * when an allocation throws. A merged-area list grows its sheet to fit each new area, and row and
 * column options reach the workbook through their sheet for the pixel size.
 */
#include "tabulon/model/sheets.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <memory>
#include <stdexcept>
#include <utility>

#include "tabulon/model/gridstorage.h"

// ---------------------------------------------------------------------------------------------
// Size conversions

namespace {

// Rounds to the nearest integer, ties to even (the default floating-point rounding mode).
double RoundEven(double Value) { return std::nearbyint(Value); }

// Example: 12.756 * 100 = 1275.6 rounds to 1276, giving 12.76.
double RoundHundredths(double Value) { return RoundEven(Value * 100) / 100; }

// A rounded value as a 32-bit integer: NaN gives 0, values beyond the range saturate.
int32_t SaturateToInt32(double Value) {
  // Casting NaN, or a value outside the int32_t range, to int32_t is undefined behaviour, so those
  // cases are settled before the cast.
  if (std::isnan(Value)) return 0;
  if (Value >= static_cast<double>(INT32_MAX)) return INT32_MAX;
  if (Value <= static_cast<double>(INT32_MIN)) return INT32_MIN;
  return static_cast<int32_t>(Value);
}

}  // namespace

double PointsToMM(double Points) { return RoundEven(kMMPerPoint * Points * 100) / 100; }

double MMToPoints(double MM) { return RoundEven(MM / kMMPerPoint * 100) / 100; }

int32_t PointsToPixels(double PixelSizeMM, double Points) {
  // Example with the default pixel size: 48 points * 0.3528 = 16.9344 mm, / 0.265 = 63.90, which
  // rounds to 64 pixels.
  return SaturateToInt32(RoundEven(kMMPerPoint * Points / PixelSizeMM));
}

double PixelsToPoints(int32_t Pixels, double PixelSizeMM) {
  // Example: 64 pixels * 0.265 = 16.96 mm, / 0.3528 = 48.07 points after rounding to hundredths,
  // so a round trip from 48 points comes back as 48.07.
  return RoundEven(100 * (Pixels * PixelSizeMM / kMMPerPoint)) / 100;
}

using tabulon_detail::TSegmentedArray;

// ---------------------------------------------------------------------------------------------
// TKCell

struct TKCell::TExtras {
  std::string Formula;
  std::string HRef;
  std::string HRefScreenTip;
  std::string Comment;
  std::string CommentAuthor;
};

TKCell::TKCell() = default;
TKCell::~TKCell() = default;

void TKCell::Assign(const TPersistent* Source) {
  const auto* source = dynamic_cast<const TKCell*>(Source);
  if (!source) return TPersistent::Assign(Source);
  if (source == this) return;
  FData = source->FData;
  // A source without extras frees this cell's extras, so the copy reads the same empty texts;
  // otherwise its texts are copied, creating the extras if needed.
  if (source->FExtras)
    Extras() = *source->FExtras;
  else
    FExtras.reset();
  FAlwaysShowComment = source->FAlwaysShowComment;
  FShowComment = source->FShowComment;
  FCellType = source->FCellType;
  FCellStyle = source->FCellStyle;
}

// Every write of a rare text goes through here, so FExtras exists from the first non-empty text on
// and is freed only by Assign from a cell without extras, or with the cell.
TKCell::TExtras& TKCell::Extras() {
  if (!FExtras) FExtras = std::make_unique<TExtras>();
  return *FExtras;
}

void TKCell::SetExtra(std::string TExtras::*Member, std::string&& Value) {
  // Writing an empty text into a cell without extras changes nothing it reads, so nothing is
  // allocated; once extras exist, an empty text is stored like any other.
  if (!FExtras && Value.empty()) return;
  Extras().*Member = std::move(Value);
}

// These readers dereference FExtras unchecked; the inline accessors call them only after checking
// that it is set.
const std::string& TKCell::ExtraFormula() const { return FExtras->Formula; }
void TKCell::SetFormula(std::string Value) { SetExtra(&TExtras::Formula, std::move(Value)); }
const std::string& TKCell::ExtraHRef() const { return FExtras->HRef; }
void TKCell::SetHRef(std::string Value) { SetExtra(&TExtras::HRef, std::move(Value)); }
const std::string& TKCell::ExtraHRefScreenTip() const { return FExtras->HRefScreenTip; }
void TKCell::SetHRefScreenTip(std::string Value) {
  SetExtra(&TExtras::HRefScreenTip, std::move(Value));
}
const std::string& TKCell::ExtraComment() const { return FExtras->Comment; }
void TKCell::SetComment(std::string Value) { SetExtra(&TExtras::Comment, std::move(Value)); }
const std::string& TKCell::ExtraCommentAuthor() const { return FExtras->CommentAuthor; }
void TKCell::SetCommentAuthor(std::string Value) {
  SetExtra(&TExtras::CommentAuthor, std::move(Value));
}

// ---------------------------------------------------------------------------------------------
// TKMergeCells

namespace {

// Two areas conflict when they share at least one cell.
bool Overlap(const TKCellRect& A, const TKCellRect& B) {
  // Example: {0,0,2,2} and {2,2,3,3} share cell (2,2) and conflict; {0,0,2,2} and {3,0,4,1} do
  // not, since B.Left 3 > A.Right 2.
  return A.Left <= B.Right && B.Left <= A.Right && A.Top <= B.Bottom && B.Top <= A.Bottom;
}

// The count a sheet needs to reach index Last; the grid cannot go beyond INT32_MAX entries.
int32_t CountToReach(int32_t Last) {
  // Last + 1 would overflow int32_t here, so this index is refused before any count is computed.
  if (Last == INT32_MAX) throw std::length_error("Merged area lies beyond the largest sheet");
  return Last + 1;
}

}  // namespace

TKMergeCells::TKMergeCells(TKSheet* ASheet) : FSheet(ASheet) {}
TKMergeCells::~TKMergeCells() = default;

TKCellRect TKMergeCells::Areas(int32_t Index) const {
  if (Index < 0 || Index >= Count()) return {};
  return FAreas[static_cast<size_t>(Index)];
}

uint8_t TKMergeCells::AddArea(const TKCellRect& Rect) {
  TKCellRect area = Rect;
  // Example: {5,3,2,1} becomes {2,1,5,3}; after the swaps Left and Top are the smaller bounds, so
  // checking them alone finds any negative index.
  if (area.Left > area.Right) std::swap(area.Left, area.Right);
  if (area.Top > area.Bottom) std::swap(area.Top, area.Bottom);
  if (area.Left < 0 || area.Top < 0) return kNegativeCorner;
  // Refused before the overlap scan, so a single cell inside an existing area gives kSingleCell,
  // not kConflict.
  if (area.Left == area.Right && area.Top == area.Bottom) return kSingleCell;
  for (const TKCellRect& existing : FAreas)
    if (Overlap(existing, area)) return kConflict;
  // Everything that can fail comes before the sheet changes, or undoes that change: a failed
  // call leaves the sheet and the list exactly as they were.
  FAreas.reserve(FAreas.size() + 1);
  if (FSheet) {
    const int32_t oldColCount = FSheet->ColCount();
    // Both targets are computed before any change, so a length_error from CountToReach leaves the
    // sheet untouched; std::max means the sheet never shrinks.
    const int32_t colCount = std::max(oldColCount, CountToReach(area.Right));
    const int32_t rowCount = std::max(FSheet->RowCount(), CountToReach(area.Bottom));
    if (colCount > oldColCount) FSheet->SetColCount(colCount);
    try {
      if (rowCount > FSheet->RowCount()) FSheet->SetRowCount(rowCount);
    } catch (...) {
      // SetColCount undoes its own partial growth when it throws, so only a failure while adding
      // rows needs this rollback of the columns added above.
      FSheet->SetColCount(oldColCount);
      throw;
    }
  }
  // Cannot allocate thanks to the reserve made before the sheet grew, so nothing can throw once
  // the sheet has changed.
  FAreas.push_back(area);
  return kAdded;
}

uint8_t TKMergeCells::AddAreaXY(int32_t Left, int32_t Top, int32_t Right, int32_t Bottom) {
  return AddArea(TKCellRect{Left, Top, Right, Bottom});
}

// Linear scan in insertion order; corners are unique because kept areas never overlap, so at most
// one index matches.
int32_t TKMergeCells::FindAreaByCorner(int32_t ACol, int32_t ARow) const {
  for (size_t i = 0; i < FAreas.size(); ++i)
    if (FAreas[i].Left == ACol && FAreas[i].Top == ARow) return static_cast<int32_t>(i);
  return -1;
}

int32_t TKMergeCells::FindAreaAt(int32_t ACol, int32_t ARow) const {
  for (size_t i = 0; i < FAreas.size(); ++i) {
    const TKCellRect& area = FAreas[i];
    // Bounds are inclusive on all four sides; since kept areas share no cell, the first match is
    // the only one.
    if (area.Left <= ACol && ACol <= area.Right && area.Top <= ARow && ARow <= area.Bottom)
      return static_cast<int32_t>(i);
  }
  return -1;
}

void TKMergeCells::Clear() { FAreas.clear(); }

// ---------------------------------------------------------------------------------------------
// Row and column options

TKRowColOptions::TKRowColOptions(TKSheet* ASheet) : FSheet(ASheet) {}

void TKRowColOptions::Assign(const TPersistent* Source) {
  const auto* source = dynamic_cast<const TKRowColOptions*>(Source);
  if (!source) return TPersistent::Assign(Source);
  FHidden = source->FHidden;
  FStyleIndex = source->FStyleIndex;
  FSize = source->FSize;
  FAutoFit = source->FAutoFit;
  FPageBreak = source->FPageBreak;
}

void TKRowColOptions::SetSize(double Value) {
  if (Value < 0) return;
  FSize = Value;
}

double TKRowColOptions::SizeMM() const { return PointsToMM(FSize); }

void TKRowColOptions::SetSizeMM(double Value) { FSize = MMToPoints(Value); }

double TKRowColOptions::PixelSizeMM(bool Horizontal) const {
  const TTABULON* workbook = FSheet ? FSheet->Workbook() : nullptr;
  return workbook ? WorkbookPixelSizeMM(*workbook, Horizontal) : kDefaultPixelSizeMM;
}

int32_t TKRowColOptions::SizeToPixels(double PixelSize) const {
  return PointsToPixels(PixelSize, FSize);
}

void TKRowColOptions::SetSizeFromPixels(int32_t Pixels, double PixelSize) {
  if (Pixels < 0) return;
  FSize = PixelsToPoints(Pixels, PixelSize);
}

// Rows convert with the horizontal pixel size, columns with the vertical one.
int32_t TKRowOptions::GetSizePix() const { return SizeToPixels(PixelSizeMM(true)); }
void TKRowOptions::SetSizePix(int32_t Value) { SetSizeFromPixels(Value, PixelSizeMM(true)); }
int32_t TKColOptions::GetSizePix() const { return SizeToPixels(PixelSizeMM(false)); }
void TKColOptions::SetSizePix(int32_t Value) { SetSizeFromPixels(Value, PixelSizeMM(false)); }

// ---------------------------------------------------------------------------------------------
// TKSheet

namespace {

// One column: its options and its cells.
struct TColumn {
  // The width is the sheet's default at the moment of creation; later changes to DefaultColWidth
  // do not reach existing columns.
  TColumn(TKSheet* Sheet, double Width) : Options(Sheet) { Options.SetSize(Width); }

  TKColOptions Options;
  TSegmentedArray<TKCell> Cells;
};

void GrowCells(TSegmentedArray<TKCell>& Cells, size_t NewSize) {
  Cells.Grow(NewSize, [](void* Place) { return std::construct_at(static_cast<TKCell*>(Place)); });
}

}  // namespace

struct TKSheet::TGrid {
  // Each column is held by unique_ptr, so the vector can reallocate while a column, its options
  // and its cells stay at one address.
  std::vector<std::unique_ptr<TColumn>> Columns;
  TSegmentedArray<TKRowOptions> Rows;
};

TKSheet::TKSheet(TTABULON* AWorkbook)
    : FWorkbook(AWorkbook),
      FGrid(std::make_unique<TGrid>()),
      FMergeCells(std::make_unique<TKMergeCells>(this)),
      FSheetOptions(std::make_unique<TKSheetOptions>()) {
  if (const TKSheetOptions* defaults = FWorkbook ? WorkbookDefaultSheetOptions(*FWorkbook) : nullptr)
    FSheetOptions->Assign(defaults);
}

TKSheet::~TKSheet() {
  FMergeCells.reset();
  FSheetOptions.reset();
  Clear();
}

void TKSheet::Clear() {
  FGrid->Columns.clear();
  FGrid->Rows.Shrink(0);
  FColCount = 0;
  FRowCount = 0;
}

void TKSheet::SetColCount(int32_t Value) {
  if (Value < 0) return;
  auto& columns = FGrid->Columns;
  const auto count = static_cast<size_t>(Value);
  if (count < columns.size()) {
    // Shrinking destroys the columns from Value on, with their options and cells; earlier columns
    // are untouched.
    columns.resize(count);
  } else {
    const size_t old = columns.size();
    try {
      columns.reserve(count);
      while (columns.size() < count) {
        columns.push_back(std::make_unique<TColumn>(this, FDefaultColWidth));
        // A new column gets exactly FRowCount cells, so every column stays as long as the row
        // list.
        GrowCells(columns.back()->Cells, static_cast<size_t>(FRowCount));
      }
    } catch (...) {
      // Keep the grid rectangular: drop the columns of this call.
      columns.resize(old);
      throw;
    }
  }
  FColCount = Value;
}

void TKSheet::SetRowCount(int32_t Value) {
  if (Value < 0) return;
  const auto count = static_cast<size_t>(Value);
  const auto old = static_cast<size_t>(FRowCount);
  if (count < old) {
    // Every column's cells and the row options are cut to the same length, destroying rows from
    // Value on.
    for (auto& column : FGrid->Columns) column->Cells.Shrink(count);
    FGrid->Rows.Shrink(count);
  } else {
    try {
      for (auto& column : FGrid->Columns) GrowCells(column->Cells, count);
      const double height = FDefaultRowHeight;
      // Row options are created after the cells, each linked to this sheet and given the default
      // height current at this call.
      FGrid->Rows.Grow(count, [this, height](void* Place) {
        TKRowOptions* row = std::construct_at(static_cast<TKRowOptions*>(Place), this);
        row->SetSize(height);
        return row;
      });
    } catch (...) {
      // Keep the grid rectangular: drop the rows of this call.
      for (auto& column : FGrid->Columns) column->Cells.Shrink(old);
      FGrid->Rows.Shrink(old);
      throw;
    }
  }
  FRowCount = Value;
}

TKCell* TKSheet::Cell(int32_t ACol, int32_t ARow) {
  if (ACol < 0 || ACol >= FColCount || ARow < 0 || ARow >= FRowCount) return nullptr;
  return &FGrid->Columns[static_cast<size_t>(ACol)]->Cells[static_cast<size_t>(ARow)];
}

const TKCell* TKSheet::Cell(int32_t ACol, int32_t ARow) const {
  return const_cast<TKSheet*>(this)->Cell(ACol, ARow);
}

void TKSheet::SetCell(int32_t ACol, int32_t ARow, const TKCell* Value) {
  if (TKCell* cell = Cell(ACol, ARow)) cell->Assign(Value);
}

TKColOptions* TKSheet::Columns(int32_t Index) {
  if (Index < 0 || Index >= FColCount) return nullptr;
  return &FGrid->Columns[static_cast<size_t>(Index)]->Options;
}

const TKColOptions* TKSheet::Columns(int32_t Index) const {
  return const_cast<TKSheet*>(this)->Columns(Index);
}

void TKSheet::SetColumns(int32_t Index, const TKRowColOptions* Value) {
  if (TKColOptions* column = Columns(Index)) column->Assign(Value);
}

TKRowOptions* TKSheet::Rows(int32_t Index) {
  if (Index < 0 || Index >= FRowCount) return nullptr;
  return &FGrid->Rows[static_cast<size_t>(Index)];
}

const TKRowOptions* TKSheet::Rows(int32_t Index) const {
  return const_cast<TKSheet*>(this)->Rows(Index);
}

void TKSheet::SetRows(int32_t Index, const TKRowColOptions* Value) {
  if (TKRowOptions* row = Rows(Index)) row->Assign(Value);
}

double TKSheet::ColWidths(int32_t Index) const {
  const TKColOptions* column = Columns(Index);
  return column ? column->Size() : 0;
}

void TKSheet::SetColWidths(int32_t Index, double Value) {
  if (TKColOptions* column = Columns(Index)) column->SetSize(Value);
}

double TKSheet::RowHeights(int32_t Index) const {
  const TKRowOptions* row = Rows(Index);
  return row ? row->Size() : 0;
}

void TKSheet::SetRowHeights(int32_t Index, double Value) {
  if (TKRowOptions* row = Rows(Index)) row->SetSize(Value);
}

void TKSheet::SetDefaultColWidth(double Value) {
  if (Value < 0) return;
  FDefaultColWidth = RoundHundredths(Value);
}

void TKSheet::SetDefaultRowHeight(double Value) {
  if (Value < 0) return;
  FDefaultRowHeight = RoundHundredths(Value);
}

void TKSheet::Assign(const TPersistent* Source) {
  const auto* source = dynamic_cast<const TKSheet*>(Source);
  if (!source) return TPersistent::Assign(Source);
  if (source == this) return;
  // Rows are resized before columns, so the columns added next are created with the final row
  // count at once.
  SetRowCount(source->FRowCount);
  SetColCount(source->FColCount);
  FTabColor = source->FTabColor;
  FTitle = source->FTitle;
  FProtect = source->FProtect;
  FRightToLeft = source->FRightToLeft;
  // Default sizes are set after the resize, so the rows and columns just created carry this
  // sheet's old defaults until SetRows and SetColumns below copy the source's sizes.
  SetDefaultRowHeight(source->FDefaultRowHeight);
  SetDefaultColWidth(source->FDefaultColWidth);
  for (int32_t r = 0; r < FRowCount; ++r) SetRows(r, source->Rows(r));
  for (int32_t c = 0; c < FColCount; ++c) {
    SetColumns(c, source->Columns(c));
    const auto& from = source->FGrid->Columns[static_cast<size_t>(c)]->Cells;
    auto& to = FGrid->Columns[static_cast<size_t>(c)]->Cells;
    // to.Size() equals this sheet's RowCount, which now matches the source's, so from[r] exists
    // for every r.
    for (size_t r = 0; r < to.Size(); ++r) to[r].Assign(&from[r]);
  }
  FSelected = source->FSelected;
  FSheetOptions->Assign(source->FSheetOptions.get());
  // The areas are replaced, not merged; each one is re-added through AddArea, which checks and
  // normalises it again.
  FMergeCells->Clear();
  for (int32_t i = 0; i < source->FMergeCells->Count(); ++i)
    FMergeCells->AddArea(source->FMergeCells->Areas(i));
}

// ---------------------------------------------------------------------------------------------
// TKSheets

TKSheets::TKSheets(TTABULON* AWorkbook) : FWorkbook(AWorkbook) {}

TKSheets::~TKSheets() {
  for (auto& sheet : FSheets) sheet.reset();
}

void TKSheets::SetCount(int32_t Value) {
  if (Value < 0) return;
  const auto count = static_cast<size_t>(Value);
  if (count < FSheets.size()) {
    FSheets.resize(count);
    return;
  }
  // Each new sheet is built with this list's workbook, so it starts from the workbook's default
  // sheet options.
  FSheets.reserve(count);
  while (FSheets.size() < count) FSheets.push_back(std::make_unique<TKSheet>(FWorkbook));
}

TKSheet* TKSheets::Sheet(int32_t Index) {
  if (Index < 0 || Index >= Count()) return nullptr;
  return FSheets[static_cast<size_t>(Index)].get();
}

const TKSheet* TKSheets::Sheet(int32_t Index) const {
  return const_cast<TKSheets*>(this)->Sheet(Index);
}
