// Where the merged areas of a sheet lie, row by row, for the writers' walk over the cells.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "tabulon/model/sheets.h"

// Where the merged areas of a sheet lie, row by row, so that a cell outside every area costs no
// search and a cell inside one looks only at the areas that cross its row. Answers as
// TKMergeCells::FindAreaByCorner and FindAreaAt do; no area's corner lies inside another area,
// so the corner found is the only one.
class TMergeMap {
 public:
  void Build(const TKSheet& Sheet) {
    const TKMergeCells& merges = *Sheet.MergeCells();
    const int32_t rows = Sheet.RowCount();
    FRowStart.assign(static_cast<size_t>(rows) + 1, 0);
    FEntries.clear();
    FAreas.clear();
    if (merges.Count() == 0 || rows == 0) return;
    FAreas.reserve(static_cast<size_t>(merges.Count()));
    for (int32_t i = 0; i < merges.Count(); ++i) FAreas.push_back(merges.Areas(i));
    // Count the areas per row (clipped to the grid: a shrunk sheet may leave areas beyond it),
    // then place their indices, ordered by left column within each row.
    for (const TKCellRect& area : FAreas) {
      for (int32_t r = std::max(area.Top, 0); r <= std::min(area.Bottom, rows - 1); ++r) ++FRowStart[r + 1];
    }
    for (int32_t r = 0; r < rows; ++r) FRowStart[r + 1] += FRowStart[r];
    FEntries.resize(FRowStart[rows]);
    std::vector<size_t> fill(FRowStart.begin(), FRowStart.end() - 1);
    for (size_t i = 0; i < FAreas.size(); ++i) {
      const TKCellRect& area = FAreas[i];
      for (int32_t r = std::max(area.Top, 0); r <= std::min(area.Bottom, rows - 1); ++r)
        FEntries[fill[r]++] = static_cast<int32_t>(i);
    }
    for (int32_t r = 0; r < rows; ++r) {
      std::sort(FEntries.begin() + static_cast<std::ptrdiff_t>(FRowStart[r]),
                FEntries.begin() + static_cast<std::ptrdiff_t>(FRowStart[r + 1]),
                [this](int32_t a, int32_t b) { return FAreas[a].Left < FAreas[b].Left; });
    }
  }

  // Prepares the walk over the columns of row Row.
  void StartRow(int32_t Row) {
    FRow = Row;
    FFirst = FRowStart[Row];
    FEnd = FRowStart[Row + 1];
  }

  // For column Col of the current row, called with ascending Col: Corner is the area whose
  // top-left cell this is (or null), Inside whether any area covers the cell.
  void Lookup(int32_t Col, const TKCellRect*& Corner, bool& Inside) {
    Corner = nullptr;
    Inside = false;
    if (FFirst == FEnd) return;
    while (FFirst < FEnd && FAreas[FEntries[FFirst]].Right < Col) ++FFirst;
    for (size_t i = FFirst; i < FEnd; ++i) {
      const TKCellRect& area = FAreas[FEntries[i]];
      if (area.Left > Col) break;
      if (area.Right < Col) continue;
      Inside = true;
      if (area.Left == Col && area.Top == FRow) Corner = &area;
    }
  }

 private:
  std::vector<TKCellRect> FAreas;
  std::vector<size_t> FRowStart;  // areas of row r: FEntries[FRowStart[r] .. FRowStart[r + 1])
  std::vector<int32_t> FEntries;
  int32_t FRow = 0;
  size_t FFirst = 0;
  size_t FEnd = 0;
};
