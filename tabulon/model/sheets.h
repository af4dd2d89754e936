// Worksheet half of the workbook model: cells, merged areas, row and column options, sheets
// and the sheet list. Cells are addressed column first and zero-based: (column, row).
//
// Indexed reads outside the valid range give nullptr, 0 or a zero rectangle; indexed writes
// outside it are ignored. Counts are resized through their setters, which create and destroy
// the owned elements.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tabulon/core/persistent.h"
#include "tabulon/model/sheetoptions.h"
#include "tabulon/styles/colors.h"
#include "tabulon/styles/styles.h"

class TKSheet;

// The workbook (tabulon/model/workbook.h) lies above the sheets: it owns their list. A sheet names it
// through this declaration only, and reads what it needs of it through the two functions below,
// which the workbook's unit defines.
class TTABULON;
// The workbook's HorPixelSize (Horizontal) or VertPixelSize, in millimetres.
double WorkbookPixelSizeMM(const TTABULON& Workbook, bool Horizontal);
// The page settings that the workbook gives each new sheet; may be nullptr.
const TKSheetOptions* WorkbookDefaultSheetOptions(const TTABULON& Workbook);

// Millimetres per point, and the screen pixel size assumed when no workbook can be reached.
constexpr double kMMPerPoint = 0.3528;
constexpr double kDefaultPixelSizeMM = 0.265;

// Size conversions; every rounding is to the nearest integer with ties to even.
// PointsToMM(48) == 16.93, MMToPoints(20) == 56.69 (both rounded to hundredths).
double PointsToMM(double Points);
double MMToPoints(double MM);
// Whole pixels of PixelSizeMM millimetres that Points cover.
int32_t PointsToPixels(double PixelSizeMM, double Points);
// Points, rounded to hundredths, that Pixels of PixelSizeMM millimetres cover.
double PixelsToPoints(int32_t Pixels, double PixelSizeMM);

// The empty text that TKCell's rarely used texts read as when unset.
inline const std::string TKCellNoText;

// One cell. The texts that few cells carry (formula, hyperlink, comment) are kept out of line
// so that a plain value cell stays small; their accessors behave like plain fields.
class TKCell : public TPersistent {
 public:
  TKCell();
  ~TKCell() override;
  const char* ClassName() const override { return "TKCell"; }
  // Copies every field of another TKCell.
  void Assign(const TPersistent* Source) override;

  // Formula as given (the report stores R1C1 notation); empty for none.
  const std::string& Formula() const { return FExtras ? ExtraFormula() : kNoText; }
  void SetFormula(std::string Value);
  // The value as text, whatever its type.
  const std::string& Data() const { return FData; }
  void SetData(std::string Value) { FData = std::move(Value); }
  // SetData from a piece of text, copied once into the cell's own storage.
  void AssignData(std::string_view Value) { FData.assign(Value.data(), Value.size()); }
  // Hyperlink target; empty for none.
  const std::string& HRef() const { return FExtras ? ExtraHRef() : kNoText; }
  void SetHRef(std::string Value);
  // Hyperlink tooltip; meaningful only together with a non-empty HRef.
  const std::string& HRefScreenTip() const { return FExtras ? ExtraHRefScreenTip() : kNoText; }
  void SetHRefScreenTip(std::string Value);
  const std::string& Comment() const { return FExtras ? ExtraComment() : kNoText; }
  void SetComment(std::string Value);
  const std::string& CommentAuthor() const { return FExtras ? ExtraCommentAuthor() : kNoText; }
  void SetCommentAuthor(std::string Value);
  // The comment is shown permanently.
  bool AlwaysShowComment() const { return FAlwaysShowComment; }
  void SetAlwaysShowComment(bool Value) { FAlwaysShowComment = Value; }
  // The cell carries a comment: writers emit Comment, CommentAuthor and AlwaysShowComment
  // only when this is true.
  bool ShowComment() const { return FShowComment; }
  void SetShowComment(bool Value) { FShowComment = Value; }
  TKCellType CellType() const { return FCellType; }
  void SetCellType(TKCellType Value) { FCellType = Value; }
  // Index into the workbook's style list; -1 for no style of its own. Not range-checked.
  int32_t CellStyle() const { return FCellStyle; }
  void SetCellStyle(int32_t Value) { FCellStyle = Value; }

