#include "app/nearestpointgrid.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// At most this many cells across or down: a query far from every point walks through empty
// cells, and 512 x 512 of them are still walked well within a mouse move.
constexpr int kMaxCellsAcross = 512;

bool IsPoint(float X, float Y) { return !std::isnan(X) && !std::isnan(Y); }

}  // namespace

void TNearestPointGrid::Clear() {
  FX = FY = nullptr;
  FColumns = FRows = 0;
  FCellStart.clear();
  FIndices.clear();
  FBlockBoxes.clear();
}

int TNearestPointGrid::CellColumn(double X) const {
  const double cell = std::floor((std::clamp(X, FMinX, FMaxX) - FMinX) / FCellSize);
  return std::min(static_cast<int>(cell), FColumns - 1);
}

int TNearestPointGrid::CellRow(double Y) const {
  const double cell = std::floor((std::clamp(Y, FMinY, FMaxY) - FMinY) / FCellSize);
  return std::min(static_cast<int>(cell), FRows - 1);
}

void TNearestPointGrid::Build(const std::vector<float>& X, const std::vector<float>& Y) {
  Clear();
  const size_t count = std::min(X.size(), Y.size());
  // The points that take part: a point equal to the one before it (a stationary stretch of the
  // flight) can never be nearer than that earlier, smaller index.
  std::vector<uint32_t> points;
  double minX = std::numeric_limits<double>::infinity(), minY = minX;
  double maxX = -minX, maxY = -minX;
  bool havePrevious = false;
  float previousX = 0, previousY = 0;
  for (size_t i = 0; i < count; ++i) {
    const float x = X[i], y = Y[i];
    if (!IsPoint(x, y)) continue;
    if (havePrevious && x == previousX && y == previousY) continue;
    havePrevious = true;
    previousX = x;
    previousY = y;
    points.push_back(static_cast<uint32_t>(i));
    minX = std::min(minX, static_cast<double>(x));
    maxX = std::max(maxX, static_cast<double>(x));
    minY = std::min(minY, static_cast<double>(y));
    maxY = std::max(maxY, static_cast<double>(y));
  }
  if (points.empty()) return;
  FX = &X;
  FY = &Y;
  FMinX = minX;
  FMinY = minY;
  FMaxX = maxX;
  FMaxY = maxY;
  // About one cell per point along the longer side's square root: a track is a line through
  // its box, so most cells stay empty and the occupied ones hold a few dozen points.
  const double span = std::max(maxX - minX, maxY - minY);
  const int across = std::clamp(static_cast<int>(std::ceil(std::sqrt(static_cast<double>(points.size())))), 1,
                                kMaxCellsAcross);
  FCellSize = span > 0 ? span / across : 1.0;
  FColumns = std::min(static_cast<int>((maxX - minX) / FCellSize), across - 1) + 1;
  FRows = std::min(static_cast<int>((maxY - minY) / FCellSize), across - 1) + 1;

  // Counting sort by cell, stable: within a cell the indices stay ascending.
  const size_t cells = static_cast<size_t>(FColumns) * static_cast<size_t>(FRows);
  std::vector<uint32_t> cellOf(points.size());
  FCellStart.assign(cells + 1, 0);
  for (size_t p = 0; p < points.size(); ++p) {
    const uint32_t i = points[p];
    const size_t cell = static_cast<size_t>(CellRow(Y[i])) * static_cast<size_t>(FColumns) +
                        static_cast<size_t>(CellColumn(X[i]));
    cellOf[p] = static_cast<uint32_t>(cell);
    ++FCellStart[cell + 1];
  }
  for (size_t c = 0; c < cells; ++c) FCellStart[c + 1] += FCellStart[c];
  FIndices.resize(points.size());
  std::vector<uint32_t> next(FCellStart.begin(), FCellStart.end() - 1);
  for (size_t p = 0; p < points.size(); ++p) FIndices[next[cellOf[p]]++] = points[p];

  // Consecutive indices in a cell are mostly a piece of the track, so a block's box is small.
  FBlockBoxes.resize((FIndices.size() + kBlock - 1) / kBlock);
  for (size_t b = 0; b < FBlockBoxes.size(); ++b) {
    const size_t end = std::min(FIndices.size(), (b + 1) * kBlock);
    TBox box{X[FIndices[b * kBlock]], Y[FIndices[b * kBlock]], X[FIndices[b * kBlock]], Y[FIndices[b * kBlock]]};
    for (size_t k = b * kBlock + 1; k < end; ++k) {
      const float x = X[FIndices[k]], y = Y[FIndices[k]];
      box = {std::min(box.MinX, x), std::min(box.MinY, y), std::max(box.MaxX, x), std::max(box.MaxY, y)};
    }
    FBlockBoxes[b] = box;
  }
}

