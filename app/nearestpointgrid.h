// The point nearest to a position among up to millions of points, found without looking at
// most of them: the points are sorted into a uniform grid of square cells, and a search looks at
// the cells around the position ring by ring until no nearer point can be left outside. Within a
// cell the points are looked at in blocks of a few consecutive ones with their bounding box, and a
// block whose box is farther than the nearest point so far is passed over: a track that circles
// the same place many times fills its cells with hundreds of points, and from inside such a loop
// every cell of the loop is about equally far, so without the boxes each of its points would be
// measured.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class TNearestPointGrid {
 public:
  // Indexes the points (X[i], Y[i]); a NaN coordinate marks an index without a point. X and Y
  // are kept by reference: they must outlive the grid and not change until the next Build.
  void Build(const std::vector<float>& X, const std::vector<float>& Y);
  void Clear();

  // The index of the point nearest to (X, Y), the smallest index among equally near ones; -1
  // when there are no points.
  ptrdiff_t Nearest(double X, double Y) const;

  // Grid cells across and down (0 without points): how finely the points are sorted.
  int Columns() const { return FColumns; }
  int Rows() const { return FRows; }

 private:
  int CellColumn(double X) const;
  int CellRow(double Y) const;

  const std::vector<float>* FX = nullptr;
  const std::vector<float>* FY = nullptr;
  double FMinX = 0, FMinY = 0, FMaxX = 0, FMaxY = 0;
  double FCellSize = 1;
  int FColumns = 0;
  int FRows = 0;
  std::vector<uint32_t> FCellStart;  // the points of cell c are FIndices[FCellStart[c], FCellStart[c + 1])
  std::vector<uint32_t> FIndices;    // point indices, cell by cell, ascending within a cell
  // The bounding box of FIndices[b * kBlock, (b + 1) * kBlock) for each block b (a block may
  // reach into the next cell: its box still bounds the points of either cell it holds).
  struct TBox {
    float MinX, MinY, MaxX, MaxY;
  };
  static constexpr uint32_t kBlock = 16;
  std::vector<TBox> FBlockBoxes;
};
