/*
 * Exercises the tabulon spreadsheet model with GoogleTest: point, millimetre and pixel
 * conversions, cell fields, the sheet grid, row and column options, merged areas, sheet copying
 * and workbook defaults. Most tests build a sheet with a null workbook, so size conversions fall
 * back to a 0.265 mm pixel; the workbook tests place sheets in a TTABULON through its sheet list
 * instead. Table-driven tests keep their inputs in local structs and tag each expectation with the
 * case, so a failure points at its row. Shared helpers fill every cell or sheet-option field and
 * compare two objects field by field, and the copy tests are built on them.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "tabulon/tabulon.h"
#include "tests/common/environment.h"

namespace {

// Prefix followed by the decimal N (spelled out to keep g++ 12's -Wrestrict false alarm away).
std::string Numbered(std::string Prefix, int N) {
  Prefix += std::to_string(N);
  return Prefix;
}

// ---------------------------------------------------------------------------------------------
// Size conversions and default sizes

struct ConversionCase {
  // Name labels the failing case, and Got is computed while the array is built, so every
  // conversion has run before any expectation is checked.
  const char* Name;
  double Got;
  double Expected;
};

// Results round to hundredths: 48 pt × 25.4 / 72 = 16.933 mm gives 16.93, and 17 px × 0.265 mm =
// 4.505 mm = 12.770 pt gives 12.77. PointsToPixels takes the pixel size first and rounds to the
// nearest whole pixel: 48 pt = 16.933 mm / 0.265 = 63.9 gives 64, and 12.75 pt = 4.498 mm / 0.3 =
// 14.99 gives 15. PixelsToPoints takes the pixel count first.
TEST(SizeConversions, RoundToHundredthsOrWholePixels) {
  const ConversionCase cases[] = {
      {"PointsToMM(48)", PointsToMM(48), 16.93},
      {"PointsToMM(0)", PointsToMM(0), 0},
      {"MMToPoints(20)", MMToPoints(20), 56.69},
      {"MMToPoints(-20)", MMToPoints(-20), -56.69},
      {"PixelsToPoints(17, 0.265)", PixelsToPoints(17, 0.265), 12.77},
      {"PixelsToPoints(64, 0.265)", PixelsToPoints(64, 0.265), 48.07},
      {"PointsToPixels(0.265, 48)", static_cast<double>(PointsToPixels(0.265, 48)), 64},
      {"PointsToPixels(0.265, 12.75)", static_cast<double>(PointsToPixels(0.265, 12.75)), 17},
      {"PointsToPixels(0.3, 12.75)", static_cast<double>(PointsToPixels(0.3, 12.75)), 15},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(c.Got, c.Expected) << c.Name;
}

// Results beyond the int32 range clamp to its two ends, and NaN maps to 0.
TEST(SizeConversions, PixelsSaturateInsteadOfOverflowing) {
  EXPECT_EQ(PointsToPixels(0.265, 1e300), INT32_MAX);
  EXPECT_EQ(PointsToPixels(0.265, -1e300), INT32_MIN);
  EXPECT_EQ(PointsToPixels(0.265, std::nan("")), 0);
}

// Written is passed to both default-size setters, and Stored is what both getters must read back.
struct DefaultSizeCase {
  double Written;
  double Stored;
};

// 20.125 sits exactly between 20.12 and 20.13 and keeps the even 20.12, while 20.375 goes up to
// the even 20.38; 12.756 is no tie and rounds normally. Zero is accepted, so only strictly
// negative values are dropped.
TEST(SheetDefaultSizes, SettersRoundToHundredthsTiesToEvenAndIgnoreNegatives) {
  // Binary-exact halves, so the tie really is a tie.
  const DefaultSizeCase cases[] = {
      {20.125, 20.12}, {20.375, 20.38}, {0.625, 0.62}, {12.756, 12.76}, {0, 0}, {100, 100},
  };
  // Each case uses a fresh sheet, so a value stored by an earlier case cannot hide an ignored
  // write.
  for (const auto& c : cases) {
    TKSheet sheet(nullptr);
    sheet.SetDefaultColWidth(c.Written);
    sheet.SetDefaultRowHeight(c.Written);
    EXPECT_DOUBLE_EQ(sheet.DefaultColWidth(), c.Stored) << c.Written;
    EXPECT_DOUBLE_EQ(sheet.DefaultRowHeight(), c.Stored) << c.Written;
    // Both negatives, even the tiny -0.001, must leave the value that was just stored.
    sheet.SetDefaultColWidth(-1);
    sheet.SetDefaultRowHeight(-0.001);
    EXPECT_DOUBLE_EQ(sheet.DefaultColWidth(), c.Stored) << "negative must be ignored";
    EXPECT_DOUBLE_EQ(sheet.DefaultRowHeight(), c.Stored) << "negative must be ignored";
  }
}

// Defaults are read only when a row or column is created. Column 0 and row 0 exist before the
// change and keep 48 and 12.75, while column 1 and row 1 take 30 and 20.
TEST(SheetDefaultSizes, ApplyOnlyToRowsAndColumnsCreatedLater) {
  TKSheet sheet(nullptr);
  sheet.SetColCount(1);
  sheet.SetRowCount(1);
  sheet.SetDefaultColWidth(30);
  sheet.SetDefaultRowHeight(20);
  sheet.SetColCount(2);
  sheet.SetRowCount(2);
  EXPECT_DOUBLE_EQ(sheet.ColWidths(0), 48);
  EXPECT_DOUBLE_EQ(sheet.ColWidths(1), 30);
  EXPECT_DOUBLE_EQ(sheet.RowHeights(0), 12.75);
  EXPECT_DOUBLE_EQ(sheet.RowHeights(1), 20);
}

// ---------------------------------------------------------------------------------------------
// Cells

void FillCell(TKCell& Cell, const std::string& Tag) {
  // Every text field gets a value built from Tag with its own prefix, and the flags, type and
  // style move away from their defaults, so a copy that skips any field shows up in
  // ExpectSameCell.
  Cell.SetFormula("=R1C1+" + Tag);
  Cell.SetData("data " + Tag);
  Cell.SetHRef("http://example.org/" + Tag);
  Cell.SetHRefScreenTip("tip " + Tag);
  Cell.SetComment("comment " + Tag);
  Cell.SetCommentAuthor("author " + Tag);
  Cell.SetAlwaysShowComment(true);
  Cell.SetShowComment(true);
  Cell.SetCellType(KCNumber);
  Cell.SetCellStyle(7);
}

// Compares the same ten fields that FillCell sets; the copy tests rely on the two helpers covering
// the same fields.
void ExpectSameCell(const TKCell& A, const TKCell& B) {
  EXPECT_EQ(A.Formula(), B.Formula());
  EXPECT_EQ(A.Data(), B.Data());
  EXPECT_EQ(A.HRef(), B.HRef());
  EXPECT_EQ(A.HRefScreenTip(), B.HRefScreenTip());
  EXPECT_EQ(A.Comment(), B.Comment());
  EXPECT_EQ(A.CommentAuthor(), B.CommentAuthor());
  EXPECT_EQ(A.AlwaysShowComment(), B.AlwaysShowComment());
  EXPECT_EQ(A.ShowComment(), B.ShowComment());
  EXPECT_EQ(A.CellType(), B.CellType());
  EXPECT_EQ(A.CellStyle(), B.CellStyle());
}

// Checks against a newly built cell and also pins the defaults outright (string type, style -1,
// empty data and formula), so a change to the constructor's defaults fails here instead of passing
// unnoticed.
void ExpectDefaultCell(const TKCell& Cell) {
  TKCell fresh;
  ExpectSameCell(Cell, fresh);
  EXPECT_EQ(Cell.CellType(), KCString);
  EXPECT_EQ(Cell.CellStyle(), -1);
  EXPECT_EQ(Cell.Data(), "");
  EXPECT_EQ(Cell.Formula(), "");
  EXPECT_FALSE(Cell.ShowComment());
}

TEST(Cell, EachTextIsItsOwnField) {
  TKCell cell;
  ExpectDefaultCell(cell);
  // Each text carries its own prefix, so a getter that returns the wrong field fails its own
  // expectation.
  FillCell(cell, "x");
  EXPECT_EQ(cell.Formula(), "=R1C1+x");
  EXPECT_EQ(cell.Data(), "data x");
  EXPECT_EQ(cell.HRef(), "http://example.org/x");
  EXPECT_EQ(cell.HRefScreenTip(), "tip x");
  EXPECT_EQ(cell.Comment(), "comment x");
  EXPECT_EQ(cell.CommentAuthor(), "author x");
  cell.SetFormula("");
  EXPECT_EQ(cell.Formula(), "");
  EXPECT_EQ(cell.Comment(), "comment x") << "clearing one text must leave the others";
}

// Assign takes a pointer to the source and overwrites every field, empty values included, so texts
// the source lacks are cleared on the target.
TEST(Cell, AssignCopiesEveryFieldAndDropsTextsTheSourceLacks) {
  TKCell source;
  FillCell(source, "s");
  TKCell target;
  target.Assign(&source);
  ExpectSameCell(target, source);

  // The other way: a plain source must clear the formula, link and comment of a rich target.
  TKCell plain;
  // plain has only Data set; once it is assigned, the rich target's formula and comment author
  // must be empty again.
  plain.SetData("1.5");
  target.Assign(&plain);
  ExpectSameCell(target, plain);
  EXPECT_EQ(target.Formula(), "");
  EXPECT_EQ(target.CommentAuthor(), "");

  // The copy is deep: changing the source afterwards does not reach the target.
  target.Assign(&source);
  source.SetComment("changed");
  EXPECT_EQ(target.Comment(), "comment s");
}

// ---------------------------------------------------------------------------------------------
// Assign errors

TEST(AssignErrors, NilAndForeignSourcesThrowNamingBothClasses) {
  // Each object is used through TPersistent, so one table drives Assign through the base pointer.
  // A nil or unrelated source raises EConvertError, and the message names the source class (or
  // "nil") and then the target class.
  TKCell cell;
  TKSheet sheet(nullptr);
  TKColOptions column(nullptr);
  TKSheetOptions options;
  TTABULDocumentProperties properties;
  TKSheets sheets(nullptr);
  TTABULON workbook(nullptr);

  struct Case {
    TPersistent* Target;
    const TPersistent* Source;
    const char* Message;
  };
  // TKSheets and TTABULON refuse even an object of their own class here.
  const Case cases[] = {
      {&cell, nullptr, "Cannot assign a nil to a TKCell."},
      {&cell, &sheet, "Cannot assign a TKSheet to a TKCell."},
      {&sheet, &cell, "Cannot assign a TKCell to a TKSheet."},
      {&column, &cell, "Cannot assign a TKCell to a TKColOptions."},
      {&options, &properties, "Cannot assign a TTABULDocumentProperties to a TKSheetOptions."},
      {&properties, nullptr, "Cannot assign a nil to a TTABULDocumentProperties."},
      {&sheets, &sheets, "Cannot assign a TKSheets to a TKSheets."},
      {&workbook, &workbook, "Cannot assign a TTABULON to a TTABULON."},
  };
  for (const auto& c : cases) {
    try {
      c.Target->Assign(c.Source);
      // Reached only when Assign returns without throwing; any other exception type escapes the
      // try block and fails the test.
      ADD_FAILURE() << "no error for: " << c.Message;
    } catch (const EConvertError& e) {
      EXPECT_STREQ(e.what(), c.Message);
    }
  }
}

// Inside the grid the setters copy into the existing cell, column or row, so a nil source reaches
// Assign and throws. Indices outside the grid, such as column 2 of a two-column sheet or column
// -1, are rejected first and the call returns without ever trying Assign.
TEST(AssignErrors, WritingNilIntoTheGridThrowsInsideAndIsIgnoredOutside) {
  TKSheet sheet(nullptr);
  sheet.SetColCount(2);
  sheet.SetRowCount(2);
  EXPECT_THROW(sheet.SetCell(1, 1, nullptr), EConvertError);
  EXPECT_THROW(sheet.SetColumns(1, nullptr), EConvertError);
  EXPECT_THROW(sheet.SetRows(0, nullptr), EConvertError);
  EXPECT_NO_THROW(sheet.SetCell(2, 0, nullptr));
  EXPECT_NO_THROW(sheet.SetColumns(-1, nullptr));
  EXPECT_NO_THROW(sheet.SetRows(2, nullptr));
}

// ---------------------------------------------------------------------------------------------
// Grid

TEST(SheetGrid, NewSheetHasNoCellsAndTheDocumentedDefaults) {
  // A sheet without a workbook starts with no grid, but its merge list and sheet options already
  // exist, and the merge list points back at the sheet, so callers can use both before any growth.
  TKSheet sheet(nullptr);
  EXPECT_EQ(sheet.ColCount(), 0);
  EXPECT_EQ(sheet.RowCount(), 0);
  EXPECT_EQ(sheet.Cell(0, 0), nullptr);
  EXPECT_EQ(sheet.Workbook(), nullptr);
  EXPECT_EQ(sheet.Title(), "");
  EXPECT_EQ(sheet.TabColor(), clWindow);
  EXPECT_DOUBLE_EQ(sheet.DefaultRowHeight(), 12.75);
  EXPECT_DOUBLE_EQ(sheet.DefaultColWidth(), 48);
  EXPECT_FALSE(sheet.Protect());
  EXPECT_FALSE(sheet.RightToLeft());
  EXPECT_FALSE(sheet.Selected());
  ASSERT_NE(sheet.MergeCells(), nullptr);
  EXPECT_EQ(sheet.MergeCells()->Sheet(), &sheet);
  EXPECT_EQ(sheet.MergeCells()->Count(), 0);
  ASSERT_NE(sheet.SheetOptions(), nullptr);
  EXPECT_EQ(sheet.SheetOptions()->PaperSize(), 9);
}

TEST(SheetGrid, GrowingCreatesDefaultCellsRowsAndColumns) {
  TKSheet sheet(nullptr);
  sheet.SetColCount(3);
  sheet.SetRowCount(2);
  // seen collects every cell pointer already visited, so the inner check can prove that no two
  // grid positions share one object.
  std::vector<const TKCell*> seen;
  for (int c = 0; c < 3; ++c) {
    ASSERT_NE(sheet.Columns(c), nullptr);
    EXPECT_EQ(sheet.Columns(c)->Sheet(), &sheet);
    EXPECT_DOUBLE_EQ(sheet.Columns(c)->Size(), 48);
    EXPECT_EQ(sheet.Columns(c)->SizePix(), 64);
    EXPECT_EQ(sheet.Columns(c)->StyleIndex(), -1);
    EXPECT_TRUE(sheet.Columns(c)->AutoFit());
    for (int r = 0; r < 2; ++r) {
      const TKCell* cell = sheet.Cell(c, r);
      ASSERT_NE(cell, nullptr);
      ExpectDefaultCell(*cell);
      for (const TKCell* other : seen) EXPECT_NE(cell, other) << "every cell is its own object";
      seen.push_back(cell);
    }
  }
  for (int r = 0; r < 2; ++r) {
    ASSERT_NE(sheet.Rows(r), nullptr);
    EXPECT_EQ(sheet.Rows(r)->Sheet(), &sheet);
    EXPECT_DOUBLE_EQ(sheet.Rows(r)->Size(), 12.75);
    EXPECT_EQ(sheet.Rows(r)->SizePix(), 17);
  }
}

// Shrinking to two columns destroys columns 2 to 4 together with their cells and widths. Growing
// back creates fresh default columns at 48, while columns 0 and 1 keep their data, their widths
// and even their cell objects.
TEST(SheetGrid, ColumnResizeKeepsRemainingColumnsAndRecreatesTheOthers) {
  TKSheet sheet(nullptr);
  sheet.SetColCount(5);
  sheet.SetRowCount(3);
  for (int c = 0; c < 5; ++c) {
    // Each column gets distinct data and a width of 10 + c, so column 1 carries "c1" and 11, and
    // any lost or shifted column shows up.
    sheet.Cell(c, 2)->SetData(Numbered("c", c));
    sheet.SetColWidths(c, 10 + c);
  }
  const TKCell* kept = sheet.Cell(1, 2);
  sheet.SetColCount(2);
  EXPECT_EQ(sheet.ColCount(), 2);
  EXPECT_EQ(sheet.Cell(2, 0), nullptr);
  sheet.SetColCount(5);
  EXPECT_EQ(sheet.Cell(1, 2), kept);
  EXPECT_EQ(sheet.Cell(0, 2)->Data(), "c0");
  EXPECT_EQ(sheet.Cell(1, 2)->Data(), "c1");
  EXPECT_DOUBLE_EQ(sheet.ColWidths(1), 11);
  for (int c = 2; c < 5; ++c) {
    EXPECT_DOUBLE_EQ(sheet.ColWidths(c), 48) << c;
    for (int r = 0; r < 3; ++r) ExpectDefaultCell(*sheet.Cell(c, r));
  }
  // A negative count is ignored and all five columns stay.
  sheet.SetColCount(-1);
  EXPECT_EQ(sheet.ColCount(), 5);
}

TEST(SheetGrid, RowResizeKeepsCellIdentityAcrossLargeGrowth) {
  // Far enough to cross every kind of internal storage boundary.
  const int rows[] = {0, 15, 16, 17, 4095, 4096, 8191, 8192, 50000, 99999};
  TKSheet sheet(nullptr);
  sheet.SetColCount(2);
  sheet.SetRowCount(100000);
  std::vector<TKCell*> cells;
  for (int r : rows) {
    TKCell* cell = sheet.Cell(1, r);
    cell->SetData(std::to_string(r));
    cell->SetFormula(Numbered("=", r));
    // The heights r % 97 differ between neighbours: row 4095 gets 21, row 4096 gets 22, and row 0
    // gets 0, which is accepted as a height.
    sheet.SetRowHeights(r, r % 97);
    cells.push_back(cell);
  }
  // The chosen rows sit on both sides of powers of two. Growing to 250000 rows must keep their
  // cell objects and heights and fill the new tail with default cells and heights.
  sheet.SetRowCount(250000);
  for (size_t i = 0; i < cells.size(); ++i) {
    EXPECT_EQ(sheet.Cell(1, rows[i]), cells[i]) << rows[i];
    EXPECT_EQ(sheet.Cell(1, rows[i])->Data(), std::to_string(rows[i]));
    EXPECT_DOUBLE_EQ(sheet.RowHeights(rows[i]), rows[i] % 97);
  }
  ExpectDefaultCell(*sheet.Cell(1, 249999));
  EXPECT_DOUBLE_EQ(sheet.RowHeights(249999), 12.75);

  // Shrinking destroys the rows beyond; growing again brings fresh ones.
  sheet.SetRowCount(4096);
  // Row 4096 is the first index dropped, and cells[4] is the cell of row 4095, the last row kept.
  EXPECT_EQ(sheet.Cell(1, 4096), nullptr);
  EXPECT_EQ(sheet.Cell(1, 4095), cells[4]);
  EXPECT_EQ(sheet.Cell(1, 4095)->Data(), "4095");
  // Rows 4096 to 59999 come back as new default objects, even where the old rows held data.
  sheet.SetRowCount(60000);
  ExpectDefaultCell(*sheet.Cell(1, 8192));
  ExpectDefaultCell(*sheet.Cell(1, 50000));
  EXPECT_DOUBLE_EQ(sheet.RowHeights(50000), 12.75);
  EXPECT_EQ(sheet.Cell(0, 59999)->Data(), "");
  // A negative row count is ignored.
  sheet.SetRowCount(-3);
  EXPECT_EQ(sheet.RowCount(), 60000);
}

// Rows can exist without columns, and cell lookups return nothing until SetColCount adds one cell
// for each of the four existing rows; row index 4 stays out of range.
TEST(SheetGrid, ColumnsAddedLaterGetOneCellPerExistingRow) {
  TKSheet sheet(nullptr);
  sheet.SetRowCount(4);
  EXPECT_EQ(sheet.Cell(0, 0), nullptr) << "no columns yet";
  ASSERT_NE(sheet.Rows(3), nullptr);
  sheet.SetColCount(2);
  ASSERT_NE(sheet.Cell(1, 3), nullptr);
  EXPECT_EQ(sheet.Cell(1, 4), nullptr);
}

// Reads outside the grid return nullptr or 0, and writes there return quietly; the closing loops
// show that no cell, width or hidden flag inside the grid changed. The pair INT_MIN, INT_MAX
// covers both ends of the index range.
TEST(SheetGrid, ReadsOutsideGiveNothingAndWritesOutsideAreIgnored) {
  TKSheet sheet(nullptr);
  sheet.SetColCount(3);
  sheet.SetRowCount(2);
  TKCell source;
  source.SetData("written");
  // The same hidden row options serve as the source for both row and column writes, so a misrouted
  // write would show up as a hidden column or row.
  TKRowOptions hidden(nullptr);
  hidden.SetHidden(true);

  const int outside[][2] = {{-1, 0}, {3, 0}, {0, -1}, {0, 2}, {INT_MIN, INT_MAX}};
  for (const auto& at : outside) {
    const int c = at[0], r = at[1];
    EXPECT_EQ(sheet.Cell(c, r), nullptr) << c << "," << r;
    sheet.SetCell(c, r, &source);
  }
  const int badColumns[] = {-1, 3, INT_MAX};
  for (int c : badColumns) {
    EXPECT_EQ(sheet.Columns(c), nullptr);
    EXPECT_EQ(sheet.ColWidths(c), 0);
    sheet.SetColWidths(c, 99);
    sheet.SetColumns(c, &hidden);
  }
  const int badRows[] = {-1, 2, INT_MIN};
  for (int r : badRows) {
    EXPECT_EQ(sheet.Rows(r), nullptr);
    EXPECT_EQ(sheet.RowHeights(r), 0);
    sheet.SetRowHeights(r, 99);
    sheet.SetRows(r, &hidden);
  }
  for (int c = 0; c < 3; ++c) {
    EXPECT_DOUBLE_EQ(sheet.ColWidths(c), 48);
    EXPECT_FALSE(sheet.Columns(c)->Hidden());
    for (int r = 0; r < 2; ++r) EXPECT_EQ(sheet.Cell(c, r)->Data(), "") << c << "," << r;
  }
  for (int r = 0; r < 2; ++r) EXPECT_FALSE(sheet.Rows(r)->Hidden());
}

TEST(SheetGrid, WritesInsideCopyIntoTheExistingObjects) {
  TKSheet sheet(nullptr);
  sheet.SetColCount(2);
  sheet.SetRowCount(2);
  TKCell* cell = sheet.Cell(1, 0);
  TKCell source;
  FillCell(source, "w");
  // SetCell copies into the cell already in the grid: the pointer taken earlier stays valid and
  // now holds the source's fields.
  sheet.SetCell(1, 0, &source);
  EXPECT_EQ(sheet.Cell(1, 0), cell);
  ExpectSameCell(*cell, source);

  TKRowOptions row(nullptr);
  row.SetHidden(true);
  row.SetSize(30);
  TKColOptions* column = sheet.Columns(0);
  sheet.SetColumns(0, &row);  // a row may be assigned to a column
  EXPECT_EQ(sheet.Columns(0), column);
  EXPECT_TRUE(column->Hidden());
  EXPECT_DOUBLE_EQ(column->Size(), 30);
  EXPECT_EQ(column->Sheet(), &sheet) << "Sheet is not copied";

  // Unlike SetDefaultColWidth, which rounds to hundredths, a per-column width keeps 20.125
  // exactly. A negative value is still ignored, while zero is stored.
  sheet.SetColWidths(1, 20.125);
  EXPECT_DOUBLE_EQ(sheet.ColWidths(1), 20.125) << "widths are stored unrounded";
  sheet.SetColWidths(1, -4);
  EXPECT_DOUBLE_EQ(sheet.ColWidths(1), 20.125);
  sheet.SetRowHeights(1, 0);
  EXPECT_DOUBLE_EQ(sheet.RowHeights(1), 0);
}

// Clear drops only columns, rows and cells. The title, selection, default width, sheet options and
// merge areas all survive, so an area can outlive the cells it covers. Growing afterwards builds
// default cells again.
TEST(SheetGrid, ClearEmptiesTheGridAndKeepsEverythingElse) {
  TKSheet sheet(nullptr);
  sheet.SetColCount(4);
  sheet.SetRowCount(4);
  sheet.SetTitle("Kept");
  sheet.SetSelected(true);
  sheet.SetDefaultColWidth(30);
  sheet.SheetOptions()->SetPaperSize(8);
  // AddAreaXY returns 0 on success. The ASSERT stops the test if the area is refused, because the
  // count check after Clear depends on it.
  ASSERT_EQ(sheet.MergeCells()->AddAreaXY(0, 0, 1, 1), 0);
  sheet.Clear();
  EXPECT_EQ(sheet.ColCount(), 0);
  EXPECT_EQ(sheet.RowCount(), 0);
  EXPECT_EQ(sheet.Cell(0, 0), nullptr);
  EXPECT_EQ(sheet.Rows(0), nullptr);
  EXPECT_EQ(sheet.Title(), "Kept");
  EXPECT_TRUE(sheet.Selected());
  EXPECT_DOUBLE_EQ(sheet.DefaultColWidth(), 30);
  EXPECT_EQ(sheet.SheetOptions()->PaperSize(), 8);
  EXPECT_EQ(sheet.MergeCells()->Count(), 1);
  sheet.SetColCount(1);
  sheet.SetRowCount(1);
  ExpectDefaultCell(*sheet.Cell(0, 0));
}

// ---------------------------------------------------------------------------------------------
// Row and column options

TEST(RowColOptions, SizeSettersAndAssign) {
  // A column with no sheet converts with 0.265 mm per pixel. SetSize and SetSizePix ignore
  // negative values, while SetSizeMM stores -20 mm as -56.69 pt. SetSizePix(17) gives 17 × 0.265 =
  // 4.505 mm, which is 12.77 pt.
  TKColOptions column(nullptr);
  column.SetSize(48);
  EXPECT_DOUBLE_EQ(column.SizeMM(), 16.93);
  column.SetSize(-1);
  EXPECT_DOUBLE_EQ(column.Size(), 48);
  column.SetSizeMM(20);
  EXPECT_DOUBLE_EQ(column.Size(), 56.69);
  column.SetSizeMM(-20);
  EXPECT_DOUBLE_EQ(column.Size(), -56.69) << "SizeMM skips the negative check";
  column.SetSize(48);
  column.SetSizePix(-3);
  EXPECT_DOUBLE_EQ(column.Size(), 48);
  column.SetSizePix(17);
  EXPECT_DOUBLE_EQ(column.Size(), 12.77);

  TKSheet sheet(nullptr);
  // The row belongs to a sheet, yet after Assign the column still reports no sheet, so Assign
  // copies the option fields but not the owning sheet.
  TKRowOptions row(&sheet);
  row.SetHidden(true);
  row.SetStyleIndex(3);
  row.SetSize(33.3);
  row.SetAutoFit(false);
  row.SetPageBreak(true);
  column.Assign(&row);
  EXPECT_TRUE(column.Hidden());
  EXPECT_EQ(column.StyleIndex(), 3);
  EXPECT_DOUBLE_EQ(column.Size(), 33.3);
  EXPECT_FALSE(column.AutoFit());
  EXPECT_TRUE(column.PageBreak());
  EXPECT_EQ(column.Sheet(), nullptr);
}

// ---------------------------------------------------------------------------------------------
// Merged areas

struct AreaCase {
  // Each Existing area is added first and must be accepted. Code is the result expected from
  // adding Added, and Stored is the normalised rectangle that the last area must read back as.
  const char* Name;
  std::vector<TKCellRect> Existing;
  TKCellRect Added;
  uint8_t Code;
  TKCellRect Stored;  // checked when Code is 0
};

// Codes seen here: 0 accepted, 1 a negative coordinate after the corners are swapped, 2 overlap
// with an existing area (even a single shared cell), 3 an area of one cell. A negative single cell
// returns 1, so the negative check runs before the single-cell check. Areas that only touch by an
// edge or a corner are accepted, and {3, 5, 1, 2} is stored as {1, 2, 3, 5}.
TEST(MergeCells, AddAreaCodes) {
  const AreaCase cases[] = {
      {"corners swapped", {}, {3, 5, 1, 2}, 0, {1, 2, 3, 5}},
      {"single cell", {}, {2, 2, 2, 2}, 3, {}},
      {"negative after swapping", {}, {2, 0, -1, 0}, 1, {}},
      {"negative top", {}, {0, -2, 0, 0}, 1, {}},
      {"negative single cell", {}, {-1, -1, -1, -1}, 1, {}},
      {"one row", {}, {0, 0, 2, 0}, 0, {0, 0, 2, 0}},
      {"shares one cell", {{0, 0, 2, 0}}, {2, 0, 4, 1}, 2, {}},
      {"row below", {{0, 0, 2, 0}}, {0, 1, 1, 1}, 0, {0, 1, 1, 1}},
      {"crosses like a plus", {{3, 0, 4, 10}}, {0, 5, 10, 5}, 2, {}},
      {"crosses like a plus, other order", {{0, 5, 10, 5}}, {3, 0, 4, 10}, 2, {}},
      {"inside another", {{0, 0, 9, 9}}, {3, 3, 4, 4}, 2, {}},
      {"around another", {{3, 3, 4, 4}}, {0, 0, 9, 9}, 2, {}},
      {"same area", {{1, 1, 2, 2}}, {2, 2, 1, 1}, 2, {}},
      {"touches right edge", {{0, 0, 1, 1}}, {2, 0, 3, 1}, 0, {2, 0, 3, 1}},
      {"touches bottom edge", {{0, 0, 1, 1}}, {0, 2, 1, 3}, 0, {0, 2, 1, 3}},
      {"touches a corner", {{0, 0, 1, 1}}, {2, 2, 3, 3}, 0, {2, 2, 3, 3}},
      {"conflicts with the second", {{0, 0, 1, 0}, {5, 5, 6, 6}}, {6, 4, 8, 5}, 2, {}},
  };
  for (const auto& c : cases) {
    TKSheet sheet(nullptr);
    TKMergeCells& list = *sheet.MergeCells();
    for (const auto& area : c.Existing) ASSERT_EQ(list.AddArea(area), 0) << c.Name;
    // The counts are taken after the existing areas are added, because accepted areas may already
    // have grown the sheet.
    const int32_t cols = sheet.ColCount(), rows = sheet.RowCount();
    EXPECT_EQ(list.AddArea(c.Added), c.Code) << c.Name;
    if (c.Code == 0) {
      ASSERT_EQ(list.Count(), static_cast<int32_t>(c.Existing.size()) + 1) << c.Name;
      // Areas(Count() - 1) is the area added last.
      EXPECT_EQ(list.Areas(list.Count() - 1), c.Stored) << c.Name;
    } else {
      EXPECT_EQ(list.Count(), static_cast<int32_t>(c.Existing.size())) << c.Name;
      EXPECT_EQ(sheet.ColCount(), cols) << c.Name << ": a refusal must not grow the sheet";
      EXPECT_EQ(sheet.RowCount(), rows) << c.Name << ": a refusal must not grow the sheet";
    }
  }
}

// This list has no sheet, so an accepted area has nothing to grow. The codes match those from
// AddArea, and the refused areas leave the count at one.
TEST(MergeCells, AddAreaXYTakesLeftTopRightBottom) {
  TKMergeCells list(nullptr);
  EXPECT_EQ(list.AddAreaXY(3, 5, 1, 2), 0);
  EXPECT_EQ(list.Areas(0), (TKCellRect{1, 2, 3, 5}));
  EXPECT_EQ(list.AddAreaXY(2, 2, 2, 2), 3);
  EXPECT_EQ(list.AddAreaXY(2, 0, -1, 0), 1);
  EXPECT_EQ(list.Count(), 1);
}

// An accepted area grows the sheet to reach its far corner: right column 5 needs six columns, and
// bottom row 7 needs eight rows. New columns and rows take the defaults, and existing cells stay
// where they are.
TEST(MergeCells, AddingGrowsTheSheetWithDefaultCells) {
  TKSheet sheet(nullptr);
  sheet.SetColCount(2);
  sheet.SetRowCount(3);
  sheet.Cell(1, 2)->SetData("kept");
  EXPECT_EQ(sheet.MergeCells()->AddAreaXY(1, 0, 5, 0), 0);
  EXPECT_EQ(sheet.ColCount(), 6);
  EXPECT_EQ(sheet.RowCount(), 3);
  EXPECT_EQ(sheet.Cell(1, 2)->Data(), "kept");
  ExpectDefaultCell(*sheet.Cell(5, 2));
  EXPECT_DOUBLE_EQ(sheet.ColWidths(5), 48);

  // Written bottom row first, the area normalises to rows 4 to 7, so the row count goes from 3 to
  // 8 while the columns stay at 6.
  EXPECT_EQ(sheet.MergeCells()->AddAreaXY(0, 7, 0, 4), 0);
  EXPECT_EQ(sheet.ColCount(), 6);
  EXPECT_EQ(sheet.RowCount(), 8);
  ASSERT_NE(sheet.Cell(5, 7), nullptr);
  EXPECT_DOUBLE_EQ(sheet.RowHeights(7), 12.75);

  // Shrinking the sheet does not touch the areas.
  sheet.SetColCount(1);
  EXPECT_EQ(sheet.MergeCells()->Count(), 2);
  EXPECT_EQ(sheet.MergeCells()->Areas(0), (TKCellRect{1, 0, 5, 0}));
}

// Areas gives an empty TKCellRect for any index outside 0 to Count() - 1. FindAreaByCorner matches
// only an area's top-left cell, while FindAreaAt matches any cell inside it; both return the
// area's index or -1. For example, (2,2) lies inside area 0 but is not its corner, and (3,1) falls
// between the two areas.
TEST(MergeCells, LookupsAndClear) {
  TKMergeCells list(nullptr);
  ASSERT_EQ(list.AddAreaXY(1, 1, 2, 2), 0);
  ASSERT_EQ(list.AddAreaXY(4, 0, 4, 3), 0);
  EXPECT_EQ(list.Areas(5), TKCellRect{});
  EXPECT_EQ(list.Areas(-1), TKCellRect{});
  EXPECT_EQ(list.Areas(2), TKCellRect{});

  struct Lookup {
    int Col, Row, ByCorner, At;
  };
  const Lookup lookups[] = {
      {1, 1, 0, 0}, {2, 2, -1, 0}, {2, 1, -1, 0}, {4, 0, 1, 1}, {4, 3, -1, 1},
      {3, 1, -1, -1}, {0, 0, -1, -1}, {5, 0, -1, -1}, {4, 4, -1, -1}, {-1, -1, -1, -1},
  };
  for (const auto& l : lookups) {
    EXPECT_EQ(list.FindAreaByCorner(l.Col, l.Row), l.ByCorner) << l.Col << "," << l.Row;
    EXPECT_EQ(list.FindAreaAt(l.Col, l.Row), l.At) << l.Col << "," << l.Row;
  }
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.FindAreaAt(1, 1), -1);
  EXPECT_EQ(list.AddAreaXY(1, 1, 2, 2), 0) << "a cleared list accepts the area again";
}

// A right column of INT32_MAX would need INT32_MAX + 1 columns, which int32 cannot hold. AddAreaXY
// therefore throws std::length_error, and both the list and the sheet stay empty.
TEST(MergeCells, AreaAtTheLastIndexIsRefusedWithAnErrorNotAnOverflow) {
  TKSheet sheet(nullptr);
  EXPECT_THROW(sheet.MergeCells()->AddAreaXY(0, 0, INT32_MAX, 0), std::length_error);
  EXPECT_EQ(sheet.MergeCells()->Count(), 0);
  EXPECT_EQ(sheet.ColCount(), 0);
}

// An area that the grid cannot reach throws, and the sheet stays as it was: not grown in one
// direction before the other fails.
TEST(MergeCells, AnAreaBeyondTheLargestSheetLeavesTheSheetAsItWas) {
  const TKCellRect beyond[] = {
      {1, 1, 5, INT32_MAX},          // the columns could grow, the rows cannot
      {5, INT32_MAX, 1, 1},          // the same before normalising
      {2, 3, INT32_MAX, 7},          // neither
      {INT32_MAX, INT32_MAX, 0, 1},  // neither, both at the last index
  };
  // Each case starts from a fresh two-by-three sheet holding one area and one data cell, so the
  // state that must remain after the throw is known exactly.
  for (const TKCellRect& area : beyond) {
    TKSheet sheet(nullptr);
    sheet.SetColCount(2);
    sheet.SetRowCount(3);
    sheet.Cell(1, 2)->SetData("kept");
    ASSERT_EQ(sheet.MergeCells()->AddAreaXY(0, 0, 1, 0), 0);
    // Both dimensions must be checked before either one grows. In the first case the columns alone
    // could reach 6, yet the sheet must stay at two columns.
    EXPECT_THROW(sheet.MergeCells()->AddArea(area), std::length_error) << area.Right << "," << area.Bottom;
    EXPECT_EQ(sheet.ColCount(), 2);
    EXPECT_EQ(sheet.RowCount(), 3);
    ASSERT_EQ(sheet.MergeCells()->Count(), 1);
    EXPECT_EQ(sheet.MergeCells()->Areas(0), (TKCellRect{0, 0, 1, 0}));
    EXPECT_EQ(sheet.Cell(1, 2)->Data(), "kept");
    EXPECT_EQ(sheet.MergeCells()->AddAreaXY(1, 1, 5, 2), 0) << "the sheet still takes areas";
    // After the refusal, an ordinary area still grows the sheet to six columns, which shows the
    // failed call left nothing half changed.
    EXPECT_EQ(sheet.ColCount(), 6);
  }
}

// ---------------------------------------------------------------------------------------------
// Copying a sheet

void BuildSource(TKSheet& Source) {
  // The default sizes are set before the grid grows, so every column is created at 60 pt and every
  // row at 15 pt. Each cell is tagged "c:r", then one formula is cleared and single row and column
  // options are changed, so the copy has to carry differences between objects.
  Source.SetDefaultRowHeight(15);
  Source.SetDefaultColWidth(60);
  Source.SetColCount(3);
  Source.SetRowCount(4);
  for (int c = 0; c < 3; ++c)
    for (int r = 0; r < 4; ++r) FillCell(*Source.Cell(c, r), std::to_string(c) + ":" + std::to_string(r));
  Source.Cell(2, 3)->SetFormula("");
  Source.Rows(1)->SetHidden(true);
  Source.Rows(2)->SetSize(40);
  Source.Columns(2)->SetStyleIndex(4);
  Source.Columns(0)->SetPageBreak(true);
  Source.SetTitle("Flight");
  Source.SetTabColor(clRed);
  Source.SetProtect(true);
  Source.SetRightToLeft(true);
  Source.SetSelected(true);
  Source.SheetOptions()->SetHeaderData("head");
  Source.SheetOptions()->SetPortraitOrientation(false);
  // Two separate areas; the copy test expects them back in this order.
  ASSERT_EQ(Source.MergeCells()->AddAreaXY(0, 0, 1, 0), 0);
  ASSERT_EQ(Source.MergeCells()->AddAreaXY(2, 1, 2, 3), 0);
}

// The target lives in a workbook, is larger, and holds its own data and two areas of its own.
// After Assign it has exactly the source's size, fields, options and areas but keeps its workbook;
// its rows, columns and merge list still point back at the target, and its cells and sheet options
// are separate objects.
TEST(SheetAssign, CopiesEverythingButTheWorkbook) {
  TKSheet source(nullptr);
  BuildSource(source);
  TTABULON workbook(nullptr);
  workbook.Sheets()->SetCount(1);
  TKSheet& target = *workbook.Sheets()->Sheet(0);
  target.SetColCount(6);
  target.SetRowCount(9);
  target.Cell(5, 8)->SetData("gone");
  ASSERT_EQ(target.MergeCells()->AddAreaXY(4, 4, 5, 5), 0);
  ASSERT_EQ(target.MergeCells()->AddAreaXY(0, 0, 0, 1), 0);

  target.Assign(&source);
  EXPECT_EQ(target.Workbook(), &workbook);
  EXPECT_EQ(target.ColCount(), 3);
  EXPECT_EQ(target.RowCount(), 4);
  EXPECT_EQ(target.Title(), "Flight");
  EXPECT_EQ(target.TabColor(), clRed);
  EXPECT_TRUE(target.Protect());
  EXPECT_TRUE(target.RightToLeft());
  EXPECT_TRUE(target.Selected());
  EXPECT_DOUBLE_EQ(target.DefaultRowHeight(), 15);
  EXPECT_DOUBLE_EQ(target.DefaultColWidth(), 60);
  EXPECT_EQ(target.SheetOptions()->HeaderData(), "head");
  EXPECT_FALSE(target.SheetOptions()->PortraitOrientation());
  // Comparing pointers shows the options were copied into the target's own object.
  EXPECT_NE(target.SheetOptions(), source.SheetOptions());
  for (int c = 0; c < 3; ++c) {
    EXPECT_EQ(target.Columns(c)->StyleIndex(), source.Columns(c)->StyleIndex());
    EXPECT_EQ(target.Columns(c)->PageBreak(), source.Columns(c)->PageBreak());
    // The width of 60 comes from the copied columns, each of which was created at the source's
    // default.
    EXPECT_DOUBLE_EQ(target.ColWidths(c), 60);
    EXPECT_EQ(target.Columns(c)->Sheet(), &target);
    for (int r = 0; r < 4; ++r) {
      EXPECT_NE(target.Cell(c, r), source.Cell(c, r));
      ExpectSameCell(*target.Cell(c, r), *source.Cell(c, r));
    }
  }
  for (int r = 0; r < 4; ++r) {
    EXPECT_EQ(target.Rows(r)->Hidden(), source.Rows(r)->Hidden());
    EXPECT_DOUBLE_EQ(target.RowHeights(r), source.RowHeights(r));
    EXPECT_EQ(target.Rows(r)->Sheet(), &target);
  }
  ASSERT_EQ(target.MergeCells()->Count(), 2);
  EXPECT_EQ(target.MergeCells()->Areas(0), (TKCellRect{0, 0, 1, 0}));
  EXPECT_EQ(target.MergeCells()->Areas(1), (TKCellRect{2, 1, 2, 3}));
  EXPECT_EQ(target.MergeCells()->Sheet(), &target);
}

// A target with no rows or columns grows to the source's three by four, including the cell whose
// formula was cleared and row 2's height of 40.
TEST(SheetAssign, IntoASmallerSheetGrowsIt) {
  TKSheet source(nullptr);
  BuildSource(source);
  TKSheet target(nullptr);
  target.Assign(&source);
  ASSERT_EQ(target.ColCount(), 3);
  ASSERT_EQ(target.RowCount(), 4);
  ExpectSameCell(*target.Cell(2, 3), *source.Cell(2, 3));
  EXPECT_DOUBLE_EQ(target.RowHeights(2), 40);
}

// ---------------------------------------------------------------------------------------------
// Workbook

TEST(Workbook, NewWorkbookDefaults) {
  // With SOURCE_DATE_EPOCH removed for this scope, the creation time comes from Now(), so Created
  // must fall between the readings taken just before and just after construction.
  const testsupport::TScopedEnv clock("SOURCE_DATE_EPOCH", std::nullopt);
  const TDateTime before = Now();
  TTABULON workbook(nullptr);
  const TDateTime after = Now();
  EXPECT_EQ(workbook.Sheets()->Count(), 0);
  EXPECT_EQ(workbook.Sheets()->Workbook(), &workbook);
  EXPECT_EQ(workbook.Sheets()->Sheet(0), nullptr);
  EXPECT_EQ(workbook.Styles()->Count(), 0);
  // The style list starts empty, yet it already has a default style whose number format is
  // "General".
  EXPECT_EQ(workbook.Styles()->DefaultStyle()->NumberFormat(), "General");
  EXPECT_DOUBLE_EQ(workbook.HorPixelSize(), 0.265);
  EXPECT_DOUBLE_EQ(workbook.VertPixelSize(), 0.265);

  const TTABULDocumentProperties& p = *workbook.DocumentProperties();
  EXPECT_EQ(p.Author(), "none");
  EXPECT_EQ(p.LastAuthor(), "none");
  EXPECT_EQ(p.Company(), "none");
  EXPECT_EQ(p.Version(), "11.9999");
  EXPECT_EQ(p.WindowHeight(), 20000);
  EXPECT_EQ(p.WindowWidth(), 20000);
  EXPECT_EQ(p.WindowTopX(), 150);
  EXPECT_EQ(p.WindowTopY(), 150);
  EXPECT_FALSE(p.ModeR1C1());
  // TDateTime counts days, so one second is 1/86400, and this margin absorbs the clock's
  // resolution.
  const double second = 1.0 / 86400;
  EXPECT_GE(p.Created(), before - second);
  EXPECT_LE(p.Created(), after + second);

  const TKSheetOptions& o = *workbook.DefaultSheetOptions();
  EXPECT_EQ(o.MarginBottom(), 25);
  EXPECT_EQ(o.MarginLeft(), 20);
  EXPECT_EQ(o.MarginTop(), 25);
  EXPECT_EQ(o.MarginRight(), 20);
  EXPECT_EQ(o.HeaderMargin(), 13);
  EXPECT_EQ(o.FooterMargin(), 13);
  EXPECT_EQ(o.PaperSize(), 9);
  EXPECT_TRUE(o.PortraitOrientation());
  EXPECT_EQ(o.StartPageNumber(), 1);
  EXPECT_EQ(o.ActiveCol(), 0);
  EXPECT_EQ(o.ActiveRow(), 0);
  EXPECT_FALSE(o.CenterHorizontal());
  EXPECT_FALSE(o.CenterVertical());
  EXPECT_EQ(o.HeaderData(), "");
  EXPECT_EQ(o.FooterData(), "");
}

TEST(Workbook, PixelSizesAcceptOnlyPositiveValues) {
  const double writes[][2] = {{0, 0.265}, {-0.2, 0.265}, {0.3, 0.3}, {1e-9, 1e-9}};
  for (const auto& w : writes) {
    TTABULON workbook(nullptr);
    workbook.SetHorPixelSize(w[0]);
    workbook.SetVertPixelSize(w[0]);
    EXPECT_DOUBLE_EQ(workbook.HorPixelSize(), w[1]) << w[0];
    EXPECT_DOUBLE_EQ(workbook.VertPixelSize(), w[1]) << w[0];
  }
}

// The pixel sizes are set after the sheets and their rows and columns exist, yet every pixel read
// on both sheets changes, so SizePix works from the workbook's current values. Writing 10 px back
// gives 3 mm × 72 / 25.4 = 8.504 pt, stored as 8.5, and 5 mm = 14.173 pt, stored as 14.17.
TEST(Workbook, RowsConvertWithHorizontalAndColumnsWithVerticalPixelSize) {
  TTABULON workbook(nullptr);
  workbook.Sheets()->SetCount(2);
  for (int i = 0; i < 2; ++i) {
    workbook.Sheets()->Sheet(i)->SetColCount(1);
    workbook.Sheets()->Sheet(i)->SetRowCount(1);
  }
  workbook.SetHorPixelSize(0.3);   // 12.75 pt = 4.4982 mm -> 15 px
  workbook.SetVertPixelSize(0.5);  // 48 pt = 16.9344 mm -> 34 px
  for (int i = 0; i < 2; ++i) {
    TKSheet& sheet = *workbook.Sheets()->Sheet(i);
    EXPECT_EQ(sheet.Rows(0)->SizePix(), 15) << i;
    EXPECT_EQ(sheet.Columns(0)->SizePix(), 34) << i;
    sheet.Rows(0)->SetSizePix(10);   // 3 mm
    sheet.Columns(0)->SetSizePix(10);  // 5 mm
    EXPECT_DOUBLE_EQ(sheet.RowHeights(0), 8.5);
    EXPECT_DOUBLE_EQ(sheet.ColWidths(0), 14.17);
  }
}

// The default options are copied into a sheet only when that sheet is created. The first sheet
// keeps the paper size it already had, the second takes the new one, and later changes on either
// side do not reach the other.
TEST(Workbook, NewSheetsCopyTheDefaultSheetOptionsWhenCreated) {
  TTABULON workbook(nullptr);
  workbook.Sheets()->SetCount(1);
  workbook.DefaultSheetOptions()->SetPaperSize(8);
  workbook.Sheets()->SetCount(2);
  TKSheet* first = workbook.Sheets()->Sheet(0);
  TKSheet* second = workbook.Sheets()->Sheet(1);
  EXPECT_EQ(first->SheetOptions()->PaperSize(), 9);
  EXPECT_EQ(second->SheetOptions()->PaperSize(), 8);
  EXPECT_EQ(second->Workbook(), &workbook);

  second->SheetOptions()->SetPaperSize(5);
  EXPECT_EQ(workbook.DefaultSheetOptions()->PaperSize(), 8);
  workbook.DefaultSheetOptions()->SetPaperSize(1);
  EXPECT_EQ(second->SheetOptions()->PaperSize(), 5);

  // Shrinking keeps the first sheets as they are.
  workbook.Sheets()->SetCount(1);
  EXPECT_EQ(workbook.Sheets()->Sheet(0), first);
  EXPECT_EQ(workbook.Sheets()->Sheet(1), nullptr);
  // A negative sheet count is ignored.
  workbook.Sheets()->SetCount(-1);
  EXPECT_EQ(workbook.Sheets()->Count(), 1);
}

// Sets all fifteen sheet-option fields to values that differ from the workbook defaults, including
// a negative start page, so a field that is not copied cannot match by chance.
void SetEveryOption(TKSheetOptions& O) {
  O.SetActiveCol(3);
  O.SetActiveRow(4);
  O.SetMarginBottom(5);
  O.SetMarginLeft(6);
  O.SetMarginTop(7);
  O.SetMarginRight(8);
  O.SetPortraitOrientation(false);
  O.SetCenterHorizontal(true);
  O.SetCenterVertical(true);
  O.SetStartPageNumber(-2);
  O.SetHeaderMargin(9);
  O.SetFooterMargin(10);
  O.SetHeaderData("H");
  O.SetFooterData("F");
  O.SetPaperSize(11);
}

// Compares the same fifteen fields that SetEveryOption writes.
void ExpectSameOptions(const TKSheetOptions& A, const TKSheetOptions& B) {
  EXPECT_EQ(A.ActiveCol(), B.ActiveCol());
  EXPECT_EQ(A.ActiveRow(), B.ActiveRow());
  EXPECT_EQ(A.MarginBottom(), B.MarginBottom());
  EXPECT_EQ(A.MarginLeft(), B.MarginLeft());
  EXPECT_EQ(A.MarginTop(), B.MarginTop());
  EXPECT_EQ(A.MarginRight(), B.MarginRight());
  EXPECT_EQ(A.PortraitOrientation(), B.PortraitOrientation());
  EXPECT_EQ(A.CenterHorizontal(), B.CenterHorizontal());
  EXPECT_EQ(A.CenterVertical(), B.CenterVertical());
  EXPECT_EQ(A.StartPageNumber(), B.StartPageNumber());
  EXPECT_EQ(A.HeaderMargin(), B.HeaderMargin());
  EXPECT_EQ(A.FooterMargin(), B.FooterMargin());
  EXPECT_EQ(A.HeaderData(), B.HeaderData());
  EXPECT_EQ(A.FooterData(), B.FooterData());
  EXPECT_EQ(A.PaperSize(), B.PaperSize());
}

// SetDefaultSheetOptions copies into the workbook's own object: the pointer never changes, nil is
// ignored, and a sheet created afterwards picks up every copied field.
TEST(Workbook, DefaultSheetOptionsSetterCopiesAndIgnoresNil) {
  TTABULON workbook(nullptr);
  TKSheetOptions* own = workbook.DefaultSheetOptions();
  workbook.SetDefaultSheetOptions(nullptr);
  EXPECT_EQ(workbook.DefaultSheetOptions(), own);
  EXPECT_EQ(own->PaperSize(), 9);

  TKSheetOptions other;
  SetEveryOption(other);
  workbook.SetDefaultSheetOptions(&other);
  EXPECT_EQ(workbook.DefaultSheetOptions(), own);
  ExpectSameOptions(*own, other);

  workbook.Sheets()->SetCount(1);
  ExpectSameOptions(*workbook.Sheets()->Sheet(0)->SheetOptions(), other);
}

// When SOURCE_DATE_EPOCH is set, the creation time comes from it, so Created is fixed and can be
// compared with the encoded date and time.
TEST(Workbook, ANewWorkbookIsCreatedAtSourceDateEpoch) {
  const testsupport::TScopedEnv clock("SOURCE_DATE_EPOCH", "1718440200");
  TTABULON workbook(nullptr);
  EXPECT_DOUBLE_EQ(workbook.DocumentProperties()->Created(), EncodeDate(2024, 6, 15) + EncodeTime(8, 30, 0, 0));
}

// Created is checked with EXPECT_EQ rather than EXPECT_DOUBLE_EQ, so Assign must carry the double
// over exactly; negative window positions are copied as they are.
TEST(Workbook, DocumentPropertiesAssignCopiesCreatedExactly) {
  TTABULDocumentProperties source;
  source.SetAuthor("A");
  source.SetLastAuthor("L");
  source.SetCreated(12345.678901234567);
  source.SetCompany("C");
  source.SetVersion("1.0");
  source.SetWindowHeight(1);
  source.SetWindowWidth(2);
  source.SetWindowTopX(-3);
  source.SetWindowTopY(-4);
  source.SetModeR1C1(true);
  TTABULDocumentProperties target;
  target.Assign(&source);
  EXPECT_EQ(target.Author(), "A");
  EXPECT_EQ(target.LastAuthor(), "L");
  EXPECT_EQ(target.Created(), 12345.678901234567);
  EXPECT_EQ(target.Company(), "C");
  EXPECT_EQ(target.Version(), "1.0");
  EXPECT_EQ(target.WindowHeight(), 1);
  EXPECT_EQ(target.WindowWidth(), 2);
  EXPECT_EQ(target.WindowTopX(), -3);
  EXPECT_EQ(target.WindowTopY(), -4);
  EXPECT_TRUE(target.ModeR1C1());
}

TEST(Workbook, AnOwnerDestroysItsWorkbook) {
  // Leak checkers catch a workbook (with a filled sheet) that the owner fails to destroy.
  auto owner = std::make_unique<TComponent>(nullptr);
  // The workbook is created with raw new and never deleted here. Registering with the owner shows
  // up as a ComponentCount of 1, and resetting the owner must free the workbook together with its
  // 20000-row sheet.
  auto* workbook = new TTABULON(owner.get());
  EXPECT_EQ(owner->ComponentCount(), 1);
  workbook->Sheets()->SetCount(1);
  workbook->Sheets()->Sheet(0)->SetColCount(2);
  workbook->Sheets()->Sheet(0)->SetRowCount(20000);
  workbook->Sheets()->Sheet(0)->Cell(1, 19999)->SetComment("a comment long enough for the heap");
  owner.reset();
}

}  // namespace
