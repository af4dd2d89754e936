// The flight's events as marks: a colour per kind (the events pane shows it beside each event),
// small triangles along the bottom of the chart's plotting areas for mode changes and battery
// events, and dots on the flight path for every event with a position.
//
// The chart's marks are a layerable of their own on a layer over the axes' ticks, sharing the
// axes' buffer: a cursor move repaints the cursor's buffer only and never draws the marks again. A replot draws at most one mark of a kind per pixel column (a run of
// marked columns as one shape), so a hundred thousand mode changes draw as fast as a dozen.
#pragma once

#include <qcustomplot.h>

#include <QColor>
#include <cstdint>
#include <vector>

#include "app/trackdrawing.h"
#include "export/flightevents.h"

class TChartPanes;

// The colour of a kind's marks and of its swatch in the events pane.
QColor EventColor(TFlightEventKind Kind);
// Whether a kind is marked on the chart's time axis: mode changes and battery events.
bool MarkedOnChart(TFlightEventKind Kind);

// The marks of Events on the flight path: one per event with a position, at its record; the
// marks of rarer kinds come after (and are drawn over) mode and state changes.
std::vector<TTrackMark> TrackMarksOf(const std::vector<TFlightEvent>& Events);

class TChartEventMarks : public QCPLayerable {
 public:
  // Draws into every pane Panes has, on a layer "events" made above the chart's "axes" layer.
  TChartEventMarks(QCustomPlot* Chart, const TChartPanes* Panes);

  // Keeps the events marked on the chart (in record order, at X = record / 2); does not replot.
  void SetEvents(const std::vector<TFlightEvent>& Events);
  size_t Count() const { return FKeys.size(); }
  double Key(size_t Index) const { return FKeys[Index]; }
  TFlightEventKind Kind(size_t Index) const { return FKinds[Index]; }

  // The height of the tallest mark above the plotting area's bottom edge, in pixels.
  static constexpr int kTallestMark = 11;

 protected:
  QRect clipRect() const override;
  void applyDefaultAntialiasingHint(QCPPainter* Painter) const override;
  void draw(QCPPainter* Painter) override;

 private:
  // Which kinds (bits of their chart shapes) have a mark in each pixel column of Pane.
  void FindMarkedColumns(QCPAxisRect* Pane);
  void DrawPane(QCPPainter* Painter, QCPAxisRect* Pane);

  const TChartPanes* FPanes;
  std::vector<double> FKeys;  // ascending
  std::vector<TFlightEventKind> FKinds;
  std::vector<uint8_t> FColumns;  // per pixel column of the pane being drawn, with a margin
};
