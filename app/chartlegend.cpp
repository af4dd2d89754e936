/*
 * Paints the legend as one row per series, in series order. Each row holds a swatch line in the
 * series' pen width and an elided title, both greyed while the series is inactive. SeriesChanged
 * rebuilds the accessible description from the active titles and schedules a repaint.
 */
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
  // Called here as well, so the accessible description is set before the first show.
  SeriesChanged();
}

void TChartLegend::SeriesChanged() {
  QStringList shown;
  for (const TLineSeries* line : FSeries) {
    if (line->Active()) shown << line->Title();
  }
  setAccessibleDescription(shown.isEmpty() ? tr("No series shown")
                                           : tr("Shown: %1").arg(shown.join(QStringLiteral(", "))));
  update();
}

void TChartLegend::paintEvent(QPaintEvent* /*Event*/) {
  QPainter painter(this);
  painter.setPen(palette().color(QPalette::Mid));
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
  const QFontMetrics metrics = fontMetrics();
  // Rows are the font height plus 4: with a 16 px font each row is 20 px, the first starting at y
  // 6 and the second at 26.
  const int rowHeight = metrics.height() + 4;
  int top = kMargin;
  for (const TLineSeries* line : FSeries) {
    const bool shown = line->Active();
    const int middle = top + rowHeight / 2;
    QPen pen(shown ? line->Color() : palette().color(QPalette::Disabled, QPalette::Text));
    pen.setWidth(line->LineWidth());
    painter.setPen(pen);
    painter.drawLine(kMargin, middle, kMargin + kSwatchWidth, middle);
    painter.setPen(palette().color(shown ? QPalette::Active : QPalette::Disabled, QPalette::Text));
    // The text starts after the swatch and two margins (x 34). Its width leaves three margins and
    // the swatch: in a 200 px legend it gets 160 px before eliding.
    const QRect textRect(kMargin * 2 + kSwatchWidth, top, width() - kMargin * 3 - kSwatchWidth,
                         rowHeight);
    painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
                     metrics.elidedText(line->Title(), Qt::ElideRight, textRect.width()));
    top += rowHeight;
  }
}
