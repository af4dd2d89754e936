#include "app/flightpathview.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "app/qtcolor.h"

namespace {

constexpr int kMargin = 14;        // around the track, room for the marks
constexpr int kHomeRadius = 4;
constexpr int kLastRadius = 6;  // larger: home drawn over it leaves it seen where they meet
constexpr int kCursorRadius = 7;
const QColor kTrackColor(20, 90, 200);
const QColor kHomeColor(0, 150, 0);
const QColor kLastColor(210, 0, 0);

}  // namespace

TFlightPathView::TFlightPathView(QWidget* Parent) : QWidget(Parent) {
  setObjectName(QStringLiteral("FlightPath"));
  setAccessibleName(tr("Flight path"));
  setMouseTracking(true);
  setAutoFillBackground(true);
  setBackgroundRole(QPalette::Base);
  DescribeTrack();
}

QSize TFlightPathView::sizeHint() const { return {240, 240}; }
QSize TFlightPathView::minimumSizeHint() const { return {80, 80}; }

void TFlightPathView::ShowFlight(const TFlyOSDArray& Records) {
  FTrack.Build(Records);
  FCursorRecord = -1;
  UpdateFrame();
  DescribeTrack();
  update();
}

void TFlightPathView::DescribeTrack() {
  if (FTrack.Home() < 0) {
    setAccessibleDescription(FTrack.Count() == 0 ? tr("No flight loaded") : tr("No record has a position"));
    return;
  }
  const TTrackExtent& extent = FTrack.Extent();
  setAccessibleDescription(tr("Track seen from above, north up, %1 m east to west and %2 m south to north; "
                              "home and the last position are marked")
                               .arg(qRound(extent.MaxEast - extent.MinEast))
                               .arg(qRound(extent.MaxNorth - extent.MinNorth)));
}

QRectF TFlightPathView::KeyBand() const {
  const int band = fontMetrics().height() + 8;
  return QRectF(0, height() - band, width(), band);
}

QRectF TFlightPathView::DrawingArea() const {
  // The marks of the track's lowest points stay above the key.
  return QRectF(rect()).adjusted(kMargin, kMargin, -kMargin, -(KeyBand().height() + kCursorRadius + 2));
}

void TFlightPathView::UpdateFrame() {
  FFrame = TPathFrame(FTrack.Extent(), DrawingArea());
  FTrackImage = QImage();
}

void TFlightPathView::resizeEvent(QResizeEvent* Event) {
  UpdateFrame();
  QWidget::resizeEvent(Event);
}

TScaleBar TFlightPathView::ScaleBar() const { return ScaleBarFor(FFrame.PixelsPerMetre(), width() / 3.0); }

ptrdiff_t TFlightPathView::NearestRecord(QPoint Pos) const {
  double east, north;
  FFrame.ToMetres(QPointF(Pos), east, north);
  return FTrack.Nearest(east, north);
}

QRect TFlightPathView::MarkBounds(ptrdiff_t Index) const {
  if (Index < 0 || static_cast<size_t>(Index) >= FTrack.Count() || !FTrack.HasPoint(static_cast<size_t>(Index)))
    return {};
  const QPoint centre = PixelOf(static_cast<size_t>(Index)).toPoint();
  const int reach = kCursorRadius + 2;
  return QRect(centre - QPoint(reach, reach), centre + QPoint(reach, reach));
}

void TFlightPathView::SetCursorRecord(ptrdiff_t Index) {
  if (Index == FCursorRecord) return;
  // Only the old and the new mark are painted again.
  update(MarkBounds(FCursorRecord));
  FCursorRecord = Index;
  update(MarkBounds(FCursorRecord));
}

void TFlightPathView::mouseMoveEvent(QMouseEvent* Event) {
  const QPoint pos = Event->position().toPoint();
  emit MouseMoved(Event->modifiers(), pos.x(), pos.y());
  QWidget::mouseMoveEvent(Event);
}

void TFlightPathView::paintEvent(QPaintEvent* /*Event*/) {
  QPainter painter(this);
  painter.setPen(palette().color(QPalette::Mid));
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
  if (FTrack.Home() < 0) {
    painter.setPen(palette().color(QPalette::Disabled, QPalette::Text));
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap, accessibleDescription());
    return;
  }
  if (FTrackImage.isNull()) {
    // Drawn in device pixels, so that a scaled screen gets a sharp track.
    const qreal ratio = devicePixelRatioF();
    const QRectF area = DrawingArea();
    const TPathFrame deviceFrame(FTrack.Extent(), QRectF(area.topLeft() * ratio, area.size() * ratio));
    FTrackImage = DrawTrack(FTrack, deviceFrame, size() * ratio, kTrackColor);
    FTrackImage.setDevicePixelRatio(ratio);
  }
  painter.drawImage(0, 0, FTrackImage);

  painter.setRenderHint(QPainter::Antialiasing);
  // Home a round dot, the last position a square.
  painter.setPen(QPen(palette().color(QPalette::Base), 1.5));
  painter.setBrush(kLastColor);
  const QPointF last = PixelOf(static_cast<size_t>(FTrack.Last()));
  painter.drawRect(QRectF(last - QPointF(kLastRadius, kLastRadius), QSizeF(2 * kLastRadius, 2 * kLastRadius)));
  painter.setBrush(kHomeColor);
  painter.drawEllipse(PixelOf(static_cast<size_t>(FTrack.Home())), kHomeRadius, kHomeRadius);
  if (!MarkBounds(FCursorRecord).isEmpty()) {
    painter.setPen(QPen(ToQColor(clPurple), 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(PixelOf(static_cast<size_t>(FCursorRecord)), kCursorRadius, kCursorRadius);
  }

  // The key below the track: the scale bar on the left, the north arrow on the right.
  const QRectF band = KeyBand();
  painter.setPen(QPen(palette().color(QPalette::Text), 1.5));
  const QFontMetrics metrics = fontMetrics();
  const QPointF tip(width() - kMargin, band.top() + 3);
  QPainterPath arrow;
  arrow.moveTo(tip);
  arrow.lineTo(tip + QPointF(-4, 10));
  arrow.lineTo(tip + QPointF(4, 10));
  arrow.closeSubpath();
  painter.setBrush(palette().color(QPalette::Text));
  painter.drawPath(arrow);
  const qreal letter = metrics.horizontalAdvance(QStringLiteral("N"));
  painter.drawText(QRectF(tip.x() - 7 - letter, band.top(), letter, band.height()), Qt::AlignRight | Qt::AlignVCenter,
                   QStringLiteral("N"));

  const TScaleBar bar = ScaleBar();
  if (bar.Pixels > 0) {
    const double y = band.bottom() - 4;
    const double left = kMargin / 2.0;
    painter.drawLine(QPointF(left, y), QPointF(left + bar.Pixels, y));
    painter.drawLine(QPointF(left, y - 4), QPointF(left, y));
    painter.drawLine(QPointF(left + bar.Pixels, y - 4), QPointF(left + bar.Pixels, y));
    painter.drawText(QPointF(left + 2, y - 5), bar.Text);
  }
}