 private:
  struct TExtras;
  // What the rare texts read as while the cell has no extras; the checks stay inline, so that a
  // writer walking millions of plain cells makes no call for them.
  static constexpr const std::string& kNoText = TKCellNoText;
  const std::string& ExtraFormula() const;
  const std::string& ExtraHRef() const;
  const std::string& ExtraHRefScreenTip() const;
  const std::string& ExtraComment() const;
  const std::string& ExtraCommentAuthor() const;
  // Gives the extras, creating them on first use.
  TExtras& Extras();
  // Stores Value into the field Member of the extras; an empty Value creates no extras.
  void SetExtra(std::string TExtras::*Member, std::string&& Value);

  std::string FData;
  std::unique_ptr<TExtras> FExtras;  // nullptr while every rarely used text is empty
  int32_t FCellStyle = -1;
  TKCellType FCellType = KCString;
  bool FAlwaysShowComment = false;
  bool FShowComment = false;
};

// A rectangle of cells: columns Left..Right and rows Top..Bottom, bounds included.
struct TKCellRect {
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Right = 0;
  int32_t Bottom = 0;

  friend bool operator==(const TKCellRect&, const TKCellRect&) = default;
};

// The merged areas of a sheet, in the order added. Every area kept is normalised (Left <= Right,
// Top <= Bottom, no negative corner) and covers at least two cells; no two areas share a cell.
class TKMergeCells {
 public:
  // Result codes of AddArea.
  static constexpr uint8_t kAdded = 0;
  static constexpr uint8_t kNegativeCorner = 1;
  static constexpr uint8_t kConflict = 2;
  static constexpr uint8_t kSingleCell = 3;

  explicit TKMergeCells(TKSheet* ASheet);
  TKMergeCells(const TKMergeCells&) = delete;
  TKMergeCells& operator=(const TKMergeCells&) = delete;
  virtual ~TKMergeCells();

  // The sheet that owns the list; may be nullptr.
  TKSheet* Sheet() const { return FSheet; }
  int32_t Count() const { return static_cast<int32_t>(FAreas.size()); }
  // The area at Index; a rectangle of zeros outside 0..Count-1.
  TKCellRect Areas(int32_t Index) const;

  // Normalises Rect and appends it: kAdded (0); kNegativeCorner (1); kConflict (2) when it
  // shares a cell with an area already in the list; kSingleCell (3). On success the sheet grows
  // (ColCount, then RowCount) to contain the area. A refusal changes nothing. An area that
  // reaches index INT32_MAX throws std::length_error (no grid holds it), and running out of
  // memory while the sheet grows throws std::bad_alloc; after either the sheet and the list are
  // exactly as they were.
  uint8_t AddArea(const TKCellRect& Rect);
  uint8_t AddAreaXY(int32_t Left, int32_t Top, int32_t Right, int32_t Bottom);
  // Index of the first area whose top-left corner is (ACol, ARow); -1 if none.
  int32_t FindAreaByCorner(int32_t ACol, int32_t ARow) const;
  // Index of the first area containing (ACol, ARow); -1 if none.
  int32_t FindAreaAt(int32_t ACol, int32_t ARow) const;
  void Clear();

 private:
  TKSheet* FSheet;  // not owned
  std::vector<TKCellRect> FAreas;
};

// Options of one row or column. Size is in points.
class TKRowColOptions : public TPersistent {
 public:
  explicit TKRowColOptions(TKSheet* ASheet);
  const char* ClassName() const override { return "TKRowColOptions"; }
  // Copies Hidden, StyleIndex, Size, AutoFit and PageBreak from any TKRowColOptions (a row from
  // a column and back); Sheet keeps its value.
  void Assign(const TPersistent* Source) override;

