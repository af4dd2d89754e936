/*
 * Draws a flight's track seen from above, north up, over map tiles when MapDrawn(), with home, the
 * last position, a cursor ring and a key with a scale bar and north arrow. ShowTrack (or
 * ShowFlight, which builds the track first) replaces the track; UpdateFrame then fits the frame
 * that turns metres into pixels, from the map's placement when a map is drawn and from the track's
 * extent otherwise. Drawing is cached in two images, FTrackImage for the track and its marks and
 * FMapImage for the tiles; each is dropped when what it depends on changes and drawn again at the
 * next paint. Tiles are asked for once per placement and arrive through TilesChanged, which drops
 * only the map image.
 */
#include "app/flightpathview.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <utility>

#include "app/qtcolor.h"
#include "app/tileloader.h"
#include "app/tilesource.h"

namespace {

constexpr int kMargin = 14;        // around the track, room for the marks
constexpr int kHomeRadius = 4;
constexpr int kLastRadius = 6;  // larger: home drawn over it leaves it seen where they meet
// MarkBounds and DrawingArea both leave this radius plus 2 pixels of room for the ring.
constexpr int kCursorRadius = 7;
const QColor kTrackColor(20, 90, 200);
const QColor kHomeColor(0, 150, 0);
const QColor kLastColor(210, 0, 0);
const QColor kMapBackground(232, 232, 228);  // where no tile is (yet)
// White at alpha 200 of 255, so the map shows faintly through the labels.
const QColor kMapLabelBackground(255, 255, 255, 200);
const QColor kMapLabelText(40, 40, 40);
constexpr int kMapLabelPadding = 3;

}  // namespace

TFlightPathView::TFlightPathView(QWidget* Parent)
    : QWidget(Parent), FTrack(std::make_unique<TFlightTrack>()), FTiles(new TTileLoader(this)) {
  setObjectName(QStringLiteral("FlightPath"));
  // The loader starts with the default template, so MapSource and MapAttribution have a value
  // before any SetMapSource.
  FTiles->SetTemplate(QString::fromUtf8(kDefaultTileTemplate.data(), kDefaultTileTemplate.size()));
  connect(FTiles, &TTileLoader::TilesChanged, this, [this] {
    // New tiles change only the map image; the track image is kept.
    FMapImage = QImage();
    DescribeTrack();  // the note may have come or gone
    update();
  });
  setAccessibleName(tr("Flight path"));
  // Without mouse tracking, moves would only arrive with a button held and MouseMoved would miss
  // plain hovering.
  setMouseTracking(true);
  setAutoFillBackground(true);
  setBackgroundRole(QPalette::Base);
  // Gives the pane a description for its empty track at once, before any flight is shown.
  DescribeTrack();
}

QSize TFlightPathView::sizeHint() const { return {240, 240}; }
QSize TFlightPathView::minimumSizeHint() const { return {80, 80}; }

void TFlightPathView::ShowFlight(const TFlyOSDArray& Records) {
  auto track = std::make_unique<TFlightTrack>();
  track->Build(Records);
  ShowTrack(std::move(track));
}

void TFlightPathView::ShowTrack(std::unique_ptr<TFlightTrack> Track) {
  // A null Track becomes an empty one, so FTrack is never null and the other methods dereference
  // it unchecked.
  FTrack = Track ? std::move(Track) : std::make_unique<TFlightTrack>();
  // The old cursor's index may not exist in the new track.
  FCursorRecord = -1;
  UpdateFrame();
  DescribeTrack();
  update();
}

void TFlightPathView::DescribeTrack() {
  // No home point: an empty track means no flight is loaded, a non-empty one that no record has a
  // position.
  if (FTrack->Home() < 0) {
    setAccessibleDescription(FTrack->Count() == 0 ? tr("No flight loaded") : tr("No record has a position"));
    return;
  }
  const TTrackExtent& extent = FTrack->Extent();
  // The spans are rounded to whole metres: an extent from -120.4 to 310.2 east gives 431 m.
  setAccessibleDescription(tr("Track seen from above, north up, %1 m east to west and %2 m south to north; "
                              "home and the last position are marked")
                               .arg(qRound(extent.MaxEast - extent.MinEast))
                               .arg(qRound(extent.MaxNorth - extent.MinNorth)) +
                           (MapDrawn() ? tr("; over a map, %1").arg(MapAttribution()) : QString()) +
                           (MapNote().isEmpty() ? QString() : QStringLiteral("; ") + MapNote()));
}