ptrdiff_t TNearestPointGrid::Nearest(double X, double Y) const {
  if (FIndices.empty()) return -1;
  const std::vector<float>& xs = *FX;
  const std::vector<float>& ys = *FY;
  // A position outside the grid's box is first moved onto it; every point is at least as far
  // from the position as from the moved one, plus the distance moved (at right angles).
  const double insideX = std::clamp(X, FMinX, FMaxX);
  const double insideY = std::clamp(Y, FMinY, FMaxY);
  const double outside2 = (X - insideX) * (X - insideX) + (Y - insideY) * (Y - insideY);
  const int column = CellColumn(insideX);
  const int row = CellRow(insideY);

  ptrdiff_t best = -1;
  double best2 = std::numeric_limits<double>::infinity();
  // The squared distance from the position to a block's box, computed as a point's distance is
  // (each difference rounds the same way, so it never exceeds the distance of a point inside):
  // a block farther than the best point so far holds no point as near, nor an equally near one.
  auto boxDistance2 = [&](const TBox& Box) {
    const double dx = X < Box.MinX ? Box.MinX - X : X > Box.MaxX ? X - Box.MaxX : 0.0;
    const double dy = Y < Box.MinY ? Box.MinY - Y : Y > Box.MaxY ? Y - Box.MaxY : 0.0;
    return dx * dx + dy * dy;
  };
  auto visit = [&](int Column, int Row) {
    const size_t cell = static_cast<size_t>(Row) * static_cast<size_t>(FColumns) + static_cast<size_t>(Column);
    const uint32_t end = FCellStart[cell + 1];
    for (uint32_t k = FCellStart[cell]; k < end;) {
      const uint32_t blockEnd = std::min(end, (k / kBlock + 1) * kBlock);
      if (boxDistance2(FBlockBoxes[k / kBlock]) > best2) {
        k = blockEnd;
        continue;
      }
      for (; k < blockEnd; ++k) {
        const uint32_t i = FIndices[k];
        const double dx = xs[i] - X, dy = ys[i] - Y;
        const double distance2 = dx * dx + dy * dy;
        if (distance2 < best2 || (distance2 == best2 && static_cast<ptrdiff_t>(i) < best)) {
          best2 = distance2;
          best = static_cast<ptrdiff_t>(i);
        }
      }
    }
  };
  const int rings = std::max(FColumns, FRows);
  for (int r = 0; r <= rings; ++r) {
    // The cells r steps away (in the larger of the two directions), clipped to the grid.
    const int top = row - r, bottom = row + r, left = column - r, right = column + r;
    for (int c = std::max(left, 0); c <= std::min(right, FColumns - 1); ++c) {
      if (top >= 0) visit(c, top);
      if (bottom < FRows && r > 0) visit(c, bottom);
    }
    for (int w = std::max(top + 1, 0); w <= std::min(bottom - 1, FRows - 1); ++w) {
      if (left >= 0) visit(left, w);
      if (right < FColumns && r > 0) visit(right, w);
    }
    // Cells further out are at least r whole cells away from the moved position: stop when the
    // best point is nearer than anything there can be (a tie could still bring a smaller index).
    const double reach = r * FCellSize;
    if (best >= 0 && best2 < reach * reach + outside2) break;
  }
  return best;
}
