// The flight panes' choices kept between runs: which of them are on, and how the window is split
// between the chart and the side panes. Nothing is kept in a first run: everything is off.
#pragma once

#include <QByteArray>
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
