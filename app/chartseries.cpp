#include "app/chartseries.h"

#include <algorithm>
#include <cmath>

#include <qcustomplot.h>

TLineSeries::TLineSeries(QCustomPlot* Chart, const QString& Title, const QColor& Color,
                         int LineWidth)
    : FGraph(Chart->addGraph()) {
  FGraph->setName(Title);
  QPen pen(Color);
  pen.setWidth(LineWidth);
  FGraph->setPen(pen);
  FGraph->setLineStyle(QCPGraph::lsLine);
  // Wide antialiased pens are the slowest thing QPainter strokes; the data is decimated
  // already, so the graph's own sampling has nothing left to do.
  FGraph->setAntialiased(false);
  FGraph->setAdaptiveSampling(false);
}

QString TLineSeries::Title() const { return FGraph->name(); }
QColor TLineSeries::Color() const { return FGraph->pen().color(); }
int TLineSeries::LineWidth() const { return FGraph->pen().width(); }

void TLineSeries::Clear() {
  FX.clear();
  FY.clear();
  FPyramid.Clear();
  FPyramidValid = false;
  FViewValid = false;
  FGraph->data()->clear();
}

void TLineSeries::Reserve(size_t Count) {
  FX.reserve(Count);
  FY.reserve(Count);
}

void TLineSeries::AddXY(double X, double Y) {
  FX.push_back(X);
  FY.push_back(Y);
  FPyramidValid = false;
  FViewValid = false;
}

bool TLineSeries::Active() const { return FGraph->visible(); }
void TLineSeries::SetActive(bool Value) { FGraph->setVisible(Value); }

ptrdiff_t TLineSeries::NearestByPixelX(double PixelX) const {
  if (FX.empty()) return -1;
  const QCPAxis* keyAxis = FGraph->keyAxis();
  const double key = keyAxis->pixelToCoord(PixelX);
  // The key axis maps X to pixels monotonically (either direction), so the nearest point by
  // pixel distance is one of the two points around key.
  const auto it = std::lower_bound(FX.begin(), FX.end(), key);
  size_t after = static_cast<size_t>(it - FX.begin());
  if (after == FX.size()) return static_cast<ptrdiff_t>(FX.size() - 1);
  if (after == 0) return 0;
  const size_t before = after - 1;
  const double distanceBefore = std::fabs(keyAxis->coordToPixel(FX[before]) - PixelX);
  const double distanceAfter = std::fabs(keyAxis->coordToPixel(FX[after]) - PixelX);
  return static_cast<ptrdiff_t>(distanceAfter < distanceBefore ? after : before);
}

ptrdiff_t TLineSeries::NearestByX(double X) const {
  if (FX.empty()) return -1;
  const auto it = std::lower_bound(FX.begin(), FX.end(), X);
  const size_t after = static_cast<size_t>(it - FX.begin());
  if (after == FX.size()) return static_cast<ptrdiff_t>(FX.size() - 1);
  if (after == 0) return 0;
  const size_t before = after - 1;
  return static_cast<ptrdiff_t>(FX[after] - X < X - FX[before] ? after : before);
}

void TLineSeries::EnsurePyramid() const {
  if (FPyramidValid) return;
  FPyramid.Build(FY);
  FPyramidValid = true;
}

bool TLineSeries::ValueExtent(double& Low, double& High) const {
  EnsurePyramid();
  return FPyramid.RangeExtent(0, FY.size(), Low, High);
}

void TLineSeries::UpdateView(double KeyLow, double KeyHigh, int Columns) {
  if (FViewValid && KeyLow == FViewLow && KeyHigh == FViewHigh && Columns == FViewColumns) return;
  EnsurePyramid();
  size_t first = 0, last = 0;
  VisibleIndexRange(FX, KeyLow, KeyHigh, first, last);
  const std::vector<TChartPoint> points = Decimate(FX, FY, FPyramid, first, last, Columns);
  QVector<QCPGraphData> data;
  data.reserve(static_cast<qsizetype>(points.size()));
  for (const TChartPoint& point : points) data.append(QCPGraphData(point.X, point.Y));
  FGraph->data()->set(data, true);
  FViewValid = true;
  FViewLow = KeyLow;
  FViewHigh = KeyHigh;
  FViewColumns = Columns;
}
