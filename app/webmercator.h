// Web Mercator as XYZ tile servers cut it: at zoom z the world is a square of 256 x 2^z pixels,
// x growing east from the 180th meridian, y growing south from the northern limit, and tile
// (z, x, y) is the 256-pixel square at column x, row y.
//
// Contract of the functions below:
// - Latitudes are clamped to the projection's limit, +-kMercatorMaxLatitude (about 85.0511
//   degrees, where the world square ends); longitudes are wrapped into [-180, 180), so 180 and
//   -180 are the same meridian at world x = 0.
// - Zoom levels are 0 to kMaxMapZoom; a zoom outside is clamped.
// - Tile columns wrap round the world (column -1 is column 2^z - 1); rows do not: a tile row
//   outside 0 .. 2^z - 1 is beyond the map and there is no tile for it.
// - Ground distances are on a sphere of the radius the caller names (the flight's own metres),
//   measured at one latitude: the scale of a Mercator map grows away from the equator as
//   1 / cos(latitude).
// Plain C++ without Qt, so that the arithmetic is tested on its own.
#pragma once

#include <compare>
#include <cstdint>
#include <vector>

inline constexpr int kMapTileSize = 256;
inline constexpr double kMercatorMaxLatitude = 85.05112877980659;  // atan(sinh(pi)) in degrees
inline constexpr int kMaxMapZoom = 19;

struct TTileKey {
  int Zoom = 0;
  int X = 0;
  int Y = 0;
  friend auto operator<=>(const TTileKey&, const TTileKey&) = default;
};

struct TWorldPixel {
  double X = 0;
  double Y = 0;
};

// A rectangle of world pixels: Left and Top included, Right and Bottom not.
struct TWorldRect {
  double Left = 0;
  double Top = 0;
  double Right = 0;
  double Bottom = 0;
};

// Tile columns MinX .. MaxX and rows MinY .. MaxY at Zoom, both ends included. Columns are not
// wrapped (they say where each tile is drawn); rows lie within the map. Empty when MaxY < MinY
// or MaxX < MinX.
struct TTileRange {
  int Zoom = 0;
  int MinX = 0;
  int MaxX = -1;
  int MinY = 0;
  int MaxY = -1;
  bool Empty() const { return MaxX < MinX || MaxY < MinY; }
};

double ClampMercatorLatitude(double Latitude);
double WrapLongitude(double Longitude);
int ClampMapZoom(int Zoom);
// The world's width (and height) in pixels at Zoom: 256 x 2^Zoom.
double WorldPixels(int Zoom);

// Where a position lands at Zoom, in world pixels (degrees in, clamped and wrapped as above).
TWorldPixel ToWorldPixel(double Latitude, double Longitude, int Zoom);
// The tile that holds a position at Zoom (a position on the southern limit is in the last row).
TTileKey TileAt(double Latitude, double Longitude, int Zoom);
// Column X moved into 0 .. 2^Zoom - 1: the tile a server knows.
int WrapTileColumn(int X, int Zoom);

// Map pixels per metre of ground at Latitude and Zoom, on a sphere of EarthRadiusMetres; and
// its inverse, the metres one pixel spans (what a scale bar measures).
double MapPixelsPerMetre(double Latitude, int Zoom, double EarthRadiusMetres);
double MapMetresPerPixel(double Latitude, int Zoom, double EarthRadiusMetres);

// The highest zoom, at most MaxZoom, at which SpanEast x SpanNorth metres around Latitude fit
// into Width x Height pixels; 0 when even the whole world at zoom 0 is too large for them.
int FitMapZoom(double SpanEastMetres, double SpanNorthMetres, double Width, double Height, double Latitude,
               double EarthRadiusMetres, int MaxZoom = kMaxMapZoom);

// The tiles that cover Area at Zoom (a tile Area only touches on its right or bottom edge is not
// among them).
TTileRange TilesCovering(const TWorldRect& Area, int Zoom);
// Range's tiles as a server knows them: columns wrapped, each tile once, row by row.
std::vector<TTileKey> TileKeys(const TTileRange& Range);
