#include "app/chartdecimation.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace {

// The finest level summarises 16 samples: finer levels would cost as much memory as the values
// themselves for a few steps saved at the ends of a range.
constexpr size_t kFirstBlock = 16;
constexpr size_t kFanOut = 4;

// The first index in [0, Count) for which Below is false (Count when none); Below must hold for a
// prefix of the indices only.
template <typename TBelow>
size_t PartitionPoint(size_t Count, TBelow Below) {
  size_t low = 0, high = Count;
  while (low < high) {
    const size_t middle = low + (high - low) / 2;
    if (Below(middle)) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  return low;
}

}  // namespace

size_t TEvenKeys::LowerBound(double Key) const {
  return PartitionPoint(Count, [&](size_t Index) { return (*this)[Index] < Key; });
}

size_t TEvenKeys::UpperBound(double Key) const {
  return PartitionPoint(Count, [&](size_t Index) { return !(Key < (*this)[Index]); });
}

void TMinMaxPyramid::Clear() {
  FValues = nullptr;
  FLevels.clear();
}

void TMinMaxPyramid::Build(const std::vector<double>& Values) {
  FValues = &Values;
  FLevels.clear();
  // The first level summarises blocks of 16 samples, each level above it blocks of 4 of the
  // level below.
  size_t blockSize = kFirstBlock;
  while (Values.size() >= blockSize * 2) {
    TLevel level;
    level.BlockSize = blockSize;
    const size_t blocks = Values.size() / blockSize;  // full blocks only
    level.Low.resize(blocks);
    level.High.resize(blocks);
    for (size_t b = 0; b < blocks; ++b) {
      double low, high;
      if (FLevels.empty()) {
        const double* p = Values.data() + b * blockSize;
        low = high = p[0];
        for (size_t i = 1; i < blockSize; ++i) {
          low = std::min(low, p[i]);
          high = std::max(high, p[i]);
        }
      } else {
        const TLevel& below = FLevels.back();
        low = below.Low[b * kFanOut];
        high = below.High[b * kFanOut];
        for (size_t i = 1; i < kFanOut; ++i) {
          low = std::min(low, below.Low[b * kFanOut + i]);
          high = std::max(high, below.High[b * kFanOut + i]);
        }
      }
      level.Low[b] = low;
      level.High[b] = high;
    }
    FLevels.push_back(std::move(level));
    blockSize *= kFanOut;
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
  size_t blockSize = 1;
  for (size_t k = 0; First < Last; ++k) {
    const bool top = k == FLevels.size();  // no coarser level: take every block left
    auto take = [&](size_t Start) {
      if (blockSize == 1) {
        const double v = (*FValues)[Start];
        Low = std::min(Low, v);
        High = std::max(High, v);
      } else {
        const TLevel& level = FLevels[k - 1];
        const size_t b = Start / blockSize;
        Low = std::min(Low, level.Low[b]);
        High = std::max(High, level.High[b]);
      }
    };
    const size_t next = k == 0 ? kFirstBlock : blockSize * kFanOut;
    while (First < Last && (top || First % next != 0) && First + blockSize <= Last) {
      take(First);
      First += blockSize;
    }
    while (First < Last && (top || Last % next != 0) && Last >= First + blockSize) {
      Last -= blockSize;
      take(Last);
    }
    blockSize = next;
  }
  return true;
}

TSeriesPoints::TSeriesPoints(std::vector<double> Values, double KeyStep)
    : FValues(std::move(Values)), FKeys{FValues.size(), KeyStep} {
  FPyramid.Build(FValues);
}

std::vector<TChartPoint> Decimate(const TEvenKeys& X, const std::vector<double>& Y,
                                  const TMinMaxPyramid& Pyramid, size_t First, size_t Last,
                                  int Columns, int MaxPointsPerColumn) {
  std::vector<TChartPoint> points;
  Last = std::min({Last, X.size(), Y.size()});
  if (First >= Last) return points;
  const size_t count = Last - First;
  const size_t width = static_cast<size_t>(std::max(Columns, 1));
  if (count <= width * static_cast<size_t>(std::max(MaxPointsPerColumn, 1))) {
    points.reserve(count);
    for (size_t i = First; i < Last; ++i) points.push_back({X[i], Y[i]});
    return points;
  }
  points.reserve(width * 2);
  for (size_t c = 0; c < width; ++c) {
    const size_t runFirst = First + count * c / width;
    const size_t runLast = First + count * (c + 1) / width;
    double low, high;
    if (!Pyramid.RangeExtent(runFirst, runLast, low, high)) continue;
    points.push_back({X[runFirst], low});
    if (high != low) points.push_back({X[runFirst], high});
  }
  // The last sample closes the line at the right edge of the range.
  points.push_back({X[Last - 1], Y[Last - 1]});
  return points;
}

void VisibleIndexRange(const TEvenKeys& X, double KeyLow, double KeyHigh, size_t& First, size_t& Last) {
  First = X.LowerBound(KeyLow);
  Last = std::max(First, X.UpperBound(KeyHigh));
  if (First > 0) --First;
  if (Last < X.size()) ++Last;
}
