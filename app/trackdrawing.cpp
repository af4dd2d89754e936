/*
 * Puts the track's east and north metres on pane pixels and draws them. TPathFrame puts the middle
 * of the track's extent at the area's centre, with one scale for both directions that is either
 * fitted to the area or given. ScaleBarFor picks a round length for a scale bar. DrawTrack walks
 * the records from Home to Last and writes the path straight into a transparent premultiplied
 * image through TPixelPen, and DrawTrackMarks paints round marks over such an image with QPainter.
 */
#include "app/trackdrawing.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <unordered_set>

TPathFrame::TPathFrame(const TTrackExtent& Extent, const QRectF& Area) {
  const double spanEast = std::max(Extent.MaxEast - Extent.MinEast, kMinSpanMetres);
  const double spanNorth = std::max(Extent.MaxNorth - Extent.MinNorth, kMinSpanMetres);
  // The smaller of the two fits keeps the whole extent inside Area: 800 x 600 pixels for 2000 by
  // 500 metres gives min(0.4, 1.2) = 0.4 pixels per metre. Flooring the spans at kMinSpanMetres
  // keeps a track that barely moves from dividing by zero, and the 1e-9 floor keeps the scale
  // above zero for an empty Area.
  FScale = std::max(std::min(Area.width() / spanEast, Area.height() / spanNorth), 1e-9);
  FCentre = Area.center();
  FMiddleEast = (Extent.MinEast + Extent.MaxEast) / 2;
  FMiddleNorth = (Extent.MinNorth + Extent.MaxNorth) / 2;
}

// The scale is taken as given, with no fitting; the extent's middle still goes to Area's centre,
// but the extent may overflow Area.
TPathFrame::TPathFrame(const TTrackExtent& Extent, const QRectF& Area, double PixelsPerMetre)
    : FCentre(Area.center()),
      FMiddleEast((Extent.MinEast + Extent.MaxEast) / 2),
      FMiddleNorth((Extent.MinNorth + Extent.MaxNorth) / 2),
      FScale(std::max(PixelsPerMetre, 1e-9)) {}

TScaleBar ScaleBarFor(double PixelsPerMetre, double MaxPixels) {
  TScaleBar bar;
  // Zero, negative or NaN inputs give the default bar.
  if (!(PixelsPerMetre > 0) || !(MaxPixels > 0)) return bar;
  const double longest = MaxPixels / PixelsPerMetre;
  const double power = std::pow(10.0, std::floor(std::log10(longest)));
  // Takes the largest of 5, 2 and 1 times the power of ten that fits. At 200 pixels and 0.37
  // pixels per metre, 540.5 m fits, the power is 100, and 500 m of 185 pixels is chosen and shown
  // as "500 m"; 2000 m would be shown as "2 km".
  for (double mantissa : {5.0, 2.0, 1.0}) {
    if (mantissa * power <= longest) {
      bar.Metres = mantissa * power;
      break;
    }
  }
  if (bar.Metres == 0) bar.Metres = power;  // rounding at an exact power of ten
  bar.Pixels = bar.Metres * PixelsPerMetre;
  bar.Text = bar.Metres >= 1000 ? QString::number(bar.Metres / 1000, 'g', 6) + QStringLiteral(" km")
                                : QString::number(bar.Metres, 'g', 6) + QStringLiteral(" m");
  return bar;
}

namespace {

// floor() for a value well inside int's range, without the library call the baseline instruction
// set needs for std::floor: with it, drawing a million-point track took 16-19 ms, without it 7-8.
int FloorToInt(double Value) {
  // Truncation rounds towards zero, so a negative value with a fraction steps down one more: -2.5
  // truncates to -2, which is above it, giving -3, while 2.5 gives 2.
  const int truncated = static_cast<int>(Value);
  return truncated - (Value < truncated ? 1 : 0);
}

// Writes a 2 x 2 pixel block at (X, Y), clipped to the image.
class TPixelPen {
 public:
  // The stride is counted in 32-bit pixels, so the image needs 4 bytes per pixel, as the one
  // DrawTrack makes. The colour is premultiplied to match that format and written as is, with no
  // blending.
  TPixelPen(QImage& Image, QColor Color)
      : FBits(reinterpret_cast<uint32_t*>(Image.bits())),
        FStride(static_cast<int>(Image.bytesPerLine() / 4)),
        FWidth(Image.width()),
        FHeight(Image.height()),
        FColor(qPremultiply(Color.rgba())) {}