  // The sheet that owns the object; may be nullptr.
  TKSheet* Sheet() const { return FSheet; }
  bool Hidden() const { return FHidden; }
  void SetHidden(bool Value) { FHidden = Value; }
  // Style of the whole row or column; -1 for none. Not range-checked.
  int32_t StyleIndex() const { return FStyleIndex; }
  void SetStyleIndex(int32_t Value) { FStyleIndex = Value; }
  // Height of the row or width of the column in points; a negative value is ignored.
  double Size() const { return FSize; }
  void SetSize(double Value);
  // Size in millimetres; the setter stores MMToPoints(Value) without the negative check.
  double SizeMM() const;
  void SetSizeMM(double Value);
  // Size in screen pixels of the workbook's pixel size (GetSizePix / SetSizePix).
  int32_t SizePix() const { return GetSizePix(); }
  virtual int32_t GetSizePix() const = 0;
  // Ignores a negative Value; otherwise Size := PixelsToPoints(Value, pixel size).
  virtual void SetSizePix(int32_t Value) = 0;
  // The size follows the content.
  bool AutoFit() const { return FAutoFit; }
  void SetAutoFit(bool Value) { FAutoFit = Value; }
  // A page break comes before this row or column.
  bool PageBreak() const { return FPageBreak; }
  void SetPageBreak(bool Value) { FPageBreak = Value; }

 protected:
  // The workbook's HorPixelSize (Horizontal) or VertPixelSize, or kDefaultPixelSizeMM when no
  // workbook can be reached through Sheet.
  double PixelSizeMM(bool Horizontal) const;
  int32_t SizeToPixels(double PixelSize) const;
  void SetSizeFromPixels(int32_t Pixels, double PixelSize);

 private:
  TKSheet* FSheet;  // not owned
  double FSize = 0;
  int32_t FStyleIndex = -1;
  bool FHidden = false;
  bool FAutoFit = true;
  bool FPageBreak = false;
};

// Row options: pixels use the workbook's HorPixelSize.
class TKRowOptions : public TKRowColOptions {
 public:
  using TKRowColOptions::TKRowColOptions;
  const char* ClassName() const override { return "TKRowOptions"; }
  int32_t GetSizePix() const override;
  void SetSizePix(int32_t Value) override;
};

// Column options: pixels use the workbook's VertPixelSize.
class TKColOptions : public TKRowColOptions {
 public:
  using TKRowColOptions::TKRowColOptions;
  const char* ClassName() const override { return "TKColOptions"; }
  int32_t GetSizePix() const override;
  void SetSizePix(int32_t Value) override;
};

// A worksheet with a dense grid: ColCount columns of RowCount cells, every one an object that
// keeps its address for as long as it exists (writing SetCell copies into it).
class TKSheet : public TPersistent {
 public:
  // A new sheet has no cells; its SheetOptions start as a copy of the workbook's
  // DefaultSheetOptions when there is a workbook.
  explicit TKSheet(TTABULON* AWorkbook);
  ~TKSheet() override;
  const char* ClassName() const override { return "TKSheet"; }
  // Copies size, texts, flags, default sizes, row and column options, cells, Selected, sheet
  // options and merged areas (replacing this sheet's). Workbook is not copied.
  void Assign(const TPersistent* Source) override;
  // Destroys every cell and option; ColCount and RowCount become 0. Title, flags, TabColor,
  // default sizes, sheet options and merged areas stay.
  virtual void Clear();

  // The workbook the sheet belongs to; may be nullptr.
  TTABULON* Workbook() const { return FWorkbook; }

  int32_t ColCount() const { return FColCount; }
  // Grows or shrinks the grid; kept columns keep their cells. A negative Value is ignored.
  void SetColCount(int32_t Value);
  int32_t RowCount() const { return FRowCount; }
  // Grows or shrinks every column; kept rows keep their cells. A negative Value is ignored.
  void SetRowCount(int32_t Value);

