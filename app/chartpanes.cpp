#include "app/chartpanes.h"

#include <qcustomplot.h>

#include <algorithm>

#include "app/chartcursor.h"
#include "app/chartseries.h"

namespace {

// Ticks of a value axis: the default for the single chart, fewer in the low stacked panes.
constexpr int kSingleChartValueTicks = 5;
constexpr int kPaneValueTicks = 3;
// Between a pane and the title of the next one below it.
constexpr int kTitleTopMargin = 4;
// The plotting area's smallest size: QCustomPlot's own for the single chart, lower for a pane.
constexpr QSize kMinimumChartSize(50, 50);
constexpr QSize kMinimumPaneSize(50, 8);

}  // namespace

TChartPanes::TChartPanes(QCustomPlot* Chart, std::vector<TPaneSeries> Series, TCursorLine* Cursor)
    : QObject(Chart), FChart(Chart), FSeries(std::move(Series)), FCursor(Cursor),
      FMargins(new QCPMarginGroup(Chart)) {
  FChart->axisRect()->setMarginGroup(QCP::msLeft | QCP::msRight, FMargins);
  // The rows of titles and panes are spaced by their own margins.
  FChart->plotLayout()->setRowSpacing(0);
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
  for (QCPTextElement* title : FTitles) FChart->plotLayout()->remove(title);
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
  // Rows top to bottom: a title, its pane, the next title, its pane...
  const size_t paneCount = std::max<size_t>(shown.size(), 1);
  QCPLayoutGrid* layout = FChart->plotLayout();
  layout->insertRow(0);
  for (size_t i = 1; i < paneCount; ++i) {
    auto* pane = new QCPAxisRect(FChart);
    layout->addElement(static_cast<int>(2 * i + 1), 0, pane);
    pane->setMarginGroup(QCP::msLeft | QCP::msRight, FMargins);
    FExtraPanes.push_back(pane);
  }
  const std::vector<QCPAxisRect*> panes = Panes();
  for (size_t i = 0; i < panes.size(); ++i) {
    const TPaneSeries* pane = i < shown.size() ? shown[i] : nullptr;
    layout->addElement(static_cast<int>(2 * i), 0, MakeTitle(pane ? pane->AxisTitle : QString()));
    SetUpPane(panes[i], pane, i + 1 == panes.size());
  }
  FCursor->SetAxisRects(panes);
}

QCPTextElement* TChartPanes::MakeTitle(const QString& Text) {
  auto* title = new QCPTextElement(FChart, Text, FChart->font());
  title->setTextFlags(Qt::AlignLeft | Qt::AlignBottom);
  title->setTextColor(Qt::black);
  // Level with the plotting areas' left edge, as the panes' margins are kept equal.
  title->setMarginGroup(QCP::msLeft | QCP::msRight, FMargins);
  title->setMargins(QMargins(0, kTitleTopMargin, 0, 0));
  title->setAutoMargins(QCP::msLeft | QCP::msRight);
  title->setSelectable(false);
  FTitles.push_back(title);
  return title;
}

void TChartPanes::SetUpPane(QCPAxisRect* Pane, const TPaneSeries* Shown, bool Bottom) {
  QCPAxis* timeAxis = Pane->axis(QCPAxis::atBottom);
  QCPAxis* valueAxis = Pane->axis(QCPAxis::atLeft);
  if (Shown) {
    Shown->Series->Graph()->setKeyAxis(timeAxis);
    Shown->Series->Graph()->setValueAxis(valueAxis);
  }
  if (FSeparate) {
    // Under its title a pane needs room above the plot only for half its top tick label, and
    // above the next title only for its ticks, which point inwards: the bottom pane alone labels
    // the time axis.
    const int halfLabel = QFontMetrics(valueAxis->tickLabelFont()).height() / 2;
    Pane->setAutoMargins(Bottom ? QCP::msLeft | QCP::msRight | QCP::msBottom : QCP::msLeft | QCP::msRight);
    Pane->setMargins(QMargins(0, halfLabel, 0, halfLabel));
    // Six panes in a low window: the panes give up height before their titles do.
    Pane->setMinimumSize(kMinimumPaneSize);
  } else {
    Pane->setAutoMargins(QCP::msAll);
    Pane->setMinimumSize(kMinimumChartSize);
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
  for (const QCPTextElement* title : FTitles) titles << title->text();
  return titles;
}

void TChartPanes::FollowMasterRange() {
  // Read from the axis rather than the signal: the navigator may have clamped the range since.
  const QCPRange range = FChart->xAxis->range();
  for (QCPAxisRect* pane : FExtraPanes) pane->axis(QCPAxis::atBottom)->setRange(range);
}
