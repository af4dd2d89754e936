// Prints the MIME type that Qt's MIME database (the one KDE's file manager uses) gives each file
// named on the command line, one "FILE TYPE" line each. The packaging test runs it over a flight
// log and R scripts with the package's MIME type installed.
#include <QCoreApplication>
#include <QMimeDatabase>
#include <cstdio>

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QMimeDatabase database;
  for (int i = 1; i < argc; ++i) {
    const QString file = QString::fromLocal8Bit(argv[i]);
    std::printf("%s %s\n", argv[i], database.mimeTypeForFile(file).name().toUtf8().constData());
  }
  return 0;
}
