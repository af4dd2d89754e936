/*
 * Places the map under the path pane and draws its tiles. PlaceMap picks the zoom and the scale
 * from the track's extent and home's latitude, then ties the track's frame to world pixels through
 * home. That gives the world pixel at the pane's corner and the tiles covering the pane, which
 * DrawMapTiles uses to put each tile where it belongs.
 */
#include "app/pathmap.h"

#include <QPainter>
#include <algorithm>

TPathMap PlaceMap(const TFlightTrack& Track, const QRectF& Area, QSize Size) {
  const TTrackExtent& extent = Track.Extent();
  const double spanEast = std::max(extent.MaxEast - extent.MinEast, TPathFrame::kMinSpanMetres);
  const double spanNorth = std::max(extent.MaxNorth - extent.MinNorth, TPathFrame::kMinSpanMetres);
  const double latitude = Track.HomeLatitude();
  TPathMap map;
  map.Zoom = FitMapZoom(spanEast, spanNorth, Area.width(), Area.height(), latitude, kEarthRadiusMetres);
  map.Frame = TPathFrame(extent, Area, MapPixelsPerMetre(latitude, map.Zoom, kEarthRadiusMetres));
  // Home is where the track's metres and the map's degrees meet.
  const TWorldPixel home = ToWorldPixel(latitude, Track.HomeLongitude(), map.Zoom);
  // Home is (0, 0) in the track's metres, so subtracting its pane pixel from its world pixel gives
  // the world pixel at the pane's top left corner.
  const QPointF homeInPane = map.Frame.ToPixel(0, 0);
  map.Origin = {home.X - homeInPane.x(), home.Y - homeInPane.y()};
  map.Tiles = TilesCovering({map.Origin.X, map.Origin.Y, map.Origin.X + Size.width(), map.Origin.Y + Size.height()},
                            map.Zoom);
  return map;
}

void DrawMapTiles(QPainter& Painter, const TPathMap& Map, const std::function<const QImage*(const TTileKey&)>& Tile) {
  if (Map.Tiles.Empty()) return;
  for (int y = Map.Tiles.MinY; y <= Map.Tiles.MaxY; ++y) {
    for (int x = Map.Tiles.MinX; x <= Map.Tiles.MaxX; ++x) {
      // The key takes its column through WrapTileColumn, but the target below keeps the unwrapped
      // x, so the tile is drawn where the unwrapped column lies.
      const QImage* image = Tile({Map.Zoom, WrapTileColumn(x, Map.Zoom), y});
      if (!image) continue;
      const QRectF target(static_cast<double>(x) * kMapTileSize - Map.Origin.X,
                          static_cast<double>(y) * kMapTileSize - Map.Origin.Y, kMapTileSize, kMapTileSize);
      Painter.drawImage(target, *image);
    }
  }
}