QRectF TFlightPathView::KeyBand() const {
  // One line of the font plus 8 pixels, along the pane's bottom edge.
  const int band = fontMetrics().height() + 8;
  return QRectF(0, height() - band, width(), band);
}

// In a 300 × 300 pane with a 16-pixel line, the band is 24 high and the area spans 14 to 286
// across and 14 down to 300 − (24 + 7 + 2) = 267.
QRectF TFlightPathView::DrawingArea() const {
  // The marks of the track's lowest points stay above the key.
  return QRectF(rect()).adjusted(kMargin, kMargin, -kMargin, -(KeyBand().height() + kCursorRadius + 2));
}

void TFlightPathView::UpdateFrame() {
  // With a map the frame is the map placement's own, so the track lies on the tiles, and the new
  // placement's tiles still have to be asked for; without one the extent is fitted to the drawing
  // area. Both images are dropped, as every pixel may have moved.
  if (MapDrawn()) {
    FMap = PlaceMap(*FTrack, DrawingArea(), size());
    FFrame = FMap.Frame;
    FTilesAsked = false;
  } else {
    FFrame = TPathFrame(FTrack->Extent(), DrawingArea());
  }
  FTrackImage = QImage();
  FMapImage = QImage();
}

void TFlightPathView::SetMarks(std::vector<TTrackMark> Marks) {
  // Equal marks leave the cached track image and cost no repaint.
  if (Marks == FMarks) return;
  FMarks = std::move(Marks);
  FTrackImage = QImage();
  update();
}

void TFlightPathView::SetMapShown(bool Shown) {
  if (Shown == FMapShown) return;
  FMapShown = Shown;
  if (Shown) {
    FTiles->ForgetFailures();  // a server down before may be back
  } else {
    FTiles->Stop();
  }
  UpdateFrame();
  DescribeTrack();
  update();
}

void TFlightPathView::SetMapSource(const QString& Template) {
  if (Template == FTiles->Template()) return;
  FTiles->SetTemplate(Template);
  UpdateFrame();
  DescribeTrack();
  update();
}

QString TFlightPathView::MapSource() const { return FTiles->Template(); }

QString TFlightPathView::MapAttribution() const {
  return QString::fromStdString(TileAttribution(FTiles->Template().toStdString()));
}

QString TFlightPathView::MapNote() const {
  // The note appears only once the tiles were asked for, and as soon as any one of the placement's
  // tiles has failed.
  if (!MapDrawn() || !FTilesAsked) return {};
  for (const TTileKey& key : TileKeys(FMap.Tiles)) {
    if (FTiles->State(key) == TTileLoader::TState::Failed) return tr("map unavailable");
  }
  return {};
}

void TFlightPathView::resizeEvent(QResizeEvent* Event) {
  // Both images are drawn at the pane's size, so every resize refits the frame and drops them.
  UpdateFrame();
  QWidget::resizeEvent(Event);
}

// The scale bar may take up to a third of the pane's width.
TScaleBar TFlightPathView::ScaleBar() const { return ScaleBarFor(FFrame.PixelsPerMetre(), width() / 3.0); }

ptrdiff_t TFlightPathView::NearestRecord(QPoint Pos) const {
  double east, north;
  // The pixel is turned into metres through the frame, and the track gives the record nearest that
  // point.
  FFrame.ToMetres(QPointF(Pos), east, north);
  return FTrack->Nearest(east, north);
}

QRect TFlightPathView::MarkBounds(ptrdiff_t Index) const {
  // An index outside the track or a record without a position gives an empty rect, which
  // paintEvent takes as no cursor to draw.
  if (Index < 0 || static_cast<size_t>(Index) >= FTrack->Count() || !FTrack->HasPoint(static_cast<size_t>(Index)))
    return {};
  const QPoint centre = PixelOf(static_cast<size_t>(Index)).toPoint();
  // The box reaches 2 pixels past the ring: a centre at (100, 50) gives (91, 41) to (109, 59).
  const int reach = kCursorRadius + 2;
  return QRect(centre - QPoint(reach, reach), centre + QPoint(reach, reach));
}

