// The flight path pane: the track seen from above in metres around home, north up, with a scale
// bar and a north arrow below it, home and the last position marked, and a mark on the record
// under the chart's cursor. Marks of the caller's (the flight's events) are dots on the track.
//
// The track is drawn once into an image for the pane's size; a paint only copies that image and
// draws the marks, so moving the cursor mark costs a small repaint. The pane reports mouse moves;
// what they do to the chart is the window's business.
//
// With the map shown, the frame is the map's (Web Mercator at the zoom that fits the track), map
// tiles fill the pane under the track, and the map's source is credited in a corner. Tiles are
// asked for only when the pane is painted with the map shown: a hidden pane, or a pane without
// the map, sends nothing. A tile that fails leaves the track as it is and a short note.
#pragma once

#include <QImage>
#include <QString>
#include <QWidget>
#include <cstddef>
#include <memory>
#include <vector>

#include "app/flighttrack.h"
#include "app/pathmap.h"
#include "app/trackdrawing.h"
#include "flightlog/flylog.h"

class QPainter;
class TTileLoader;

class TFlightPathView : public QWidget {
  Q_OBJECT

 public:
  explicit TFlightPathView(QWidget* Parent = nullptr);

  // Shows the track of Records (replacing the one shown); an empty array clears the pane.
  void ShowFlight(const TFlyOSDArray& Records);
  // Shows a track built elsewhere (for example while a log loads); null clears the pane.
  void ShowTrack(std::unique_ptr<TFlightTrack> Track);
  const TFlightTrack& Track() const { return *FTrack; }
  // Metres to pixels of the pane as drawn now.
  const TPathFrame& Frame() const { return FFrame; }
  // The scale bar as drawn now.
  TScaleBar ScaleBar() const;

  // Marks the record under the chart's cursor; -1 (or a record without a position) shows no mark.
  void SetCursorRecord(ptrdiff_t Index);
  ptrdiff_t CursorRecord() const { return FCursorRecord; }

  // Dots on the track at these records, drawn with the track (so a cursor move never draws them
  // again); none at first. They stay when another flight is shown: the caller sets its own.
  void SetMarks(std::vector<TTrackMark> Marks);
  const std::vector<TTrackMark>& Marks() const { return FMarks; }
  // The radius of a mark's dot, in pixels.
  static constexpr double kMarkRadius = 3.5;

  // The record whose position is nearest to Pos (pane pixels); -1 when no record has one.
  ptrdiff_t NearestRecord(QPoint Pos) const;

  // The band along the bottom edge with the scale bar and the north arrow: the track and its marks
  // stay above it.
  QRectF KeyBand() const;

  // Where a record's position is drawn, in pane pixels.
  QPointF PixelOf(size_t Index) const { return FFrame.ToPixel(FTrack->East(Index), FTrack->North(Index)); }

  // The map under the track; off at first.
  void SetMapShown(bool Shown);
  bool MapShown() const { return FMapShown; }
  // The tile server's URL template (a usable one, see app/tilesource.h); OpenStreetMap's at first.
  void SetMapSource(const QString& Template);
  QString MapSource() const;
  // Whether a map is drawn now: shown, with a track to put on it.
  bool MapDrawn() const { return FMapShown && FTrack->Home() >= 0; }
  // The map as placed for the pane's size (while MapDrawn).
  const TPathMap& Map() const { return FMap; }
  // The credit drawn in the corner for the map's source.
  QString MapAttribution() const;
  // "map unavailable" while a tile of the pane has failed; empty otherwise.
  QString MapNote() const;
  TTileLoader& MapTiles() const { return *FTiles; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 signals:
  void MouseMoved(Qt::KeyboardModifiers Shift, int X, int Y);

 protected:
  void paintEvent(QPaintEvent* Event) override;
  void resizeEvent(QResizeEvent* Event) override;
  void mouseMoveEvent(QMouseEvent* Event) override;

 private:
  QRectF DrawingArea() const;
  void UpdateFrame();
  // The pixels a mark at Index covers; empty for no mark.
  QRect MarkBounds(ptrdiff_t Index) const;
  void DescribeTrack();
  void DrawMap(QPainter& Painter);
  QImage DrawTrackImage() const;
  // The credit and the note over the map, at its top.
  void DrawMapTexts(QPainter& Painter);

  std::unique_ptr<TFlightTrack> FTrack;  // never null
  TPathFrame FFrame;
  QImage FTrackImage;  // the track for the current size; null when it must be drawn again
  ptrdiff_t FCursorRecord = -1;
  std::vector<TTrackMark> FMarks;

  bool FMapShown = false;
  TTileLoader* FTiles;
  TPathMap FMap;
  bool FTilesAsked = false;  // the tiles of FMap were asked for
  QImage FMapImage;          // the tiles for the current size; null when they must be drawn again
};
