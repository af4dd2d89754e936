#include "app/eventmarks.h"

#include <QPolygonF>
#include <algorithm>
#include <cmath>
#include <iterator>

#include "app/chartpanes.h"

namespace {

using TKind = TFlightEventKind;

// ---- the looks of the kinds, in kind order

struct TEventLook {
  TKind Kind;
  QRgb Color;
  int PathLayer;  // on the path, marks of a higher layer are drawn over those of a lower one
};

// Changes of mode and state are the common marks and go under the rarer ones; the battery's
// warning colours are kept for the battery.
constexpr QRgb kExtremeColor = qRgb(225, 175, 0);
constexpr TEventLook kLooks[] = {
    {TKind::Mode, qRgb(0, 110, 150), 0},
    {TKind::State, qRgb(120, 120, 120), 0},
    {TKind::PositionLost, qRgb(150, 90, 40), 1},
    {TKind::PositionRegained, qRgb(150, 90, 40), 1},
    {TKind::BatteryLow, qRgb(255, 140, 0), 3},
    {TKind::BatteryCritical, qRgb(190, 0, 0), 3},
    {TKind::MaxAltitude, kExtremeColor, 2},
    {TKind::MaxSpeed, kExtremeColor, 2},
    {TKind::MaxCurrent, kExtremeColor, 2},
    {TKind::MinVoltage, kExtremeColor, 2},
    {TKind::MaxDistance, kExtremeColor, 2},
};
static_assert(std::size(kLooks) == kFlightEventKinds, "every kind has its look");
static_assert(std::ranges::all_of(kLooks, [](const TEventLook& L) { return &L - kLooks == static_cast<int>(L.Kind); }),
              "the table is in kind order");

const TEventLook& LookOf(TKind Kind) { return kLooks[static_cast<size_t>(Kind)]; }

// ---- the chart's marks: triangles standing on the plotting area's bottom edge, in drawing order

struct TChartMark {
  TKind Kind;
  int Height;
  int HalfWidth;
};

constexpr TChartMark kChartMarks[] = {
    {TKind::Mode, 8, 5},
    {TKind::BatteryLow, TChartEventMarks::kTallestMark, 6},
    {TKind::BatteryCritical, TChartEventMarks::kTallestMark, 6},
};
static_assert(std::size(kChartMarks) <= 8, "a column holds one bit per chart mark");

// Columns beyond either edge of the plotting area whose marks reach into it.
constexpr int kColumnMargin = 7;

int ChartMarkIndex(TKind Kind) {
  for (size_t i = 0; i < std::size(kChartMarks); ++i)
    if (kChartMarks[i].Kind == Kind) return static_cast<int>(i);
  return -1;
}

// The layer of the marks, over the axes' ticks (which point into the plotting area): logical, so
// that it shares the buffer of the axes under it, which a cursor move (repainting the cursor's own
// buffer) never draws again.
QString MakeEventsLayer(QCustomPlot* Chart) {
  const QString name = QStringLiteral("events");
  if (!Chart->layer(name)) Chart->addLayer(name, Chart->layer(QStringLiteral("axes")), QCustomPlot::limAbove);
  return name;
}

}  // namespace

QColor EventColor(TFlightEventKind Kind) { return QColor::fromRgb(LookOf(Kind).Color); }

bool MarkedOnChart(TFlightEventKind Kind) { return ChartMarkIndex(Kind) >= 0; }

