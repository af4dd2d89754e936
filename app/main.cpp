// Program entry: with exactly two arguments (a .r log and an output file) the log is converted
// to an Excel 2003 XML Spreadsheet without any window; otherwise the main window runs.
#include <QApplication>
#include <QCoreApplication>

#include "app/cliconvert.h"
#include "app/unit_main.h"

int main(int argc, char* argv[]) {
  // Only stores the name: the widget toolkit is not started by this.
  QCoreApplication::setApplicationName(QStringLiteral("Ventorel"));
  if (argc - 1 == 2) return RunCommandLineConversion(argv[1], argv[2]);

  QApplication Application(argc, argv);
  QGuiApplication::setApplicationDisplayName(QStringLiteral("Ventorel"));
  TfrmMain Main;
  Main.show();
  return Application.exec();
}
