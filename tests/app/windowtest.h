// The main window as its tests meet it: settings of the test's own (each test a first run), a
// temporary folder for the test's logs, file dialogs the test answers, and the window shown.
// A test class derives from TWindowTest and calls StartWindowTest() and EndWindowTest() from its
// init() and cleanup() slots.
#pragma once

#include <QApplication>
#include <QDir>
#include <QObject>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "app/unit_main.h"
#include "tests/app/guitestutil.h"
#include "tests/app/settingslocation.h"

class TWindowTest : public QObject {
 protected:
  std::unique_ptr<TSettingsLocation> FSettings;
  std::unique_ptr<QTemporaryDir> FDir;  // the test's logs
  std::unique_ptr<TfrmMain> FWindow;
  TScriptedDialogs* FDialogs = nullptr;  // the window's

  QDir Dir() const { return QDir(FDir->path()); }

  void StartWindowTest() {
    FSettings = std::make_unique<TSettingsLocation>();
    FDir = std::make_unique<QTemporaryDir>();
    QVERIFY(FDir->isValid());
  }

  void EndWindowTest() {
    FWindow.reset();
    FDir.reset();
    FSettings.reset();
  }

  // A new window (the last one closed), shown; Prepare runs on it before it is shown.
  template <typename TPrepare>
  void OpenWindow(TPrepare&& Prepare) {
    FWindow.reset();
    FWindow = std::make_unique<TfrmMain>();
    Prepare(*FWindow);
    auto dialogs = std::make_unique<TScriptedDialogs>();
    FDialogs = dialogs.get();
    FWindow->SetFileDialogRunner(std::move(dialogs));
    FWindow->show();
    QVERIFY(QTest::qWaitForWindowExposed(FWindow.get()));
  }
  void OpenWindow() {
    OpenWindow([](TfrmMain&) {});
  }

  // Loads Path through the load command, as a user does.
  void Load(const QString& Path) {
    FDialogs->Answer(Path);
    FWindow->btnLoad->click();
    QApplication::processEvents();
  }
};
