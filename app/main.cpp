// Program entry: the command line decides between the window, the silent conversion of a log to
// an Excel 2003 XML Spreadsheet, and the answers to --help and --version (app/commandline.h).
// The window system starts only for the window.
#include <QApplication>
#include <QCoreApplication>
#include <QTimer>
#include <cstdio>
#include <string>
#include <vector>

#include "app/cliconvert.h"
#include "app/commandline.h"
#include "app/unit_main.h"

int main(int argc, char* argv[]) {
  // Only stores the name: the widget toolkit is not started by this.
  QCoreApplication::setApplicationName(QStringLiteral("Ventorel"));
  const TEntryDecision decision = DecideEntry(std::vector<std::string>(argv + 1, argv + argc));
  switch (decision.Mode) {
    case TEntryDecision::TMode::Exit:
      std::fputs(decision.Output.c_str(), stdout);
      std::fputs(decision.Error.c_str(), stderr);
      return decision.ExitCode;
    case TEntryDecision::TMode::Convert:
      return RunCommandLineConversion(decision.LogFile, decision.OutputFile);
    case TEntryDecision::TMode::Window:
      break;
  }

  QApplication application(argc, argv);
  QGuiApplication::setApplicationDisplayName(QStringLiteral("Ventorel"));
  TfrmMain main;
  main.show();
  if (!decision.LogFile.empty()) {
    // Loaded once the window is on screen, exactly as the load command loads a chosen file; by
    // its bytes, so that a name that is not UTF-8 still opens.
    QTimer::singleShot(0, &main, [&main, logFile = decision.LogFile] { main.OpenNativeLogFile(logFile); });
  }
  return application.exec();
}
