// The tile server a map is drawn from, as a URL template: "https://tile.openstreetmap.org/{z}/{x}/{y}.png",
// where {z}, {x} and {y} stand for a tile's zoom, column and row.
//
// A usable template is an http:// or https:// URL naming a server, holding each of {z}, {x} and
// {y} at least once (in the path or query, never in the server's name) and no other {...}, and
// without spaces or control characters. Anything else (another scheme such as file:, a missing
// placeholder, an empty text) is refused with a sentence that says what to change.
// Plain C++ without Qt.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "app/webmercator.h"

// OpenStreetMap's standard tiles.
inline constexpr std::string_view kDefaultTileTemplate = "https://tile.openstreetmap.org/{z}/{x}/{y}.png";

// Why Template cannot be used, as a sentence for the user; nothing when it can.
std::optional<std::string> TileTemplateProblem(std::string_view Template);

// The URL of Key's tile: Template (a usable one) with every {z}, {x} and {y} filled in.
std::string TileUrl(std::string_view Template, const TTileKey& Key);

// The server's name in a usable Template, lower case ("tile.openstreetmap.org").
std::string TileHost(std::string_view Template);

// What the map must say about its source: OpenStreetMap's attribution for OpenStreetMap's own
// servers; for any other server, whose terms are not known here, its name ("Map tiles: host").
std::string TileAttribution(std::string_view Template);
