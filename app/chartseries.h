// A line series of the flight chart: its points (shared, never changed once made), and the
// QCPGraph that draws them.
//
// The graph never holds the full data: before each replot UpdateView() hands it the points
// of the visible key range reduced to a few per pixel column (see chartdecimation.h), so a
// million-point series redraws as fast as a thousand-point one.
#pragma once

#include <QColor>
#include <QString>
#include <cstddef>
#include <memory>

#include "app/chartdecimation.h"

class QCustomPlot;
class QCPGraph;

class TLineSeries {
 public:
  TLineSeries(QCustomPlot* Chart, const QString& Title, const QColor& Color, int LineWidth);
  TLineSeries(const TLineSeries&) = delete;
  TLineSeries& operator=(const TLineSeries&) = delete;

  QCPGraph* Graph() const { return FGraph; }
  QString Title() const;
  QColor Color() const;
  int LineWidth() const;

  void Clear();
  // Shows Points instead of the points shown so far (none: empty).
  void SetPoints(std::shared_ptr<const TSeriesPoints> Points);
  const std::shared_ptr<const TSeriesPoints>& Points() const { return FPoints; }
  size_t Count() const { return FPoints ? FPoints->Count() : 0; }
  double XValue(size_t Index) const { return FPoints->Keys()[Index]; }
  double YValue(size_t Index) const { return FPoints->Values()[Index]; }

  bool Active() const;
  void SetActive(bool Value);

  // The point nearest to the pixel column PixelX of the chart, by horizontal distance only
  // (ties go to the earlier point); -1 when the series is empty.
  ptrdiff_t NearestByPixelX(double PixelX) const;
  // The point whose X is nearest to X (ties go to the earlier point); -1 when the series is empty.
  ptrdiff_t NearestByX(double X) const;

  // Lowest and highest Y of all points; false when empty.
  bool ValueExtent(double& Low, double& High) const;

  // Gives the graph the points to draw for the key range [KeyLow, KeyHigh] on Columns pixel
  // columns; does nothing when neither the data nor the view changed since the last call.
  void UpdateView(double KeyLow, double KeyHigh, int Columns);

 private:
  QCPGraph* FGraph;  // owned by the chart
  std::shared_ptr<const TSeriesPoints> FPoints;  // null while empty
  bool FViewValid = false;
  double FViewLow = 0;
  double FViewHigh = 0;
  int FViewColumns = 0;
};
