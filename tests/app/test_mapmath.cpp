// Web Mercator tiles and tile server templates: known tile numbers, the wrap round the 180th
// meridian, the clamp at the projection's latitude limit, the zoom that fits a span, the tiles
// that cover an area, and the checks a URL template must pass.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "app/tilesource.h"
#include "app/webmercator.h"

namespace {

constexpr double kRadius = 6371008.8;  // the flight's sphere

struct TKnownTile {
  double Latitude;
  double Longitude;
  int Zoom;
  int X;
  int Y;
};

// Tile numbers of well-known places, as every slippy map names them.
TEST(WebMercator, KnownTiles) {
  const TKnownTile cases[] = {
      {51.5074, -0.1278, 10, 511, 340},        // London
      {47.0, 8.0, 15, 17112, 11525},           // central Switzerland
      {-33.8568, 151.2153, 12, 3768, 2457},    // Sydney, south and east
      {40.6892, -74.0445, 17, 38577, 49291},   // New York, west
      {35.6586, 139.7454, 19, 465662, 206493}, // Tokyo at the highest zoom
      {64.1466, -21.9426, 8, 112, 68},         // Reykjavik
      {0, 0, 1, 1, 1},                         // the equator and the prime meridian start tile 1
      {10, 10, 0, 0, 0},                       // one tile is the world
  };
  for (const TKnownTile& c : cases) {
    const TTileKey key = TileAt(c.Latitude, c.Longitude, c.Zoom);
    EXPECT_EQ(key, (TTileKey{c.Zoom, c.X, c.Y})) << c.Latitude << ", " << c.Longitude << " at " << c.Zoom;
  }
}

TEST(WebMercator, LongitudesWrapRoundTheAntimeridian) {
  const struct {
    double Longitude;
    double Wrapped;
  } cases[] = {{180, -180}, {-180, -180}, {190, -170}, {-190, 170}, {540, -180}, {-0.5, -0.5}, {179.5, 179.5}};
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(WrapLongitude(c.Longitude), c.Wrapped) << c.Longitude;
  // 180 east and 180 west are one meridian, the world's left edge; just west of it is the last column.
  EXPECT_EQ(TileAt(0, 180, 3).X, 0);
  EXPECT_EQ(TileAt(0, -180, 3).X, 0);
  EXPECT_EQ(TileAt(0, 179.999, 3).X, 7);
  EXPECT_EQ(TileAt(0, 181, 3).X, 0);
  EXPECT_DOUBLE_EQ(ToWorldPixel(0, 180, 2).X, 0);
  const struct {
    int X;
    int Zoom;
    int Wrapped;
  } columns[] = {{-1, 3, 7}, {8, 3, 0}, {17, 3, 1}, {-9, 3, 7}, {5, 0, 0}, {3, 3, 3}};
  for (const auto& c : columns) EXPECT_EQ(WrapTileColumn(c.X, c.Zoom), c.Wrapped) << c.X << " at " << c.Zoom;
}

TEST(WebMercator, HighLatitudesClampAtTheProjectionLimit) {
  EXPECT_NEAR(kMercatorMaxLatitude, std::atan(std::sinh(std::numbers::pi)) * 180 / std::numbers::pi, 1e-12);
  EXPECT_NEAR(kMercatorMaxLatitude, 85.0511, 1e-4);
  const double size = WorldPixels(4);
  EXPECT_DOUBLE_EQ(size, 256 * 16);
  // The limit is the world's top and bottom edge; beyond it a position stays on the edge.
  EXPECT_NEAR(ToWorldPixel(kMercatorMaxLatitude, 0, 4).Y, 0, 1e-6);
  EXPECT_NEAR(ToWorldPixel(-kMercatorMaxLatitude, 0, 4).Y, size, 1e-6);
  for (double pole : {86.0, 89.9, 90.0, 120.0}) {
    EXPECT_DOUBLE_EQ(ToWorldPixel(pole, 0, 4).Y, ToWorldPixel(kMercatorMaxLatitude, 0, 4).Y) << pole;
    EXPECT_EQ(TileAt(pole, 25, 4), (TTileKey{4, 9, 0})) << pole;
    EXPECT_EQ(TileAt(-pole, 25, 4), (TTileKey{4, 9, 15})) << -pole;  // the last row, not one past it
    EXPECT_TRUE(std::isfinite(MapPixelsPerMetre(pole, 4, kRadius))) << pole;
  }
  EXPECT_DOUBLE_EQ(MapPixelsPerMetre(90, 4, kRadius), MapPixelsPerMetre(kMercatorMaxLatitude, 4, kRadius));
  // Zoom levels outside 0 .. 19 are clamped too.
  EXPECT_EQ(TileAt(0, 0, -3).Zoom, 0);
  EXPECT_EQ(TileAt(0, 0, 25).Zoom, kMaxMapZoom);
}

TEST(WebMercator, GroundScale) {
  // The equator at zoom 0: the Earth's circumference over 256 pixels.
  EXPECT_NEAR(MapMetresPerPixel(0, 0, kRadius), 2 * std::numbers::pi * kRadius / 256, 1e-6);
  EXPECT_NEAR(MapMetresPerPixel(0, 0, kRadius), 156368.08, 0.01);
  // Halved at 60 degrees, halved again a zoom level up.
  EXPECT_NEAR(MapMetresPerPixel(60, 0, kRadius), MapMetresPerPixel(0, 0, kRadius) / 2, 1e-6);
  EXPECT_NEAR(MapMetresPerPixel(-60, 1, kRadius), MapMetresPerPixel(0, 0, kRadius) / 4, 1e-6);
  EXPECT_NEAR(MapMetresPerPixel(47, 15, kRadius), 3.2545, 1e-4);
  EXPECT_DOUBLE_EQ(MapPixelsPerMetre(47, 15, kRadius) * MapMetresPerPixel(47, 15, kRadius), 1);
  // One pixel east at zoom z is 360 / (256 * 2^z) degrees of longitude.
  const double metresPerDegree = 2 * std::numbers::pi * kRadius / 360 * std::cos(47 * std::numbers::pi / 180);
  EXPECT_NEAR(MapMetresPerPixel(47, 12, kRadius), metresPerDegree * 360 / WorldPixels(12), 1e-9);
}

TEST(WebMercator, FitZoom) {
  // 1000 m at the equator in 256 pixels: 2^z <= 2 pi R / 1000 = 40030, so zoom 15.
  EXPECT_EQ(FitMapZoom(1000, 10, 256, 256, 0, kRadius), 15);
  // The taller span limits when the pane is wide.
  EXPECT_EQ(FitMapZoom(10, 1000, 1000, 256, 0, kRadius), 15);
  EXPECT_EQ(FitMapZoom(1000, 1000, 512, 512, 0, kRadius), 16);
  // Further north the same metres take more pixels: one level lower at 60 degrees.
  EXPECT_EQ(FitMapZoom(1000, 10, 256, 256, 60, kRadius), 14);
  // A span that fits exactly counts as fitting.
  const double exact = 256 / MapPixelsPerMetre(0, 12, kRadius);
  EXPECT_EQ(FitMapZoom(exact, exact, 256, 256, 0, kRadius), 12);
  EXPECT_EQ(FitMapZoom(exact * 1.0001, exact, 256, 256, 0, kRadius), 11);
  // The highest zoom for a track that hardly moved, or the caller's own limit; zoom 0 when
  // nothing fits (the world in a pane smaller than a tile, or no pane at all).
  EXPECT_EQ(FitMapZoom(20, 20, 800, 800, 47, kRadius), kMaxMapZoom);
  EXPECT_EQ(FitMapZoom(20, 20, 800, 800, 47, kRadius, 16), 16);
  EXPECT_EQ(FitMapZoom(4e7, 2e7, 200, 200, 0, kRadius), 0);
  EXPECT_EQ(FitMapZoom(100, 100, 0, 0, 0, kRadius), 0);
}

TEST(WebMercator, TilesCoveringAnArea) {
  const struct {
    const char* Name;
    TWorldRect Area;
    int Zoom;
    std::vector<TTileKey> Keys;
  } cases[] = {
      {"one tile, edges on the tile's borders", {256, 512, 512, 768}, 2, {{2, 1, 2}}},
      {"one pixel into the next tiles", {256, 512, 513, 769}, 2, {{2, 1, 2}, {2, 2, 2}, {2, 1, 3}, {2, 2, 3}}},
      {"across the antimeridian", {-100, 0, 100, 10}, 3, {{3, 7, 0}, {3, 0, 0}}},
      {"past the world's right edge", {1000, 300, 1100, 400}, 2, {{2, 3, 1}, {2, 0, 1}}},
      {"above the world", {0, -600, 256, -10}, 2, {}},
      {"below the world", {0, 1100, 256, 1200}, 2, {}},
      {"beyond the top, clamped to row 0", {0, -600, 256, 100}, 2, {{2, 0, 0}}},
      {"the world smaller than the area", {-300, -300, 900, 900}, 0, {{0, 0, 0}}},
      {"wider than a zoom 1 world", {-10, 0, 600, 300}, 1, {{1, 1, 0}, {1, 0, 0}, {1, 1, 1}, {1, 0, 1}}},
      {"no area", {50, 50, 50, 80}, 5, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(TileKeys(TilesCovering(c.Area, c.Zoom)), c.Keys) << c.Name;
  // The range keeps unwrapped columns: that is where each tile is drawn.
  const TTileRange range = TilesCovering({-100, 0, 100, 10}, 3);
  EXPECT_EQ(range.MinX, -1);
  EXPECT_EQ(range.MaxX, 0);
  EXPECT_TRUE(TilesCovering({0, -600, 256, -10}, 2).Empty());
}

// Templates a user may type, and what they get back.
TEST(TileSource, TemplateChecks) {
  const struct {
    const char* Template;
    const char* Problem;  // a part of the sentence; null for a usable template
  } cases[] = {
      {"https://tile.openstreetmap.org/{z}/{x}/{y}.png", nullptr},
      {"http://127.0.0.1:8080/{z}/{x}/{y}.png", nullptr},
      {"HTTPS://Tiles.Example.com/map?zoom={z}&col={x}&row={y}&key=abc", nullptr},
      {"https://example.com/{z}/{x}/{y}/{z}.png", nullptr},
      {"", "empty"},
      {"file:///home/me/tiles/{z}/{x}/{y}.png", "not file:"},
      {"FILE:/tiles/{z}/{x}/{y}.png", "not FILE:"},
      {"ftp://example.com/{z}/{x}/{y}.png", "not ftp:"},
      {"javascript:alert({z}{x}{y})", "not javascript:"},
      {"https://tile.openstreetmap.org/{x}/{y}.png", "lacks {z}"},
      {"https://example.com/{z}.png", "lacks {x} (the column), {y} (the row)"},
      {"https://example.com/tiles", "lacks {z} (the zoom), {x} (the column), {y} (the row)"},
      {"tile.openstreetmap.org/{z}/{x}/{y}.png", "starting with https:// or http://"},
      {"localhost:8080/{z}/{x}/{y}.png", "starting with https:// or http://"},
      {"https:///{z}/{x}/{y}.png", "no server"},
      {"https://{s}.tile.openstreetmap.org/{z}/{x}/{y}.png", "server's name"},
      {"https://example.com/{z}/{x}/{y}{r}.png", "\"{r}\" is not filled in"},
      {"https://example.com/{z}/{x}/{y", "{ without its }"},
      {"https://example.com/{z}/{x}/y}", "} without its {"},
      {"https://example.com/{z}/{x}/{y}.png x", "spaces"},
      {"https://example.com/{z}/{x}/{y}.png\n", "control characters"},
  };
  for (const auto& c : cases) {
    const std::optional<std::string> problem = TileTemplateProblem(c.Template);
    if (!c.Problem) {
      EXPECT_FALSE(problem) << c.Template << ": " << problem.value_or("");
    } else {
      ASSERT_TRUE(problem) << c.Template;
      EXPECT_THAT(*problem, testing::HasSubstr(c.Problem)) << c.Template;
    }
  }
}

TEST(TileSource, UrlsHostsAndAttribution) {
  EXPECT_EQ(TileUrl(kDefaultTileTemplate, {12, 2134, 1436}), "https://tile.openstreetmap.org/12/2134/1436.png");
  EXPECT_EQ(TileUrl("http://h/{z}{x}{y}?a={x}&b={y}&c={z}", {3, 5, 7}), "http://h/357?a=5&b=7&c=3");
  EXPECT_EQ(TileUrl("http://h/{z}/{x}/{y}", {19, 524287, 0}), "http://h/19/524287/0");

  const struct {
    const char* Template;
    const char* Host;
    const char* Attribution;
  } cases[] = {
      {"https://tile.openstreetmap.org/{z}/{x}/{y}.png", "tile.openstreetmap.org", "\xC2\xA9 OpenStreetMap contributors"},
      {"https://a.Tile.OpenStreetMap.org/{z}/{x}/{y}.png", "a.tile.openstreetmap.org", "\xC2\xA9 OpenStreetMap contributors"},
      {"https://notopenstreetmap.org/{z}/{x}/{y}.png", "notopenstreetmap.org", "Map tiles: notopenstreetmap.org"},
      {"https://user:secret@Tiles.Example.COM:8443/{z}/{x}/{y}", "tiles.example.com", "Map tiles: tiles.example.com"},
      {"http://127.0.0.1:41234/{z}/{x}/{y}.png", "127.0.0.1", "Map tiles: 127.0.0.1"},
      {"http://[::1]:8080/{z}/{x}/{y}.png", "[::1]", "Map tiles: [::1]"},
      {"https://example.com?z={z}&x={x}&y={y}", "example.com", "Map tiles: example.com"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TileHost(c.Template), c.Host) << c.Template;
    EXPECT_EQ(TileAttribution(c.Template), c.Attribution) << c.Template;
  }
}

}  // namespace
