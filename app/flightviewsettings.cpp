/*
 * Keeps the window's choices and its placement in a QSettings store, one key per value. Each Read
 * function gives the struct's defaults for anything missing or not in the form its Write function
 * stores. Pane switches count as on only as a bool or the text "true" or "1". The window geometry
 * counts only as a plausible rectangle, and a map source only when the tile template check finds
 * no problem.
 */
#include "app/flightviewsettings.h"

#include <QRect>
#include <QSettings>
#include <QString>

#include "app/tilesource.h"

namespace {

const QString kSummaryKey = QStringLiteral("flight/summary");
const QString kPathKey = QStringLiteral("flight/path");
const QString kSeparateScalesKey = QStringLiteral("flight/separateScales");
const QString kEventsKey = QStringLiteral("flight/events");
const QString kChartSplitKey = QStringLiteral("flight/chartSplit");
const QString kSideSplitKey = QStringLiteral("flight/sideSplit");
const QString kWindowGeometryKey = QStringLiteral("window/geometry");
const QString kWindowMaximizedKey = QStringLiteral("window/maximized");

// Larger than any screen: a size beyond it was not written by this program.
constexpr int kLargestWindowSide = 100000;
const QString kMapKey = QStringLiteral("flight/map");
const QString kMapSourceKey = QStringLiteral("flight/mapSource");
const QString kMapPrivacyNotedKey = QStringLiteral("flight/mapPrivacyNoted");

// Only what this program writes turns a pane on: "true" (QSettings' text for it) or 1.
bool ReadChoice(QSettings& Settings, const QString& Key) {
  const QVariant value = Settings.value(Key);
  // A value still typed as a bool is taken as it is. Anything else is judged by its text, so a
  // missing key (empty text), "yes" or "2" reads as off.
  if (value.typeId() == QMetaType::Bool) return value.toBool();
  const QString text = value.toString().trimmed();
  return text.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0 || text == QStringLiteral("1");
}

}  // namespace

// An INI file in the user's scope, named by the two strings here, on every platform.
std::unique_ptr<QSettings> OpenWindowSettings() {
  return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Ventorel"),
                                     QStringLiteral("ventorel"));
}

TFlightViewChoices ReadFlightViewChoices(QSettings& Settings) {
  TFlightViewChoices choices;
  choices.Summary = ReadChoice(Settings, kSummaryKey);
  choices.Path = ReadChoice(Settings, kPathKey);
  choices.SeparateScales = ReadChoice(Settings, kSeparateScalesKey);
  choices.Events = ReadChoice(Settings, kEventsKey);
  // The splitter states pass through as bytes; a missing key gives an empty array, which means the
  // default split.
  choices.ChartSplit = Settings.value(kChartSplitKey).toByteArray();
  choices.SideSplit = Settings.value(kSideSplitKey).toByteArray();
  return choices;
}

void WriteFlightViewChoices(QSettings& Settings, const TFlightViewChoices& Choices) {
  Settings.setValue(kSummaryKey, Choices.Summary);
  Settings.setValue(kPathKey, Choices.Path);
  Settings.setValue(kSeparateScalesKey, Choices.SeparateScales);
  Settings.setValue(kEventsKey, Choices.Events);
  Settings.setValue(kChartSplitKey, Choices.ChartSplit);
  Settings.setValue(kSideSplitKey, Choices.SideSplit);
}

TWindowPlacement ReadWindowPlacement(QSettings& Settings) {
  TWindowPlacement placement;
  const QVariant geometry = Settings.value(kWindowGeometryKey);
  // Anything stored other than a rectangle leaves Normal as an invalid QRect, which means none
  // kept.
  if (geometry.typeId() != QMetaType::QRect) return placement;
  const QRect normal = geometry.toRect();
  // Example: x = -2000 passes and x = 100000 does not; each side must lie between 1 and 99999.
  const auto plausible = [](int Value) { return Value > -kLargestWindowSide && Value < kLargestWindowSide; };
  if (normal.width() <= 0 || normal.height() <= 0 || normal.width() >= kLargestWindowSide ||
      normal.height() >= kLargestWindowSide || !plausible(normal.x()) || !plausible(normal.y()))
    return placement;
  placement.Normal = normal;
  // Maximised is read only with a usable geometry, so it never comes back without one.
  placement.Maximized = ReadChoice(Settings, kWindowMaximizedKey);
  return placement;
}

void WriteWindowPlacement(QSettings& Settings, const TWindowPlacement& Placement) {
  Settings.setValue(kWindowGeometryKey, Placement.Normal);
  Settings.setValue(kWindowMaximizedKey, Placement.Maximized);
}

TMapChoices ReadMapChoices(QSettings& Settings) {
  TMapChoices choices;
  choices.Map = ReadChoice(Settings, kMapKey);
  choices.PrivacyNoted = ReadChoice(Settings, kMapPrivacyNotedKey);
  const QVariant source = Settings.value(kMapSourceKey);
  // Otherwise Source stays empty, which stands for the default server's template.
  if (source.typeId() == QMetaType::QString && !TileTemplateProblem(source.toString().toStdString()))
    choices.Source = source.toString();
  return choices;
}

void WriteMapChoices(QSettings& Settings, const TMapChoices& Choices) {
  Settings.setValue(kMapKey, Choices.Map);
  Settings.setValue(kMapSourceKey, Choices.Source);
  Settings.setValue(kMapPrivacyNotedKey, Choices.PrivacyNoted);
}
