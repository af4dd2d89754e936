// Min/max decimation of a long line series for drawing.
//
// A chart a few hundred pixels wide cannot show more than a few points per pixel column, and
// stroking every sample of a wide pen costs microseconds each. TMinMaxPyramid keeps the minimum
// and maximum of every block of 4, 16, 64, ... samples so that the extent of any index range is
// found in a few dozen steps; Decimate() then reduces a visible range to two points (lowest and
// highest) per pixel column, which draws the same envelope as the full data.
#pragma once

#include <cstddef>
#include <vector>

struct TChartPoint {
  double X;
  double Y;
};

class TMinMaxPyramid {
 public:
  // Builds the block levels over Values (kept by reference: Values must outlive the pyramid and
  // not change until the next Build).
  void Build(const std::vector<double>& Values);
  void Clear();

  // Lowest and highest value among Values[First, Last); false for an empty range.
  bool RangeExtent(size_t First, size_t Last, double& Low, double& High) const;

 private:
  struct TLevel {
    size_t BlockSize = 0;
    std::vector<double> Low;
    std::vector<double> High;
  };
  const std::vector<double>* FValues = nullptr;
  std::vector<TLevel> FLevels;  // block sizes 4, 16, 64, ...
};

// Points to draw for the samples with indices in [First, Last) (X ascending) on a chart
// Columns pixel columns wide. Up to MaxPointsPerColumn * Columns samples are returned as they
// are; longer ranges are cut into Columns equal index runs and each run gives its lowest and
// highest value at the X of its first sample.
std::vector<TChartPoint> Decimate(const std::vector<double>& X, const std::vector<double>& Y,
                                  const TMinMaxPyramid& Pyramid, size_t First, size_t Last,
                                  int Columns, int MaxPointsPerColumn = 4);

// Index range [First, Last) of the samples to draw for the key range [KeyLow, KeyHigh] of a
// sorted X: the samples inside plus one neighbour on each side, so that lines reach the edges.
void VisibleIndexRange(const std::vector<double>& X, double KeyLow, double KeyHigh, size_t& First,
                       size_t& Last);
