/*
 * Wraps one QCPGraph. Its name, pen and visibility hold the series' title, colour, width and
 * active state. SetPoints stores shared, unchanging points and empties the graph. UpdateView later
 * fills the graph with the decimated points of the visible range. UpdateView remembers its last
 * arguments, so a replot with the same range and width costs nothing. The nearest-point lookups
 * search the even keys by bisection.
 */
#include "app/chartseries.h"

#include <cmath>
#include <utility>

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

void TLineSeries::Clear() { SetPoints(nullptr); }

void TLineSeries::SetPoints(std::shared_ptr<const TSeriesPoints> Points) {
  FPoints = std::move(Points);
  // Clearing FViewValid makes the next UpdateView rebuild the graph data even for an unchanged
  // range and width.
  FViewValid = false;
  FGraph->data()->clear();
}

bool TLineSeries::Active() const { return FGraph->visible(); }
void TLineSeries::SetActive(bool Value) { FGraph->setVisible(Value); }

ptrdiff_t TLineSeries::NearestByPixelX(double PixelX) const {
  if (Count() == 0) return -1;
  const TEvenKeys& keys = FPoints->Keys();
  const QCPAxis* keyAxis = FGraph->keyAxis();
  const double key = keyAxis->pixelToCoord(PixelX);
  // The key axis maps X to pixels monotonically (either direction), so the nearest point by
  // pixel distance is one of the two points around key.
  const size_t after = keys.LowerBound(key);
  // A key past the last point gives the last index, and a key before the first gives index 0.
  if (after == keys.size()) return static_cast<ptrdiff_t>(keys.size() - 1);
  if (after == 0) return 0;
  const size_t before = after - 1;
  // Distances are compared in pixels on the key axis, so the choice matches what is under the
  // mouse; on a tie the earlier point wins.
  const double distanceBefore = std::fabs(keyAxis->coordToPixel(keys[before]) - PixelX);
  const double distanceAfter = std::fabs(keyAxis->coordToPixel(keys[after]) - PixelX);
  return static_cast<ptrdiff_t>(distanceAfter < distanceBefore ? after : before);
}

ptrdiff_t TLineSeries::NearestByX(double X) const {
  if (Count() == 0) return -1;
  const TEvenKeys& keys = FPoints->Keys();
  const size_t after = keys.LowerBound(X);
  if (after == keys.size()) return static_cast<ptrdiff_t>(keys.size() - 1);
  if (after == 0) return 0;
  const size_t before = after - 1;
  // Example with step 0.5 and X 1.2: LowerBound gives index 3 (key 1.5), so before is 2 (key 1.0).
  // The distances are 0.3 and 0.2, so index 2 is returned; ties go to the earlier point.
  return static_cast<ptrdiff_t>(keys[after] - X < X - keys[before] ? after : before);
}

bool TLineSeries::ValueExtent(double& Low, double& High) const {
  // The extent covers every point, not just the visible range; it is false when there are no
  // points.
  return FPoints && FPoints->Pyramid().RangeExtent(0, FPoints->Count(), Low, High);
}

void TLineSeries::UpdateView(double KeyLow, double KeyHigh, int Columns) {
  if (FViewValid && KeyLow == FViewLow && KeyHigh == FViewHigh && Columns == FViewColumns) return;
  QVector<QCPGraphData> data;
  if (FPoints) {
    size_t first = 0, last = 0;
    VisibleIndexRange(FPoints->Keys(), KeyLow, KeyHigh, first, last);
    const std::vector<TChartPoint> points =
        Decimate(FPoints->Keys(), FPoints->Values(), FPoints->Pyramid(), first, last, Columns);
    data.reserve(static_cast<qsizetype>(points.size()));
    for (const TChartPoint& point : points) data.append(QCPGraphData(point.X, point.Y));
  }
  // Passing true for sorted is valid because Decimate's points never decrease in X: each pair
  // shares its run's first X, and the closing point is the last sample.
  FGraph->data()->set(data, true);
  FViewValid = true;
  FViewLow = KeyLow;
  FViewHigh = KeyHigh;
  FViewColumns = Columns;
}
