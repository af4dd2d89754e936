#include "app/chartseries.h"

#include <algorithm>
#include <cmath>

#include <qcustomplot.h>

TLineSeries::TLineSeries(QCustomPlot* Chart, const QString& Title, const QColor& Color,
                         int LineWidth)
    : FGraph(Chart->addGraph()) {
  FGraph->setName(Title);
  QPen Pen(Color);
  Pen.setWidth(LineWidth);
  FGraph->setPen(Pen);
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
  const QCPAxis* KeyAxis = FGraph->keyAxis();
  const double Key = KeyAxis->pixelToCoord(PixelX);
  // The key axis maps X to pixels monotonically (either direction), so the nearest point by
  // pixel distance is one of the two points around Key.
  const auto It = std::lower_bound(FX.begin(), FX.end(), Key);
  size_t After = static_cast<size_t>(It - FX.begin());
  if (After == FX.size()) return static_cast<ptrdiff_t>(FX.size() - 1);
  if (After == 0) return 0;
  const size_t Before = After - 1;
  const double DistanceBefore = std::fabs(KeyAxis->coordToPixel(FX[Before]) - PixelX);
  const double DistanceAfter = std::fabs(KeyAxis->coordToPixel(FX[After]) - PixelX);
  return static_cast<ptrdiff_t>(DistanceAfter < DistanceBefore ? After : Before);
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
  size_t First = 0, Last = 0;
  VisibleIndexRange(FX, KeyLow, KeyHigh, First, Last);
  const std::vector<TChartPoint> Points = Decimate(FX, FY, FPyramid, First, Last, Columns);
  QVector<QCPGraphData> Data;
  Data.reserve(static_cast<qsizetype>(Points.size()));
  for (const TChartPoint& Point : Points) Data.append(QCPGraphData(Point.X, Point.Y));
  FGraph->data()->set(Data, true);
  FViewValid = true;
  FViewLow = KeyLow;
  FViewHigh = KeyHigh;
  FViewColumns = Columns;
}
