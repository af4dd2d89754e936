#include "app/chartdecimation.h"

#include <algorithm>
#include <limits>

namespace {

constexpr size_t kFanOut = 4;

}  // namespace

void TMinMaxPyramid::Clear() {
  FValues = nullptr;
  FLevels.clear();
}

void TMinMaxPyramid::Build(const std::vector<double>& Values) {
  FValues = &Values;
  FLevels.clear();
  // Level k summarises blocks of 4^(k+1) samples; each level is built from the one below.
  size_t BlockSize = kFanOut;
  while (Values.size() >= BlockSize * 2) {
    TLevel Level;
    Level.BlockSize = BlockSize;
    const size_t Blocks = Values.size() / BlockSize;  // full blocks only
    Level.Low.resize(Blocks);
    Level.High.resize(Blocks);
    for (size_t b = 0; b < Blocks; ++b) {
      double Low, High;
      if (FLevels.empty()) {
        const double* p = Values.data() + b * BlockSize;
        Low = High = p[0];
        for (size_t i = 1; i < BlockSize; ++i) {
          Low = std::min(Low, p[i]);
          High = std::max(High, p[i]);
        }
      } else {
        const TLevel& Below = FLevels.back();
        Low = Below.Low[b * kFanOut];
        High = Below.High[b * kFanOut];
        for (size_t i = 1; i < kFanOut; ++i) {
          Low = std::min(Low, Below.Low[b * kFanOut + i]);
          High = std::max(High, Below.High[b * kFanOut + i]);
        }
      }
      Level.Low[b] = Low;
      Level.High[b] = High;
    }
    FLevels.push_back(std::move(Level));
    BlockSize *= kFanOut;
  }
}

bool TMinMaxPyramid::RangeExtent(size_t First, size_t Last, double& Low, double& High) const {
  if (!FValues) return false;
  Last = std::min(Last, FValues->size());
  if (First >= Last) return false;
  Low = std::numeric_limits<double>::infinity();
  High = -Low;
  // Climb the levels from both ends: at each level take single blocks until both ends are
  // aligned to the next level's blocks, then continue one level up.
  size_t BlockSize = 1;
  for (size_t k = 0; First < Last; ++k) {
    const bool Top = k == FLevels.size();  // no coarser level: take every block left
    auto Take = [&](size_t Start) {
      if (BlockSize == 1) {
        const double v = (*FValues)[Start];
        Low = std::min(Low, v);
        High = std::max(High, v);
      } else {
        const TLevel& Level = FLevels[k - 1];
        const size_t b = Start / BlockSize;
        Low = std::min(Low, Level.Low[b]);
        High = std::max(High, Level.High[b]);
      }
    };
    const size_t Next = BlockSize * kFanOut;
    while (First < Last && (Top || First % Next != 0) && First + BlockSize <= Last) {
      Take(First);
      First += BlockSize;
    }
    while (First < Last && (Top || Last % Next != 0) && Last >= First + BlockSize) {
      Last -= BlockSize;
      Take(Last);
    }
    BlockSize = Next;
  }
  return true;
}

std::vector<TChartPoint> Decimate(const std::vector<double>& X, const std::vector<double>& Y,
                                  const TMinMaxPyramid& Pyramid, size_t First, size_t Last,
                                  int Columns, int MaxPointsPerColumn) {
  std::vector<TChartPoint> Points;
  Last = std::min({Last, X.size(), Y.size()});
  if (First >= Last) return Points;
  const size_t Count = Last - First;
  const size_t Width = static_cast<size_t>(std::max(Columns, 1));
  if (Count <= Width * static_cast<size_t>(std::max(MaxPointsPerColumn, 1))) {
    Points.reserve(Count);
    for (size_t i = First; i < Last; ++i) Points.push_back({X[i], Y[i]});
    return Points;
  }
  Points.reserve(Width * 2);
  for (size_t c = 0; c < Width; ++c) {
    const size_t RunFirst = First + Count * c / Width;
    const size_t RunLast = First + Count * (c + 1) / Width;
    double Low, High;
    if (!Pyramid.RangeExtent(RunFirst, RunLast, Low, High)) continue;
    Points.push_back({X[RunFirst], Low});
    if (High != Low) Points.push_back({X[RunFirst], High});
  }
  // The last sample closes the line at the right edge of the range.
  Points.push_back({X[Last - 1], Y[Last - 1]});
  return Points;
}

void VisibleIndexRange(const std::vector<double>& X, double KeyLow, double KeyHigh, size_t& First,
                       size_t& Last) {
  const auto Begin = std::lower_bound(X.begin(), X.end(), KeyLow);
  const auto End = std::upper_bound(Begin, X.end(), KeyHigh);
  First = static_cast<size_t>(Begin - X.begin());
  Last = static_cast<size_t>(End - X.begin());
  if (First > 0) --First;
  if (Last < X.size()) ++Last;
}
