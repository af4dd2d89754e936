// The value cursor of the flight chart: the hint text listing the values under the mouse and
// the vertical line that marks the record they belong to.
#pragma once

#include <QColor>
#include <QLocale>
#include <QString>
#include <vector>

class QCustomPlot;
class QCPItemStraightLine;
class QCPLayer;
class TLineSeries;

// A vertical line at an X of the key axis, drawn on a buffered layer of its own above the
// series: moving it repaints that layer only, never the series.
class TCursorLine {
 public:
  TCursorLine(QCustomPlot* Chart, const QColor& Color);

  double Position() const { return FPosition; }
  // Moves the line and redraws its layer.
  void SetPosition(double X);
  QCPItemStraightLine* Item() const { return FItem; }
  QCPLayer* Layer() const { return FLayer; }

 private:
  QCPLayer* FLayer;
  QCPItemStraightLine* FItem;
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

// A chart value as the hint shows it: up to 15 significant digits, no trailing zeros, the
// locale's decimal separator and no digit grouping.
QString FormatHintValue(double Value, QLocale Locale);