std::vector<TTrackMark> TrackMarksOf(const std::vector<TFlightEvent>& Events) {
  std::vector<TTrackMark> marks;
  std::vector<int> layers;
  for (const TFlightEvent& event : Events) {
    if (!event.Position || event.Record < 0) continue;
    marks.push_back({static_cast<size_t>(event.Record), EventColor(event.Kind)});
    layers.push_back(LookOf(event.Kind).PathLayer);
  }
  // Each layer in record order, the layers one over the other.
  std::vector<size_t> order(marks.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::ranges::stable_sort(order, [&layers](size_t A, size_t B) { return layers[A] < layers[B]; });
  std::vector<TTrackMark> sorted;
  sorted.reserve(marks.size());
  for (size_t i : order) sorted.push_back(marks[i]);
  return sorted;
}

TChartEventMarks::TChartEventMarks(QCustomPlot* Chart, const TChartPanes* Panes)
    : QCPLayerable(Chart, MakeEventsLayer(Chart)), FPanes(Panes) {}

void TChartEventMarks::SetEvents(const std::vector<TFlightEvent>& Events) {
  FKeys.clear();
  FKinds.clear();
  for (const TFlightEvent& event : Events) {
    if (!MarkedOnChart(event.Kind)) continue;
    FKeys.push_back(static_cast<double>(event.Record) / 2);
    FKinds.push_back(event.Kind);
  }
}

QRect TChartEventMarks::clipRect() const { return parentPlot()->viewport(); }

void TChartEventMarks::applyDefaultAntialiasingHint(QCPPainter* Painter) const { Painter->setAntialiasing(false); }

void TChartEventMarks::FindMarkedColumns(QCPAxisRect* Pane) {
  const QCPAxis* axis = Pane->axis(QCPAxis::atBottom);
  const int columns = Pane->width() + 2 * kColumnMargin;
  FColumns.assign(static_cast<size_t>(std::max(columns, 0)), 0);
  const int first = Pane->left() - kColumnMargin;
  const double a = axis->pixelToCoord(first), b = axis->pixelToCoord(first + columns);
  const auto from = std::ranges::lower_bound(FKeys, std::min(a, b));
  const auto to = std::ranges::upper_bound(FKeys, std::max(a, b));
  for (auto key = from; key != to; ++key) {
    const long column = std::lround(axis->coordToPixel(*key)) - first;
    if (column < 0 || column >= columns) continue;
    const auto kind = FKinds[static_cast<size_t>(key - FKeys.begin())];
    FColumns[static_cast<size_t>(column)] |= static_cast<uint8_t>(1u << ChartMarkIndex(kind));
  }
}

void TChartEventMarks::DrawPane(QCPPainter* Painter, QCPAxisRect* Pane) {
  const QRect area = Pane->rect();
  Painter->setClipRect(area);
  Painter->setPen(Qt::NoPen);
  const double base = area.bottom() + 1;
  const int columns = static_cast<int>(FColumns.size());
  for (size_t m = 0; m < std::size(kChartMarks); ++m) {
    const TChartMark& mark = kChartMarks[m];
    const uint8_t bit = static_cast<uint8_t>(1u << m);
    Painter->setBrush(EventColor(mark.Kind));
    // A run of marked columns is one shape: the triangles of its ends joined along their tips.
    for (int column = 0; column < columns;) {
      if (!(FColumns[static_cast<size_t>(column)] & bit)) {
        ++column;
        continue;
      }
      int end = column;
      while (end + 1 < columns && (FColumns[static_cast<size_t>(end + 1)] & bit)) ++end;
      const double left = area.left() - kColumnMargin + column + 0.5;
      const double right = area.left() - kColumnMargin + end + 0.5;
      const QPolygonF shape{QPointF(left - mark.HalfWidth, base), QPointF(left, base - mark.Height),
                            QPointF(right, base - mark.Height), QPointF(right + mark.HalfWidth, base)};
      Painter->drawPolygon(shape);
      column = end + 1;
    }
  }
}

void TChartEventMarks::draw(QCPPainter* Painter) {
  if (FKeys.empty()) return;
  const std::vector<QCPAxisRect*> panes = FPanes->Panes();
  // The panes share the time axis and their left and right edges: one pixel column is the same
  // time in each of them.
  FindMarkedColumns(panes.front());
  for (QCPAxisRect* pane : panes) DrawPane(Painter, pane);
}