  // The cell (ACol, ARow); nullptr outside the grid. Change it in place.
  TKCell* Cell(int32_t ACol, int32_t ARow);
  const TKCell* Cell(int32_t ACol, int32_t ARow) const;
  // Copies Value into the cell with Assign; ignored outside the grid; nullptr throws.
  void SetCell(int32_t ACol, int32_t ARow, const TKCell* Value);

  // Column options; nullptr outside 0..ColCount-1. The setter assigns into the existing object,
  // is ignored outside and throws for nullptr.
  TKColOptions* Columns(int32_t Index);
  const TKColOptions* Columns(int32_t Index) const;
  void SetColumns(int32_t Index, const TKRowColOptions* Value);
  // Row options; the same rules for 0..RowCount-1.
  TKRowOptions* Rows(int32_t Index);
  const TKRowOptions* Rows(int32_t Index) const;
  void SetRows(int32_t Index, const TKRowColOptions* Value);

  // Column width in points; 0 outside. The setter stores Value unrounded; ignored outside or
  // for a negative Value.
  double ColWidths(int32_t Index) const;
  void SetColWidths(int32_t Index, double Value);
  // Row height in points; the same rules.
  double RowHeights(int32_t Index) const;
  void SetRowHeights(int32_t Index, double Value);

  // Sizes given to columns and rows created later. The setters ignore a negative Value and
  // store it rounded to hundredths (ties to even).
  double DefaultColWidth() const { return FDefaultColWidth; }
  void SetDefaultColWidth(double Value);
  double DefaultRowHeight() const { return FDefaultRowHeight; }
  void SetDefaultRowHeight(double Value);

  // The sheet's name; empty on a new sheet.
  const std::string& Title() const { return FTitle; }
  void SetTitle(std::string Value) { FTitle = std::move(Value); }
  // Tab colour; clWindow means none.
  TColor TabColor() const { return FTabColor; }
  void SetTabColor(TColor Value) { FTabColor = Value; }
  bool Protect() const { return FProtect; }
  void SetProtect(bool Value) { FProtect = Value; }
  bool RightToLeft() const { return FRightToLeft; }
  void SetRightToLeft(bool Value) { FRightToLeft = Value; }
  bool Selected() const { return FSelected; }
  void SetSelected(bool Value) { FSelected = Value; }

  // Changed in place; never nullptr.
  TKMergeCells* MergeCells() { return FMergeCells.get(); }
  const TKMergeCells* MergeCells() const { return FMergeCells.get(); }
  TKSheetOptions* SheetOptions() { return FSheetOptions.get(); }
  const TKSheetOptions* SheetOptions() const { return FSheetOptions.get(); }

 private:
  struct TGrid;

  TTABULON* FWorkbook;  // not owned
  std::unique_ptr<TGrid> FGrid;
  std::string FTitle;
  int32_t FRowCount = 0;
  int32_t FColCount = 0;
  TColor FTabColor = clWindow;
  double FDefaultRowHeight = 12.75;
  double FDefaultColWidth = 48;
  std::unique_ptr<TKMergeCells> FMergeCells;
  bool FProtect = false;
  bool FRightToLeft = false;
  std::unique_ptr<TKSheetOptions> FSheetOptions;
  bool FSelected = false;
};

// The workbook's list of sheets.
class TKSheets : public TPersistent {
 public:
  explicit TKSheets(TTABULON* AWorkbook);
  ~TKSheets() override;
  const char* ClassName() const override { return "TKSheets"; }

  TTABULON* Workbook() const { return FWorkbook; }
  int32_t Count() const { return static_cast<int32_t>(FSheets.size()); }
  // Growing creates new sheets of Workbook; shrinking destroys the sheets from Value on.
  // A negative Value is ignored.
  void SetCount(int32_t Value);
  // The sheet at Index; nullptr outside 0..Count-1.
  TKSheet* Sheet(int32_t Index);
  const TKSheet* Sheet(int32_t Index) const;

 private:
  TTABULON* FWorkbook;  // not owned
  std::vector<std::unique_ptr<TKSheet>> FSheets;
};
