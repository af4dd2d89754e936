// How the flight track lands on the pixels of the path pane: the frame that maps metres to pixels
// (one scale for both axes, north up), the scale bar, and the track drawn into an image.
#pragma once

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QString>
#include <cstddef>
#include <span>

#include "app/flighttrack.h"

class TPathFrame {
 public:
  // The smallest span a frame shows, so that a track that never moved still has a scale.
  static constexpr double kMinSpanMetres = 20;

  TPathFrame() = default;
  // Extent centred in Area, as large as fits: a metre east is as long as a metre north.
  TPathFrame(const TTrackExtent& Extent, const QRectF& Area);
  // Extent centred in Area at PixelsPerMetre (a map's scale), whether it fits or not.
  TPathFrame(const TTrackExtent& Extent, const QRectF& Area, double PixelsPerMetre);

  double PixelsPerMetre() const { return FScale; }
  // North up: more metres north is fewer pixels down.
  QPointF ToPixel(double East, double North) const {
    return {FCentre.x() + (East - FMiddleEast) * FScale, FCentre.y() - (North - FMiddleNorth) * FScale};
  }
  void ToMetres(const QPointF& Pixel, double& East, double& North) const {
    East = FMiddleEast + (Pixel.x() - FCentre.x()) / FScale;
    North = FMiddleNorth - (Pixel.y() - FCentre.y()) / FScale;
  }

 private:
  QPointF FCentre;
  double FMiddleEast = 0;
  double FMiddleNorth = 0;
  double FScale = 1;  // pixels per metre
};

struct TScaleBar {
  double Metres = 0;
  double Pixels = 0;
  QString Text;  // "200 m", "1 km", "0.5 m"
};

// The longest bar of 1, 2 or 5 times a power of ten metres that is at most MaxPixels long.
TScaleBar ScaleBarFor(double PixelsPerMetre, double MaxPixels);

// The track's points joined in record order, two pixels wide, in Color on a transparent image of
// Size; a record without a position breaks the line. Every record is walked once and only the
// pixels the line covers are written, so a million records draw in milliseconds.
QImage DrawTrack(const TFlightTrack& Track, const TPathFrame& Frame, QSize Size, QColor Color);

// A mark on the track at a record's point.
struct TTrackMark {
  size_t Record = 0;
  QColor Color;

  friend bool operator==(const TTrackMark&, const TTrackMark&) = default;
};

// Marks as small dots of Radius pixels with a light edge, in the order given (a later one over an
// earlier one); a record without a point, or beyond the track, has none. A mark of the same colour
// as one already drawn at the same pixel is left out: thousands of marks along a few hundred
// pixels of track draw as fast as a few.
void DrawTrackMarks(QImage& Image, const TFlightTrack& Track, const TPathFrame& Frame, std::span<const TTrackMark> Marks,
                    double Radius);
