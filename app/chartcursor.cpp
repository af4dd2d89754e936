#include "app/chartcursor.h"

#include <qcustomplot.h>

#include "app/chartseries.h"

TCursorLine::TCursorLine(QCustomPlot* Chart, const QColor& Color) {
  Chart->addLayer(QStringLiteral("cursor"), Chart->layer(QStringLiteral("main")),
                  QCustomPlot::limAbove);
  FLayer = Chart->layer(QStringLiteral("cursor"));
  FLayer->setMode(QCPLayer::lmBuffered);
  FItem = new QCPItemStraightLine(Chart);  // owned by the chart
  FItem->setLayer(FLayer);
  FItem->setPen(QPen(Color));
  FItem->setSelectable(false);
  // X in data units of the key axis, Y from the bottom to the top of the axis rectangle.
  for (QCPItemPosition* Point : {FItem->point1, FItem->point2}) {
    Point->setTypeX(QCPItemPosition::ptPlotCoords);
    Point->setTypeY(QCPItemPosition::ptAxisRectRatio);
  }
  FItem->point1->setCoords(0, 1);
  FItem->point2->setCoords(0, 0);
}

void TCursorLine::SetPosition(double X) {
  FPosition = X;
  FItem->point1->setCoords(X, 1);
  FItem->point2->setCoords(X, 0);
  FLayer->replot();
}

QString FormatHintValue(double Value, QLocale Locale) {
  Locale.setNumberOptions(Locale.numberOptions() | QLocale::OmitGroupSeparator);
  return Locale.toString(Value, 'g', 15);
}

TValueHint BuildValueHint(const std::vector<const TLineSeries*>& Series, double PixelX,
                          const QLocale& Locale) {
  TValueHint Hint;
  for (const TLineSeries* Line : Series) {
    if (!Line->Active()) continue;
    const ptrdiff_t Index = Line->NearestByPixelX(PixelX);
    if (Index < 0) continue;
    const size_t i = static_cast<size_t>(Index);
    Hint.Text += QLatin1Char(' ') + Line->Title() + QLatin1Char('=') +
                 FormatHintValue(Line->YValue(i), Locale) + QStringLiteral("\r\n");
    Hint.HasPoint = true;
    Hint.CursorX = Line->XValue(i);
  }
  return Hint;
}
