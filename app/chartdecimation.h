// Min/max decimation of a long line series for drawing, and the points of a chart series.
//
// A chart a few hundred pixels wide cannot show more than a few points per pixel column, and
// stroking every sample of a wide pen costs microseconds each. TMinMaxPyramid keeps the minimum
// and maximum of every block of 16, 64, 256, ... samples so that the extent of any index range is
// found in a few dozen steps; Decimate() then reduces a visible range to two points (lowest and
// highest) per pixel column, which draws the same envelope as the full data.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

struct TChartPoint {
  double X;
  double Y;
};

// The keys (X) of a series sampled at equal steps from 0: sample i lies at i * Step. A flight's
// records are, two to a second, so no key needs to be stored.
struct TEvenKeys {
  size_t Count = 0;
  double Step = 1;  // > 0

  size_t size() const { return Count; }
  double operator[](size_t Index) const { return static_cast<double>(Index) * Step; }
  // The first index whose key is not below Key, and the first whose key is above it (Count when
  // there is none): std::lower_bound and std::upper_bound over the keys.
  size_t LowerBound(double Key) const;
  size_t UpperBound(double Key) const;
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
  std::vector<TLevel> FLevels;  // block sizes 16, 64, 256, ...
};

// The points of one chart series: a value per sample at even keys, with the min/max pyramid over
// the values. Made once, on any thread, and never changed after: the chart and the thread that
// prepared it may share it.
class TSeriesPoints {
 public:
  TSeriesPoints(std::vector<double> Values, double KeyStep);
  TSeriesPoints(const TSeriesPoints&) = delete;  // the pyramid points into the values
  TSeriesPoints& operator=(const TSeriesPoints&) = delete;

  size_t Count() const { return FValues.size(); }
  const TEvenKeys& Keys() const { return FKeys; }
  const std::vector<double>& Values() const { return FValues; }
  const TMinMaxPyramid& Pyramid() const { return FPyramid; }

 private:
  std::vector<double> FValues;
  TEvenKeys FKeys;
  TMinMaxPyramid FPyramid;
};

// Points to draw for the samples with indices in [First, Last) on a chart Columns pixel columns
// wide. Up to MaxPointsPerColumn * Columns samples are returned as they are; longer ranges are cut
// into Columns equal index runs and each run gives its lowest and highest value at the X of its
// first sample.
std::vector<TChartPoint> Decimate(const TEvenKeys& X, const std::vector<double>& Y,
                                  const TMinMaxPyramid& Pyramid, size_t First, size_t Last,
                                  int Columns, int MaxPointsPerColumn = 4);

// Index range [First, Last) of the samples to draw for the key range [KeyLow, KeyHigh]: the
// samples inside plus one neighbour on each side, so that lines reach the edges.
void VisibleIndexRange(const TEvenKeys& X, double KeyLow, double KeyHigh, size_t& First, size_t& Last);