void TFlightPathView::SetCursorRecord(ptrdiff_t Index) {
  if (Index == FCursorRecord) return;
  // Only the old and the new mark are painted again.
  update(MarkBounds(FCursorRecord));
  // The old mark's rect was taken above, before the index changes.
  FCursorRecord = Index;
  update(MarkBounds(FCursorRecord));
}

void TFlightPathView::mouseMoveEvent(QMouseEvent* Event) {
  const QPoint pos = Event->position().toPoint();
  emit MouseMoved(Event->modifiers(), pos.x(), pos.y());
  QWidget::mouseMoveEvent(Event);
}

QImage TFlightPathView::DrawTrackImage() const {
  // Drawn in device pixels, so that a scaled screen gets a sharp track.
  const qreal ratio = devicePixelRatioF();
  const QRectF area = DrawingArea();
  const QRectF deviceArea(area.topLeft() * ratio, area.size() * ratio);
  // With a map, the device frame is given the screen frame's scale times the ratio, so the track
  // keeps lying on the tiles; without one, the extent is refitted to the device area.
  const TPathFrame deviceFrame = MapDrawn() ? TPathFrame(FTrack->Extent(), deviceArea, FFrame.PixelsPerMetre() * ratio)
                                            : TPathFrame(FTrack->Extent(), deviceArea);
  QImage image = DrawTrack(*FTrack, deviceFrame, size() * ratio, kTrackColor);
  DrawTrackMarks(image, *FTrack, deviceFrame, FMarks, kMarkRadius * ratio);
  // With the ratio set, drawImage at (0, 0) draws the image at the pane's logical size.
  image.setDevicePixelRatio(ratio);
  return image;
}

void TFlightPathView::DrawMap(QPainter& Painter) {
  // UpdateFrame clears FTilesAsked when the placement changes, so each placement's tiles are asked
  // for once.
  if (!FTilesAsked) {
    FTiles->Want(TileKeys(FMap.Tiles));
    FTilesAsked = true;
  }
  if (FMapImage.isNull()) {
    const qreal ratio = devicePixelRatioF();
    // kMapBackground fills whatever the tiles drawn so far do not cover.
    FMapImage = QImage(size() * ratio, QImage::Format_ARGB32_Premultiplied);
    FMapImage.setDevicePixelRatio(ratio);
    FMapImage.fill(kMapBackground);
    QPainter tiles(&FMapImage);
    // Smooth scaling only where the ratio is not 1, as only then are the tiles scaled.
    tiles.setRenderHint(QPainter::SmoothPixmapTransform, ratio != 1);
    DrawMapTiles(tiles, FMap, [this](const TTileKey& Key) { return FTiles->Tile(Key); });
  }
  Painter.drawImage(0, 0, FMapImage);
}

void TFlightPathView::DrawMapTexts(QPainter& Painter) {
  QFont small = font();
  // Labels use 85% of the pane's font: 10 pt becomes 8.5 pt.
  small.setPointSizeF(small.pointSizeF() * 0.85);
  Painter.setFont(small);
  const QFontMetricsF metrics(small);
  auto sizeOf = [&](const QString& Text) {
    return QSizeF(metrics.horizontalAdvance(Text) + 2 * kMapLabelPadding, metrics.height());
  };
  auto label = [&](const QString& Text, const QRectF& Box) {
    Painter.setPen(Qt::NoPen);
    Painter.setBrush(kMapLabelBackground);
    Painter.drawRect(Box);
    Painter.setPen(kMapLabelText);
    Painter.drawText(Box, Qt::AlignCenter, Text);
  };
  // The credit in the top right corner, the note in the top left one, or below the credit where
  // the pane is too narrow for both on one line.
  const QString credit = MapAttribution();
  const QSizeF creditSize = sizeOf(credit);
  // One pixel in from the top and right edges.
  const QRectF creditBox(QPointF(width() - 1 - creditSize.width(), 1), creditSize);
  label(credit, creditBox);
  const QString note = MapNote();
  if (!note.isEmpty()) {
    QRectF noteBox(QPointF(1, 1), sizeOf(note));
    // Where the two would overlap, the note moves to 2 pixels below the credit.
    if (noteBox.intersects(creditBox)) noteBox.moveTop(creditBox.bottom() + 2);
    label(note, noteBox);
  }
  // The key is drawn next, in the pane's own font.
  Painter.setFont(font());
}

