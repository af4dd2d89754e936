// What the window keeps between runs: the flight panes' choices (which of them are on, and how the
// window is split between the chart and the side panes) and where the window was. Nothing is kept
// in a first run: everything is off and the window opens at its designed size.
#pragma once

#include <QByteArray>
#include <QRect>
#include <QString>
#include <memory>

class QSettings;

struct TFlightViewChoices {
  bool Summary = false;
  bool Path = false;
  bool SeparateScales = false;
  bool Events = false;    // the events pane, and the events marked on the chart and the path
  QByteArray ChartSplit;  // QSplitter::saveState of chart | side panes; empty for the default
  QByteArray SideSplit;   // the same for path / summary / events

  friend bool operator==(const TFlightViewChoices&, const TFlightViewChoices&) = default;
};

// The window's own settings store: the platform's place for the user's settings of Ventorel
// (an INI file under the user's configuration folder; tests point QSettings elsewhere).
std::unique_ptr<QSettings> OpenWindowSettings();

// Reads the choices; a missing or unreadable value reads as off (or as the default split).
TFlightViewChoices ReadFlightViewChoices(QSettings& Settings);
void WriteFlightViewChoices(QSettings& Settings, const TFlightViewChoices& Choices);

// Where the window was when it was closed last.
struct TWindowPlacement {
  QRect Normal;            // its own geometry (no frame) when not maximised; invalid when none is kept
  bool Maximized = false;

  friend bool operator==(const TWindowPlacement&, const TWindowPlacement&) = default;
};

// Reads the placement; a missing or unreadable one, or a size no screen has, reads as none kept.
TWindowPlacement ReadWindowPlacement(QSettings& Settings);
void WriteWindowPlacement(QSettings& Settings, const TWindowPlacement& Placement);

// The map under the flight path, kept beside the choices above: on or off (off in a first run),
// the tile server's URL template (empty for OpenStreetMap's), and whether the user was told once
// what switching it on tells the tile server.
struct TMapChoices {
  bool Map = false;
  QString Source;
  bool PrivacyNoted = false;

  friend bool operator==(const TMapChoices&, const TMapChoices&) = default;
};

// Reads the map's choices; a source that is no usable template reads as empty.
TMapChoices ReadMapChoices(QSettings& Settings);
void WriteMapChoices(QSettings& Settings, const TMapChoices& Choices);
