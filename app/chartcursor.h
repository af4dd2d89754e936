// The value cursor of the flight chart: the hint text listing the values under the mouse and
// the vertical line that marks the record they belong to.
#pragma once

#include <QColor>
#include <QLocale>
#include <QString>
#include <cstddef>
#include <vector>

class QCustomPlot;
class QCPAxisRect;
class QCPItemStraightLine;
class QCPLayer;
class TLineSeries;

// A vertical line at an X of the key axis, drawn on a buffered layer of its own above the
// series: moving it repaints that layer only, never the series. With the series in stacked
// panes the line runs through every pane (one line item per pane, all at the same X).
class TCursorLine {
 public:
  TCursorLine(QCustomPlot* Chart, const QColor& Color);

  double Position() const { return FPosition; }
  // Moves the line and redraws its layer.
  void SetPosition(double X);
  // The panes the line runs through, top to bottom; the chart's first axis rectangle always
  // comes first. Items of panes no longer listed are removed before their pane is.
  void SetAxisRects(const std::vector<QCPAxisRect*>& Rects);
  // The line item of the first pane, and all of them.
  QCPItemStraightLine* Item() const { return FItems.front(); }
  const std::vector<QCPItemStraightLine*>& Items() const { return FItems; }
  QCPLayer* Layer() const { return FLayer; }

 private:
  QCPItemStraightLine* AddItem(QCPAxisRect* Rect);

  QCustomPlot* FChart;
  QCPLayer* FLayer;
  QColor FColor;
  std::vector<QCPItemStraightLine*> FItems;  // owned by the chart
  double FPosition = 0;
};

struct TValueHint {
  QString Text;           // " <title>=<value>\r\n" per active series, in series order
  bool HasPoint = false;  // at least one active series had a point
  double CursorX = 0;     // X of the point found for the last active series
};

// The values of the active series at pixel column PixelX (nearest point by horizontal
// distance), in Locale's general number format.
TValueHint BuildValueHint(const std::vector<const TLineSeries*>& Series, double PixelX,
                          const QLocale& Locale);

// The same hint for the point at Index of every active series (the series share their X
// values, one point per record): the hint of a record chosen elsewhere than on the chart.
TValueHint BuildValueHintAt(const std::vector<const TLineSeries*>& Series, size_t Index,
                            const QLocale& Locale);

// A chart value as the hint shows it: up to 15 significant digits, no trailing zeros, the
// locale's decimal separator and no digit grouping.
QString FormatHintValue(double Value, QLocale Locale);
