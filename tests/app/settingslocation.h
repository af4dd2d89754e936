// A settings location of a test's own: the window's remembered choices go to a fresh temporary
// folder instead of the user's configuration, and a new location is a first run.
#pragma once

#include <QSettings>
#include <QTemporaryDir>

class TSettingsLocation {
 public:
  TSettingsLocation() { Use(); }
  // Points QSettings' user scope at this location (for windows made from now on).
  void Use() const {
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, FDir.path());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, FDir.path());
  }
  QString Path() const { return FDir.path(); }

 private:
  QTemporaryDir FDir;
};
