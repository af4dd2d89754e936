/*
 * Draws the value cursor and builds the hint text for the flight chart. TCursorLine puts its line
 * items on a buffered "cursor" layer, with one item per pane, and SetPosition moves them all
 * together and repaints only that layer. BuildValueHint and BuildValueHintAt both walk the series
 * in order and skip inactive ones. Each point they find adds a line through AddHintLine, so
 * CursorX ends at the point of the last active series that had one.
 */
#include "app/chartcursor.h"

#include <qcustomplot.h>

#include "app/chartseries.h"

TCursorLine::TCursorLine(QCustomPlot* Chart, const QColor& Color) : FChart(Chart), FColor(Color) {
  // limAbove inserts "cursor" directly above "main", so the line is drawn over the graphs.
  Chart->addLayer(QStringLiteral("cursor"), Chart->layer(QStringLiteral("main")),
                  QCustomPlot::limAbove);
  FLayer = Chart->layer(QStringLiteral("cursor"));
  // A buffered layer lets SetPosition call FLayer->replot() and repaint the line alone, leaving
  // the graphs' pixels cached.
  FLayer->setMode(QCPLayer::lmBuffered);
  FItems.push_back(AddItem(Chart->axisRect()));
}

QCPItemStraightLine* TCursorLine::AddItem(QCPAxisRect* Rect) {
  auto* item = new QCPItemStraightLine(FChart);  // owned by the chart
  item->setLayer(FLayer);
  item->setPen(QPen(FColor));
  item->setSelectable(false);
  item->setClipAxisRect(Rect);
  // X in data units of the pane's key axis, Y from the bottom to the top of its rectangle.
  for (QCPItemPosition* point : {item->point1, item->point2}) {
    point->setAxes(Rect->axis(QCPAxis::atBottom), Rect->axis(QCPAxis::atLeft));
    point->setAxisRect(Rect);
    point->setTypeX(QCPItemPosition::ptPlotCoords);
    // With an axis-rect ratio, Y 0 is the rectangle's top and 1 its bottom, so the line always
    // spans the whole pane height, whatever the value range.
    point->setTypeY(QCPItemPosition::ptAxisRectRatio);
  }
  // New items start at the current FPosition, so panes added later by SetAxisRects show the line
  // at the same X as the others.
  item->point1->setCoords(FPosition, 1);
  item->point2->setCoords(FPosition, 0);
  return item;
}

void TCursorLine::SetAxisRects(const std::vector<QCPAxisRect*>& Rects) {
  // The first item stays on the chart's first rectangle; the others are made anew.
  while (FItems.size() > 1) {
    FChart->removeItem(FItems.back());
    FItems.pop_back();
  }
  // The loop starts at 1 because Rects[0] is the first rectangle, which FItems[0] already uses; an
  // empty or one-element list leaves just that item.
  for (size_t i = 1; i < Rects.size(); ++i) FItems.push_back(AddItem(Rects[i]));
}

void TCursorLine::SetPosition(double X) {
  FPosition = X;
  for (QCPItemStraightLine* item : FItems) {
    item->point1->setCoords(X, 1);
    item->point2->setCoords(X, 0);
  }
  FLayer->replot();
}

QString FormatHintValue(double Value, QLocale Locale) {
  // Locale is a by-value copy, so switching off grouping does not change the caller's locale;
  // 1234.5 gives "1234.5", never "1,234.5".
  Locale.setNumberOptions(Locale.numberOptions() | QLocale::OmitGroupSeparator);
  return Locale.toString(Value, 'g', 15);
}

namespace {

void AddHintLine(TValueHint& Hint, const TLineSeries& Line, size_t Index, const QLocale& Locale) {
  Hint.Text += QLatin1Char(' ') + Line.Title() + QLatin1Char('=') +
               FormatHintValue(Line.YValue(Index), Locale) + QStringLiteral("\r\n");
  Hint.HasPoint = true;
  Hint.CursorX = Line.XValue(Index);
}

}  // namespace

TValueHint BuildValueHint(const std::vector<const TLineSeries*>& Series, double PixelX,
                          const QLocale& Locale) {
  TValueHint hint;
  for (const TLineSeries* line : Series) {
    if (!line->Active()) continue;
    // A negative index means the series has no points, so it adds nothing to the hint.
    const ptrdiff_t index = line->NearestByPixelX(PixelX);
    if (index >= 0) AddHintLine(hint, *line, static_cast<size_t>(index), Locale);
  }
  return hint;
}

TValueHint BuildValueHintAt(const std::vector<const TLineSeries*>& Series, size_t Index,
                            const QLocale& Locale) {
  TValueHint hint;
  for (const TLineSeries* line : Series) {
    // A series with fewer than Index + 1 points is left out of the hint silently.
    if (line->Active() && Index < line->Count()) AddHintLine(hint, *line, Index, Locale);
  }
  return hint;
}
