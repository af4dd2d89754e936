// The flight panes' choices kept between runs: which of them are on, and how the window is split
// between the chart and the side panes. Nothing is kept in a first run: everything is off.
#pragma once

#include <QByteArray>
#include <QString>
#include <memory>

class QSettings;

struct TFlightViewChoices {
  bool Summary = false;
  bool Path = false;
  bool SeparateScales = false;
  QByteArray ChartSplit;  // QSplitter::saveState of chart | side panes; empty for the default
  QByteArray SideSplit;   // the same for path / summary

  friend bool operator==(const TFlightViewChoices&, const TFlightViewChoices&) = default;
};

// The window's own settings store: the platform's place for the user's settings of Ventorel
// (an INI file under the user's configuration folder; tests point QSettings elsewhere).
std::unique_ptr<QSettings> OpenWindowSettings();

// Reads the choices; a missing or unreadable value reads as off (or as the default split).
TFlightViewChoices ReadFlightViewChoices(QSettings& Settings);
void WriteFlightViewChoices(QSettings& Settings, const TFlightViewChoices& Choices);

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
