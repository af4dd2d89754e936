// The map under the path pane: the Web Mercator zoom at which the track fits, the frame that puts
// the track's metres on the map's pixels, and the tiles that cover the pane.
//
// East metres of the track are exactly proportional to longitude, and north metres to latitude;
// on the map, longitude is proportional too, and latitude nearly so over a flight's few
// kilometres. The frame therefore keeps one scale for both directions: the map's pixels per
// metre at home's latitude, at the zoom chosen.
#pragma once

#include <QImage>
#include <QRectF>
#include <QSize>
#include <functional>

#include "app/flighttrack.h"
#include "app/trackdrawing.h"
#include "app/webmercator.h"

class QPainter;

struct TPathMap {
  int Zoom = 0;
  TPathFrame Frame;   // the track's metres to pane pixels on the map
  TWorldPixel Origin; // the world pixel at the pane's top left corner
  TTileRange Tiles;   // the tiles that cover the whole pane
};

// The map for Track (with points) in a pane of Size: the highest zoom at which the track's extent
// fits into Area, the extent centred in Area.
TPathMap PlaceMap(const TFlightTrack& Track, const QRectF& Area, QSize Size);

// Draws Map's tiles that Tile gives (null for a tile not at hand) on Painter, in pane pixels.
void DrawMapTiles(QPainter& Painter, const TPathMap& Map, const std::function<const QImage*(const TTileKey&)>& Tile);