void TFlightPathView::paintEvent(QPaintEvent* /*Event*/) {
  QPainter painter(this);
  // The map goes under everything else, the border over it.
  if (MapDrawn()) DrawMap(painter);
  painter.setPen(palette().color(QPalette::Mid));
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
  // Without a home point nothing can be placed, so the pane shows its description instead.
  if (FTrack->Home() < 0) {
    painter.setPen(palette().color(QPalette::Disabled, QPalette::Text));
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap, accessibleDescription());
    return;
  }
  // Drawn only when dropped, so repaints of the cursor alone reuse the track.
  if (FTrackImage.isNull()) FTrackImage = DrawTrackImage();
  painter.drawImage(0, 0, FTrackImage);

  painter.setRenderHint(QPainter::Antialiasing);
  // Home a round dot, the last position a square.
  painter.setPen(QPen(palette().color(QPalette::Base), 1.5));
  painter.setBrush(kLastColor);
  const QPointF last = PixelOf(static_cast<size_t>(FTrack->Last()));
  painter.drawRect(QRectF(last - QPointF(kLastRadius, kLastRadius), QSizeF(2 * kLastRadius, 2 * kLastRadius)));
  painter.setBrush(kHomeColor);
  painter.drawEllipse(PixelOf(static_cast<size_t>(FTrack->Home())), kHomeRadius, kHomeRadius);
  // Drawn only when MarkBounds finds the cursor in the track with a position, which also keeps the
  // casts below in range.
  if (!MarkBounds(FCursorRecord).isEmpty()) {
    painter.setPen(QPen(ToQColor(clPurple), 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(PixelOf(static_cast<size_t>(FCursorRecord)), kCursorRadius, kCursorRadius);
  }

  // Over a map: the credit in the top right corner, the note in the top left one.
  if (MapDrawn()) DrawMapTexts(painter);

  // The key below the track: the scale bar on the left, the north arrow on the right; over a map
  // each on a light box, which the map's own lines and labels do not cross.
  const QRectF band = KeyBand();
  const QFontMetrics metrics = fontMetrics();
  // The arrow's tip sits kMargin in from the right and 3 pixels into the band; the arrow is 8
  // pixels wide and 10 high.
  const QPointF tip(width() - kMargin, band.top() + 3);
  const qreal letter = metrics.horizontalAdvance(QStringLiteral("N"));
  // The N stands left of the arrow, its right edge 7 pixels from the tip.
  const QRectF letterBox(tip.x() - 7 - letter, band.top(), letter, band.height());
  if (MapDrawn()) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(kMapLabelBackground);
    // One box under both the N and the arrow, 1 pixel inside the band's top and bottom.
    painter.drawRect(QRectF(letterBox.left() - 3, band.top() + 1, tip.x() + 7 - letterBox.left(), band.height() - 2));
  }
  painter.setPen(QPen(palette().color(QPalette::Text), 1.5));
  QPainterPath arrow;
  arrow.moveTo(tip);
  arrow.lineTo(tip + QPointF(-4, 10));
  arrow.lineTo(tip + QPointF(4, 10));
  arrow.closeSubpath();
  painter.setBrush(palette().color(QPalette::Text));
  painter.drawPath(arrow);
  painter.drawText(letterBox, Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("N"));

  const TScaleBar bar = ScaleBar();
  // A bar with no pixels is not drawn.
  if (bar.Pixels > 0) {
    const double y = band.bottom() - 4;
    const double left = kMargin / 2.0;
    if (MapDrawn()) {
      const double textWidth = metrics.horizontalAdvance(bar.Text) + 2;
      painter.setPen(Qt::NoPen);
      painter.setBrush(kMapLabelBackground);
      // The box is as wide as the longer of the bar and its text, plus 3 pixels on each side.
      painter.drawRect(QRectF(left - 3, y - 7 - metrics.ascent(), std::max(bar.Pixels, textWidth) + 6, metrics.ascent() + 10));
      painter.setPen(QPen(palette().color(QPalette::Text), 1.5));
    }
    painter.drawLine(QPointF(left, y), QPointF(left + bar.Pixels, y));
    painter.drawLine(QPointF(left, y - 4), QPointF(left, y));
    painter.drawLine(QPointF(left + bar.Pixels, y - 4), QPointF(left + bar.Pixels, y));
    // The text stands 5 pixels above the bar, 2 pixels in from its left end.
    painter.drawText(QPointF(left + 2, y - 5), bar.Text);
  }
}
