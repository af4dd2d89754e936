// The flight path pane: the track seen from above in metres around home, north up, with a scale
// bar and a north arrow below it, home and the last position marked, and a mark on the record
// under the chart's cursor.
//
// The track is drawn once into an image for the pane's size; a paint only copies that image and
// draws the marks, so moving the cursor mark costs a small repaint. The pane reports mouse moves;
// what they do to the chart is the window's business.
#pragma once

#include <QImage>
#include <QWidget>
#include <cstddef>

#include "app/flighttrack.h"
#include "app/trackdrawing.h"
#include "flightlog/flylog.h"

class TFlightPathView : public QWidget {
  Q_OBJECT

 public:
  explicit TFlightPathView(QWidget* Parent = nullptr);

  // Shows the track of Records (replacing the one shown); an empty array clears the pane.
  void ShowFlight(const TFlyOSDArray& Records);
  const TFlightTrack& Track() const { return FTrack; }
  // Metres to pixels of the pane as drawn now.
  const TPathFrame& Frame() const { return FFrame; }
  // The scale bar as drawn now.
  TScaleBar ScaleBar() const;

  // Marks the record under the chart's cursor; -1 (or a record without a position) shows no mark.
  void SetCursorRecord(ptrdiff_t Index);
  ptrdiff_t CursorRecord() const { return FCursorRecord; }

  // The record whose position is nearest to Pos (pane pixels); -1 when no record has one.
  ptrdiff_t NearestRecord(QPoint Pos) const;

  // The band along the bottom edge with the scale bar and the north arrow: the track and its marks
  // stay above it.
  QRectF KeyBand() const;

  // Where a record's position is drawn, in pane pixels.
  QPointF PixelOf(size_t Index) const { return FFrame.ToPixel(FTrack.East(Index), FTrack.North(Index)); }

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

  TFlightTrack FTrack;
  TPathFrame FFrame;
  QImage FTrackImage;  // the track for the current size; null when it must be drawn again
  ptrdiff_t FCursorRecord = -1;
};
