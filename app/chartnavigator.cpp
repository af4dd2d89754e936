/*
 * Limits drag and wheel zoom to the key axis of the first axis rectangle and keeps every key range
 * inside the flight. Each rangeChanged of the key axis passes through KeyRangeChanged, which may
 * set a clamped range. FClamping makes the nested rangeChanged that this causes return at once.
 * Before each replot, UpdateSeriesViews gives every series the visible key range and the pixel
 * width, so each can decimate its points.
 */
#include "app/chartnavigator.h"

#include <qcustomplot.h>

#include <algorithm>
#include <vector>

#include "app/chartseries.h"

TChartNavigator::TChartNavigator(QCustomPlot* Chart, std::vector<TLineSeries*> Series)
    : QObject(Chart), FChart(Chart), FSeries(std::move(Series)) {
  FChart->setInteractions(QCP::iRangeDrag | QCP::iRangeZoom);
  FChart->axisRect()->setRangeDrag(Qt::Horizontal);
  FChart->axisRect()->setRangeZoom(Qt::Horizontal);
  connect(FChart->xAxis, qOverload<const QCPRange&>(&QCPAxis::rangeChanged), this,
          &TChartNavigator::KeyRangeChanged);
  connect(FChart, &QCustomPlot::beforeReplot, this, &TChartNavigator::UpdateSeriesViews);
  connect(FChart, &QCustomPlot::mouseDoubleClick, this, &TChartNavigator::DoubleClick);
}

// Takes the first series that has points, active or not, as the extent of all: its first and last
// X.
bool TChartNavigator::KeyExtent(double& Low, double& High) const {
  for (const TLineSeries* line : FSeries) {
    if (line->Count() == 0) continue;
    Low = line->XValue(0);
    High = line->XValue(line->Count() - 1);
    return true;
  }
  return false;
}

void TChartNavigator::ShowWholeFlight() {
  double low, high;
  if (KeyExtent(low, high)) {
    // A flight shorter than kMinKeySpan is widened around its middle: a single point at X 5 shows
    // 4 to 6.
    if (high - low < kMinKeySpan) {
      const double middle = (low + high) / 2;
      low = middle - kMinKeySpan / 2;
      high = middle + kMinKeySpan / 2;
    }
    FChart->xAxis->setRange(low, high);
  }
  FitValueAxis();
}

void TChartNavigator::FitValueAxis() {
  // Each value axis spans the active series drawn on it: one axis for all in the single chart,
  // one per series when they are stacked in panes of their own.
  struct TAxisExtent {
    QCPAxis* Axis;
    double Low;
    double High;
  };
  std::vector<TAxisExtent> extents;
  for (const TLineSeries* line : FSeries) {
    double low, high;
    if (!line->Active() || !line->ValueExtent(low, high)) continue;
    QCPAxis* axis = line->Graph()->valueAxis();
    const auto it = std::find_if(extents.begin(), extents.end(),
                                 [axis](const TAxisExtent& Extent) { return Extent.Axis == axis; });
    if (it == extents.end()) {
      extents.push_back({axis, low, high});
    } else {
      it->Low = std::min(it->Low, low);
      it->High = std::max(it->High, high);
    }
  }
  for (const TAxisExtent& extent : extents) {
    // A margin keeps the wide lines clear of the axis rectangle's edges.
    const double margin = extent.High > extent.Low ? (extent.High - extent.Low) * 0.05 : 1.0;
    extent.Axis->setRange(extent.Low - margin, extent.High + margin);
  }
}

void TChartNavigator::KeyRangeChanged(const QCPRange& NewRange) {
  if (FClamping) return;
  double low, high;
  if (!KeyExtent(low, high)) return;
  const double fullSpan = std::max(high - low, kMinKeySpan);
  // A zoom narrower than kMinKeySpan or wider than the flight is held at those limits. With a
  // flight of 0 to 100, a request of 0.5 wide becomes 2 wide around the same centre.
  const double span = std::clamp(NewRange.size(), std::min(kMinKeySpan, fullSpan), fullSpan);
  double lower = NewRange.center() - span / 2;
  // Keep the view inside the flight; a flight shorter than the narrowest span stays centred.
  if (high - low >= span) {
    // Example: a flight of 0 to 100 and a request of 90 to 130 (span 40) give lower 90, clamped to
    // 60, so the view is 60 to 100.
    lower = std::clamp(lower, low, high - span);
  } else {
    lower = (low + high) / 2 - span / 2;
  }
  // When the clamped range equals the request, nothing is set, so a drag inside the flight causes
  // no second range change.
  if (lower == NewRange.lower && lower + span == NewRange.upper) return;
  FClamping = true;
  FChart->xAxis->setRange(lower, lower + span);
  FClamping = false;
}

void TChartNavigator::UpdateSeriesViews() {
  // The axis rectangle may still have zero width before the first layout, so the widget width
  // stands in for the column count.
  int columns = FChart->axisRect()->width();
  if (columns <= 0) columns = FChart->width();
  const QCPRange range = FChart->xAxis->range();
  for (TLineSeries* line : FSeries) line->UpdateView(range.lower, range.upper, columns);
}

void TChartNavigator::DoubleClick(QMouseEvent* /*Event*/) {
  ShowWholeFlight();
  FChart->replot();
}