  // (X, Y) is the block's top left pixel. Each row and column is checked on its own, so a block on
  // the image's edge is drawn in part.
  void Dot(int X, int Y) {
    for (int y = Y; y < Y + 2; ++y) {
      if (y < 0 || y >= FHeight) continue;
      for (int x = X; x < X + 2; ++x) {
        if (x >= 0 && x < FWidth) FBits[static_cast<ptrdiff_t>(y) * FStride + x] = FColor;
      }
    }
  }

  // The pixels from (X0, Y0) to (X1, Y1), both ends included (Bresenham).
  void Line(int X0, int Y0, int X1, int Y1) {
    const int dx = std::abs(X1 - X0), dy = -std::abs(Y1 - Y0);
    const int stepX = X0 < X1 ? 1 : -1, stepY = Y0 < Y1 ? 1 : -1;
    // error tracks how far the walk is from the true line. Each step moves along x, along y or
    // both, and Dot is called at every pixel, both ends included.
    int error = dx + dy;
    for (;;) {
      Dot(X0, Y0);
      if (X0 == X1 && Y0 == Y1) return;
      const int twice = 2 * error;
      if (twice >= dy) {
        error += dy;
        X0 += stepX;
      }
      if (twice <= dx) {
        error += dx;
        Y0 += stepY;
      }
    }
  }

 private:
  uint32_t* FBits;
  int FStride;
  int FWidth;
  int FHeight;
  uint32_t FColor;
};

}  // namespace

QImage DrawTrack(const TFlightTrack& Track, const TPathFrame& Frame, QSize Size, QColor Color) {
  QImage image(Size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  // Without home there is no point to draw, and the image stays fully transparent.
  if (image.isNull() || Track.Home() < 0) return image;
  TPixelPen pen(image, Color);
  // Pixels far outside the image are clipped before the line is walked.
  const double limit = 4.0 * std::max(Size.width(), Size.height()) + 16;
  bool joined = false;  // the previous record had a position: the line goes on from it
  int previousX = 0, previousY = 0;
  for (size_t i = static_cast<size_t>(Track.Home()); i <= static_cast<size_t>(Track.Last()); ++i) {
    // A record without a position breaks the path, so the next point starts with a lone dot
    // instead of a line across the gap.
    if (!Track.HasPoint(i)) {
      joined = false;
      continue;
    }
    const QPointF pixel = Frame.ToPixel(Track.East(i), Track.North(i));
    // For an 800 x 600 image the limit is 3216, which keeps the conversion to int in range and the
    // line walk short for points far off the pane.
    const int x = FloorToInt(std::clamp(pixel.x(), -limit, limit));
    const int y = FloorToInt(std::clamp(pixel.y(), -limit, limit));
    if (!joined) {
      pen.Dot(x, y);
    } else if (x != previousX || y != previousY) {
      pen.Line(previousX, previousY, x, y);
    }
    joined = true;
    previousX = x;
    previousY = y;
  }
  return image;
}

void DrawTrackMarks(QImage& Image, const TFlightTrack& Track, const TPathFrame& Frame, std::span<const TTrackMark> Marks,
                    double Radius) {
  if (Marks.empty() || Image.isNull()) return;
  QPainter painter(&Image);
  painter.setRenderHint(QPainter::Antialiasing);
  QPen edge(QColor(255, 255, 255, 220), std::max(1.0, Radius / 3));
  painter.setPen(edge);
  // A centre up to Radius outside the image still counts, since part of its circle can show.
  const QRectF inside = QRectF(QPointF(0, 0), QSizeF(Image.size())).adjusted(-Radius, -Radius, Radius, Radius);
  // A pixel and a colour drawn already, in one key.
  std::unordered_set<uint64_t> drawn;
  for (const TTrackMark& mark : Marks) {
    // Marks whose record is past the track's end or has no position are skipped.
    if (mark.Record >= Track.Count() || !Track.HasPoint(mark.Record)) continue;
    const QPointF centre = Frame.ToPixel(Track.East(mark.Record), Track.North(mark.Record));
    if (!inside.contains(centre)) continue;
    // The key holds the rounded row in its upper bits, the rounded column below it and the
    // colour's 24 RGB bits at the bottom. A second mark of the same colour on the same pixel is
    // therefore skipped, while a mark of another colour is drawn over it.
    const uint64_t pixel = static_cast<uint64_t>(static_cast<uint32_t>(std::lround(centre.y()) + 0x8000)) << 16 |
                           static_cast<uint32_t>(std::lround(centre.x()) + 0x8000);
    if (!drawn.insert(pixel << 24 | (mark.Color.rgb() & 0xFFFFFF)).second) continue;
    painter.setBrush(mark.Color);
    painter.drawEllipse(centre, Radius, Radius);
  }
}
