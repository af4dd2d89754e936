// Zoom and pan of the flight chart along its time axis, and the fitting of both axes.
//
// The mouse wheel zooms and a drag pans the key (time) axis only, kept inside the flight;
// a double-click shows the whole flight again. Each value axis spans the shown series drawn on
// it. Before every replot the series get the points of the visible range.
#pragma once

#include <QObject>
#include <vector>

class QCustomPlot;
class QCPRange;
class QMouseEvent;
class TLineSeries;

class TChartNavigator : public QObject {
  Q_OBJECT

 public:
  TChartNavigator(QCustomPlot* Chart, std::vector<TLineSeries*> Series);

  // Sets the key axis to the whole extent of the series and the value axis to the shown ones.
  void ShowWholeFlight();
  // Sets each value axis to the extent of its active series (unchanged when none has points).
  void FitValueAxis();

  // The narrowest key span a zoom may reach.
  static constexpr double kMinKeySpan = 2.0;

 private:
  bool KeyExtent(double& Low, double& High) const;
  void KeyRangeChanged(const QCPRange& NewRange);
  void UpdateSeriesViews();
  void DoubleClick(QMouseEvent* Event);

  QCustomPlot* FChart;
  std::vector<TLineSeries*> FSeries;
  bool FClamping = false;
};
