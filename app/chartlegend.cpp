#include "app/chartlegend.h"

#include <QPainter>
#include <QStringList>

#include "app/chartseries.h"

namespace {

constexpr int kMargin = 6;
constexpr int kSwatchWidth = 22;

}  // namespace

TChartLegend::TChartLegend(std::vector<const TLineSeries*> Series, QWidget* Parent)
    : QWidget(Parent), FSeries(std::move(Series)) {
  setAutoFillBackground(true);
  setBackgroundRole(QPalette::Base);
  SeriesChanged();
}

void TChartLegend::SeriesChanged() {
  QStringList Shown;
  for (const TLineSeries* Line : FSeries) {
    if (Line->Active()) Shown << Line->Title();
  }
  setAccessibleDescription(Shown.isEmpty() ? tr("No series shown")
                                           : tr("Shown: %1").arg(Shown.join(QStringLiteral(", "))));
  update();
}

void TChartLegend::paintEvent(QPaintEvent* /*Event*/) {
  QPainter Painter(this);
  Painter.setPen(palette().color(QPalette::Mid));
  Painter.drawRect(rect().adjusted(0, 0, -1, -1));
  const QFontMetrics Metrics = fontMetrics();
  const int RowHeight = Metrics.height() + 4;
  int Top = kMargin;
  for (const TLineSeries* Line : FSeries) {
    const bool Shown = Line->Active();
    const int Middle = Top + RowHeight / 2;
    QPen Pen(Shown ? Line->Color() : palette().color(QPalette::Disabled, QPalette::Text));
    Pen.setWidth(Line->LineWidth());
    Painter.setPen(Pen);
    Painter.drawLine(kMargin, Middle, kMargin + kSwatchWidth, Middle);
    Painter.setPen(palette().color(Shown ? QPalette::Active : QPalette::Disabled, QPalette::Text));
    const QRect TextRect(kMargin * 2 + kSwatchWidth, Top, width() - kMargin * 3 - kSwatchWidth,
                         RowHeight);
    Painter.drawText(TextRect, Qt::AlignVCenter | Qt::AlignLeft,
                     Metrics.elidedText(Line->Title(), Qt::ElideRight, TextRect.width()));
    Top += RowHeight;
  }
}
