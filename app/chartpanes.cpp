#include "app/chartpanes.h"

#include <qcustomplot.h>

#include <algorithm>

#include "app/chartcursor.h"
#include "app/chartseries.h"

namespace {

// Ticks of a value axis: the default for the single chart, fewer in the low stacked panes.
constexpr int kSingleChartValueTicks = 5;
constexpr int kPaneValueTicks = 3;

}  // namespace

TChartPanes::TChartPanes(QCustomPlot* Chart, std::vector<TPaneSeries> Series, TCursorLine* Cursor)
    : QObject(Chart), FChart(Chart), FSeries(std::move(Series)), FCursor(Cursor),
      FMargins(new QCPMarginGroup(Chart)) {
  FChart->axisRect()->setMarginGroup(QCP::msLeft | QCP::msRight, FMargins);
  connect(FChart->xAxis, qOverload<const QCPRange&>(&QCPAxis::rangeChanged), this,
          &TChartPanes::FollowMasterRange);
}

void TChartPanes::SetSeparate(bool Value) {
  FSeparate = Value;
  Arrange();
}

std::vector<QCPAxisRect*> TChartPanes::Panes() const {
  std::vector<QCPAxisRect*> panes{FChart->axisRect()};
  panes.insert(panes.end(), FExtraPanes.begin(), FExtraPanes.end());
  return panes;
}

void TChartPanes::Arrange() {
  // Everything back on the first rectangle before the other panes are removed: a graph or an
  // item must never be left on the axes of a removed pane.
  for (const TPaneSeries& pane : FSeries) {
    pane.Series->Graph()->setKeyAxis(FChart->xAxis);
    pane.Series->Graph()->setValueAxis(FChart->yAxis);
  }
  FCursor->SetAxisRects({FChart->axisRect()});
  for (QCPItemText* title : FTitles) FChart->removeItem(title);
  FTitles.clear();
  for (QCPAxisRect* pane : FExtraPanes) FChart->plotLayout()->remove(pane);
  FExtraPanes.clear();
  FChart->plotLayout()->simplify();

  std::vector<const TPaneSeries*> shown;
  for (const TPaneSeries& pane : FSeries) {
    if (pane.Series->Active()) shown.push_back(&pane);
  }
  if (!FSeparate) {
    SetUpPane(FChart->axisRect(), nullptr, true);
    return;
  }
  const size_t paneCount = std::max<size_t>(shown.size(), 1);
  for (size_t i = 1; i < paneCount; ++i) {
    auto* pane = new QCPAxisRect(FChart);
    FChart->plotLayout()->addElement(static_cast<int>(i), 0, pane);
    pane->setMarginGroup(QCP::msLeft | QCP::msRight, FMargins);
    FExtraPanes.push_back(pane);
  }
  const std::vector<QCPAxisRect*> panes = Panes();
  for (size_t i = 0; i < panes.size(); ++i)
    SetUpPane(panes[i], i < shown.size() ? shown[i] : nullptr, i + 1 == panes.size());
  FCursor->SetAxisRects(panes);
}

void TChartPanes::SetUpPane(QCPAxisRect* Pane, const TPaneSeries* Shown, bool Bottom) {
  QCPAxis* timeAxis = Pane->axis(QCPAxis::atBottom);
  QCPAxis* valueAxis = Pane->axis(QCPAxis::atLeft);
  if (Shown) {
    Shown->Series->Graph()->setKeyAxis(timeAxis);
    Shown->Series->Graph()->setValueAxis(valueAxis);
  }
  if (FSeparate) {
    auto* title = new QCPItemText(FChart);  // owned by the chart
    title->setLayer(QStringLiteral("legend"));
    title->setSelectable(false);
    title->setClipAxisRect(Pane);
    title->position->setType(QCPItemPosition::ptAxisRectRatio);
    title->position->setAxisRect(Pane);
    title->position->setCoords(0, 0);
    title->setPositionAlignment(Qt::AlignLeft | Qt::AlignTop);
    title->setPadding(QMargins(4, 1, 4, 1));
    // A light veil keeps the title readable over the curve it may cover.
    title->setBrush(QColor(255, 255, 255, 210));
    title->setText(Shown ? Shown->AxisTitle : QString());
    title->setVisible(Shown != nullptr);
    FTitles.push_back(title);
  }
  valueAxis->ticker()->setTickCount(FSeparate ? kPaneValueTicks : kSingleChartValueTicks);
  // One time axis for all: only the bottom pane labels it.
  timeAxis->setTickLabels(Bottom);
  if (Pane == FChart->axisRect()) return;
  timeAxis->setTicker(FChart->xAxis->ticker());
  timeAxis->setRange(FChart->xAxis->range());
  Pane->setRangeDrag(Qt::Horizontal);
  Pane->setRangeZoom(Qt::Horizontal);
  Pane->setRangeDragAxes({FChart->xAxis}, {});
  Pane->setRangeZoomAxes({FChart->xAxis}, {});
}

QStringList TChartPanes::AxisTitles() const {
  if (FTitles.empty()) return {QString()};
  QStringList titles;
  for (const QCPItemText* title : FTitles) titles << title->text();
  return titles;
}

void TChartPanes::FollowMasterRange() {
  // Read from the axis rather than the signal: the navigator may have clamped the range since.
  const QCPRange range = FChart->xAxis->range();
  for (QCPAxisRect* pane : FExtraPanes) pane->axis(QCPAxis::atBottom)->setRange(range);
}
