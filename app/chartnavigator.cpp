#include "app/chartnavigator.h"

#include <qcustomplot.h>

#include <algorithm>
#include <limits>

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

bool TChartNavigator::KeyExtent(double& Low, double& High) const {
  for (const TLineSeries* Line : FSeries) {
    if (Line->Count() == 0) continue;
    Low = Line->XValue(0);
    High = Line->XValue(Line->Count() - 1);
    return true;
  }
  return false;
}

void TChartNavigator::ShowWholeFlight() {
  double Low, High;
  if (KeyExtent(Low, High)) {
    if (High - Low < kMinKeySpan) {
      const double Middle = (Low + High) / 2;
      Low = Middle - kMinKeySpan / 2;
      High = Middle + kMinKeySpan / 2;
    }
    FChart->xAxis->setRange(Low, High);
  }
  FitValueAxis();
}

void TChartNavigator::FitValueAxis() {
  double Low = std::numeric_limits<double>::infinity();
  double High = -Low;
  bool Found = false;
  for (const TLineSeries* Line : FSeries) {
    double SeriesLow, SeriesHigh;
    if (!Line->Active() || !Line->ValueExtent(SeriesLow, SeriesHigh)) continue;
    Low = std::min(Low, SeriesLow);
    High = std::max(High, SeriesHigh);
    Found = true;
  }
  if (!Found) return;
  // A margin keeps the wide lines clear of the axis rectangle's edges.
  const double Margin = High > Low ? (High - Low) * 0.05 : 1.0;
  FChart->yAxis->setRange(Low - Margin, High + Margin);
}

void TChartNavigator::KeyRangeChanged(const QCPRange& NewRange) {
  if (FClamping) return;
  double Low, High;
  if (!KeyExtent(Low, High)) return;
  const double FullSpan = std::max(High - Low, kMinKeySpan);
  const double Span = std::clamp(NewRange.size(), std::min(kMinKeySpan, FullSpan), FullSpan);
  double Lower = NewRange.center() - Span / 2;
  // Keep the view inside the flight; a flight shorter than the narrowest span stays centred.
  if (High - Low >= Span) {
    Lower = std::clamp(Lower, Low, High - Span);
  } else {
    Lower = (Low + High) / 2 - Span / 2;
  }
  if (Lower == NewRange.lower && Lower + Span == NewRange.upper) return;
  FClamping = true;
  FChart->xAxis->setRange(Lower, Lower + Span);
  FClamping = false;
}

void TChartNavigator::UpdateSeriesViews() {
  int Columns = FChart->axisRect()->width();
  if (Columns <= 0) Columns = FChart->width();
  const QCPRange Range = FChart->xAxis->range();
  for (TLineSeries* Line : FSeries) Line->UpdateView(Range.lower, Range.upper, Columns);
}

void TChartNavigator::DoubleClick(QMouseEvent* /*Event*/) {
  ShowWholeFlight();
  FChart->replot();
}
