/*
 * Turns degrees into Web Mercator world pixels and XYZ tile keys, and measures ground scale on
 * that map. The zoom is clamped by ClampMapZoom and the world size comes from WorldPixels;
 * ToWorldPixel feeds TileAt, and MapPixelsPerMetre feeds both FitMapZoom and its inverse.
 * TilesCovering gives unwrapped columns for drawing, which TileKeys then wraps into the keys a
 * server knows. Every pixel-to-tile division first clamps to kFarPixels, so the int it yields
 * cannot overflow.
 */
#include "app/webmercator.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double kRadiansPerDegree = std::numbers::pi / 180;
// Far beyond any world at the highest zoom, and safely within an int once divided by a tile.
constexpr double kFarPixels = 1e11;

int TileIndex(double Pixels) {
  // The clamp bounds the quotient near 3.9e8, inside an int; floor makes pixel -1 column -1, not
  // 0.
  return static_cast<int>(std::floor(std::clamp(Pixels, -kFarPixels, kFarPixels) / kMapTileSize));
}

}  // namespace

double ClampMercatorLatitude(double Latitude) {
  return std::clamp(Latitude, -kMercatorMaxLatitude, kMercatorMaxLatitude);
}

double WrapLongitude(double Longitude) {
  const double wrapped = std::fmod(Longitude + 180, 360);
  // fmod keeps the sign of its dividend: -190 gives fmod(-10, 360) = -10, plus 360 is 350, minus
  // 180 is 170; 180 gives 0, so -180.
  return (wrapped < 0 ? wrapped + 360 : wrapped) - 180;
}

int ClampMapZoom(int Zoom) { return std::clamp(Zoom, 0, kMaxMapZoom); }

double WorldPixels(int Zoom) { return std::ldexp(static_cast<double>(kMapTileSize), ClampMapZoom(Zoom)); }

TWorldPixel ToWorldPixel(double Latitude, double Longitude, int Zoom) {
  const double size = WorldPixels(Zoom);
  const double latitude = ClampMercatorLatitude(Latitude) * kRadiansPerDegree;
  return {(WrapLongitude(Longitude) + 180) / 360 * size,
          (1 - std::asinh(std::tan(latitude)) / std::numbers::pi) / 2 * size};
}

TTileKey TileAt(double Latitude, double Longitude, int Zoom) {
  const int zoom = ClampMapZoom(Zoom);
  const TWorldPixel pixel = ToWorldPixel(Latitude, Longitude, zoom);
  // The southern limit lands on y = size, index 2^z; the clamp puts it in the last row.
  const int last = (1 << zoom) - 1;
  return {zoom, std::clamp(TileIndex(pixel.X), 0, last), std::clamp(TileIndex(pixel.Y), 0, last)};
}

int WrapTileColumn(int X, int Zoom) {
  const int columns = 1 << ClampMapZoom(Zoom);
  const int wrapped = X % columns;
  // % truncates toward zero, so -1 % 4 is -1, moved to 3.
  return wrapped < 0 ? wrapped + columns : wrapped;
}

double MapPixelsPerMetre(double Latitude, int Zoom, double EarthRadiusMetres) {
  const double circumference = 2 * std::numbers::pi * EarthRadiusMetres;
  return WorldPixels(Zoom) / (circumference * std::cos(ClampMercatorLatitude(Latitude) * kRadiansPerDegree));
}

double MapMetresPerPixel(double Latitude, int Zoom, double EarthRadiusMetres) {
  return 1 / MapPixelsPerMetre(Latitude, Zoom, EarthRadiusMetres);
}

int FitMapZoom(double SpanEastMetres, double SpanNorthMetres, double Width, double Height, double Latitude,
               double EarthRadiusMetres, int MaxZoom) {
  // Tried from the top: the test is the same comparison the drawing makes, so a span that fits
  // exactly is not lost to a rounded logarithm.
  for (int zoom = ClampMapZoom(MaxZoom); zoom > 0; --zoom) {
    const double scale = MapPixelsPerMetre(Latitude, zoom, EarthRadiusMetres);
    if (SpanEastMetres * scale <= Width && SpanNorthMetres * scale <= Height) return zoom;
  }
  // Zoom 0 is never tested; it is the answer when no higher zoom fits.
  return 0;
}

TTileRange TilesCovering(const TWorldRect& Area, int Zoom) {
  TTileRange range;
  range.Zoom = ClampMapZoom(Zoom);
  // The negated tests also turn NaN edges into the empty default range.
  if (!(Area.Right > Area.Left) || !(Area.Bottom > Area.Top)) return range;
  range.MinX = TileIndex(Area.Left);
  // ceil minus one leaves out a tile only touched: Right 512 ends at column 1, Right 513 at column
  // 2.
  range.MaxX = static_cast<int>(std::ceil(std::clamp(Area.Right, -kFarPixels, kFarPixels) / kMapTileSize)) - 1;
  range.MinY = std::max(TileIndex(Area.Top), 0);
  range.MaxY =
      std::min(static_cast<int>(std::ceil(std::clamp(Area.Bottom, -kFarPixels, kFarPixels) / kMapTileSize)) - 1,
               (1 << range.Zoom) - 1);
  return range;
}

std::vector<TTileKey> TileKeys(const TTileRange& Range) {
  std::vector<TTileKey> keys;
  if (Range.Empty()) return keys;
  // A world narrower than the range repeats: each column once.
  const int lastX = std::min(Range.MaxX, Range.MinX + (1 << Range.Zoom) - 1);
  keys.reserve(static_cast<size_t>(lastX - Range.MinX + 1) * static_cast<size_t>(Range.MaxY - Range.MinY + 1));
  for (int y = Range.MinY; y <= Range.MaxY; ++y) {
    for (int x = Range.MinX; x <= lastX; ++x) keys.push_back({Range.Zoom, WrapTileColumn(x, Range.Zoom), y});
  }
  return keys;
}
