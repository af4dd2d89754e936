// The arrangement of the flight chart's series: all in one axis rectangle, or each shown series in
// a stacked pane of its own ("separate scales") with its own value axis titled with the quantity
// and its unit. The title stands on a row of its own above its pane, level with the plotting
// area's left edge, so that it never covers the data; turned along the value axis it would not
// fit the height of six panes.
//
// The chart's first axis rectangle is always the top pane and its bottom axis the master of the
// time axis: the other panes follow its range, and the wheel and drag in any pane act on it, so
// that a zoom or pan moves all panes at once. The panes' left and right margins are kept equal,
// so that one pixel column is the same time in every pane.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <vector>

class QCustomPlot;
class QCPAxisRect;
class QCPTextElement;
class QCPMarginGroup;
class TCursorLine;
class TLineSeries;

class TChartPanes : public QObject {
  Q_OBJECT

 public:
  struct TPaneSeries {
    TLineSeries* Series;
    QString AxisTitle;  // the value axis title of its own pane: quantity and unit
  };

  TChartPanes(QCustomPlot* Chart, std::vector<TPaneSeries> Series, TCursorLine* Cursor);

  bool Separate() const { return FSeparate; }
  // Switches between the single chart and the stacked panes; does not replot.
  void SetSeparate(bool Value);
  // Puts the series where they belong now: call after a series was shown or hidden.
  void Arrange();
  // The axis rectangles in use, top to bottom (one in the single chart).
  std::vector<QCPAxisRect*> Panes() const;
  // The value axis title of each pane, top to bottom; "" for the single chart and for a pane
  // without a shown series.
  QStringList AxisTitles() const;
  // The title rows of the panes, top to bottom (none in the single chart).
  const std::vector<QCPTextElement*>& TitleElements() const { return FTitles; }

 private:
  void SetUpPane(QCPAxisRect* Pane, const TPaneSeries* Shown, bool Bottom);
  // A title row for a pane, in the chart's font; "" for a pane without a shown series.
  QCPTextElement* MakeTitle(const QString& Text);
  void FollowMasterRange();

  QCustomPlot* FChart;
  std::vector<TPaneSeries> FSeries;
  TCursorLine* FCursor;
  QCPMarginGroup* FMargins;            // owned by the chart
  std::vector<QCPAxisRect*> FExtraPanes;  // below the first one, owned by the chart's layout
  std::vector<QCPTextElement*> FTitles;   // one per pane in separate panes, owned by the chart's layout
  bool FSeparate = false;
};
