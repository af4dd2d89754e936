/*
 * Checks, fills in and reads tile URL templates using only string_view work. SchemeLength and
 * HostPart find the scheme and server part, which TileTemplateProblem, TileHost and
 * TileAttribution all use. kPlaceholders gives the order {z}, {x}, {y} in which
 * TileTemplateProblem looks for placeholders and TileUrl fills them with a key's zoom, column and
 * row.
 */
#include "app/tilesource.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace {

struct TPlaceholder {
  std::string_view Name;  // as written in the template
  std::string_view Meaning;
};

constexpr std::array<TPlaceholder, 3> kPlaceholders{{
    {"{z}", "the zoom"},
    {"{x}", "the column"},
    {"{y}", "the row"},
}};

// The text starts with a space because it is appended right after a sentence's full stop.
constexpr std::string_view kExample =
    " OpenStreetMap's, for example, is https://tile.openstreetmap.org/{z}/{x}/{y}.png.";

char Lower(char C) { return static_cast<char>(std::tolower(static_cast<unsigned char>(C))); }

bool StartsWithNoCase(std::string_view Text, std::string_view Prefix) {
  return Text.size() >= Prefix.size() &&
         std::equal(Prefix.begin(), Prefix.end(), Text.begin(), [](char A, char B) { return A == Lower(B); });
}

// The length of the http:// or https:// in front of Template; 0 for anything else.
size_t SchemeLength(std::string_view Template) {
  for (std::string_view scheme : {std::string_view("https://"), std::string_view("http://")}) {
    if (StartsWithNoCase(Template, scheme)) return scheme.size();
  }
  return 0;
}

// The server part: from after the scheme up to the first '/', '?' or '#'.
std::string_view HostPart(std::string_view Template) {
  const std::string_view rest = Template.substr(SchemeLength(Template));
  return rest.substr(0, std::min(rest.find_first_of("/?#"), rest.size()));
}

std::string Quoted(std::string_view Text) {
  std::string quoted;
  quoted.reserve(Text.size() + 2);
  quoted.append(1, '"').append(Text).append(1, '"');
  return quoted;
}

}  // namespace

std::optional<std::string> TileTemplateProblem(std::string_view Template) {
  if (Template.empty()) return "The map source is empty: it needs the URL of a tile server." + std::string(kExample);
  // Every byte up to and including the space is refused, and so is DEL; bytes above 127 pass.
  const auto bad = std::find_if(Template.begin(), Template.end(), [](char C) {
    return static_cast<unsigned char>(C) <= 0x20 || C == 0x7f;
  });
  if (bad != Template.end())
    return std::string("The map source cannot contain spaces or control characters.");
  if (SchemeLength(Template) == 0) {
    const size_t colon = Template.find(':');
    // "file:", "ftp:": a scheme of another kind, not a server's name followed by its port.
    const bool scheme = colon != std::string_view::npos && colon > 0 && Template.find('/') > colon &&
                        !(colon + 1 < Template.size() && std::isdigit(static_cast<unsigned char>(Template[colon + 1])));
    if (scheme) {
      const std::string other(Template.substr(0, colon + 1));
      return "Only http:// and https:// tile servers can be used, not " + other + ".";
    }
    return "The map source must be a URL starting with https:// or http://." + std::string(kExample);
  }
  const std::string_view host = HostPart(Template);
  if (host.empty())
    return "The map source names no server after " + std::string(Template.substr(0, SchemeLength(Template))) + ".";
  if (host.find_first_of("{}") != std::string_view::npos)
    return "The server's name cannot hold a placeholder: " + Quoted(host) + ".";

  // Every {...} must be one of ours, and every brace part of one.
  for (size_t at = 0; at < Template.size(); ++at) {
    // After a placeholder the scan resumes at its '}', so any '}' met here belongs to none. "{{z}"
    // is read as one name, from the first '{' to the first '}', and refused as unknown.
    if (Template[at] == '}') return std::string("The map source has a } without its {.");
    if (Template[at] != '{') continue;
    const size_t end = Template.find('}', at);
    if (end == std::string_view::npos) return std::string("The map source has a { without its }.");
    const std::string_view name = Template.substr(at, end - at + 1);
    const bool known = std::any_of(kPlaceholders.begin(), kPlaceholders.end(),
                                   [name](const TPlaceholder& Placeholder) { return Placeholder.Name == name; });
    if (!known) return Quoted(name) + " is not filled in by Ventorel: only {z}, {x} and {y} are.";
    at = end;
  }
  std::string missing;
  for (const TPlaceholder& placeholder : kPlaceholders) {
    if (Template.find(placeholder.Name) != std::string_view::npos) continue;
    // With all three missing, the text reads "{z} (the zoom), {x} (the column), {y} (the row)".
    missing +=
        (missing.empty() ? "" : ", ") + std::string(placeholder.Name) + " (" + std::string(placeholder.Meaning) + ")";
  }
  if (!missing.empty())
    return "The map source lacks " + missing + ": a tile's URL needs its zoom {z}, column {x} and row {y}.";
  return std::nullopt;
}

std::string TileUrl(std::string_view Template, const TTileKey& Key) {
  const std::array<std::string, 3> values{std::to_string(Key.Zoom), std::to_string(Key.X), std::to_string(Key.Y)};
  std::string url;
  url.reserve(Template.size() + 16);
  for (size_t at = 0; at < Template.size();) {
    bool filled = false;
    for (size_t i = 0; i < kPlaceholders.size(); ++i) {
      if (Template.substr(at, kPlaceholders[i].Name.size()) == kPlaceholders[i].Name) {
        url += values[i];
        at += kPlaceholders[i].Name.size();
        filled = true;
        break;
      }
    }
    if (!filled) url += Template[at++];
  }
  return url;
}

std::string TileHost(std::string_view Template) {
  std::string_view host = HostPart(Template);
  // Without the user name and password some URLs carry, and without the port.
  if (const size_t at = host.rfind('@'); at != std::string_view::npos) host.remove_prefix(at + 1);
  // A host starting with '[' is a bracketed address whose own colons are not a port, so it is cut
  // after its ']' rather than at its first ':'.
  if (!host.empty() && host.front() != '[') {
    if (const size_t colon = host.find(':'); colon != std::string_view::npos) host = host.substr(0, colon);
  } else if (const size_t close = host.find(']'); close != std::string_view::npos) {
    host = host.substr(0, close + 1);
  }
  std::string lower(host);
  std::transform(lower.begin(), lower.end(), lower.begin(), Lower);
  return lower;
}

std::string TileAttribution(std::string_view Template) {
  const std::string host = TileHost(Template);
  constexpr std::string_view kOsmDomain = "openstreetmap.org";
  // The host must be the domain itself or end in a '.' followed by the domain.
  // "tile.openstreetmap.org" passes because of the '.' in front, while "xopenstreetmap.org" does
  // not.
  const bool osm = host == kOsmDomain ||
                   (host.size() > kOsmDomain.size() && host.ends_with(kOsmDomain) &&
                    host[host.size() - kOsmDomain.size() - 1] == '.');
  return osm ? "\xC2\xA9 OpenStreetMap contributors" : "Map tiles: " + host;
}
