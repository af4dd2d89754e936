#include "app/windowtitle.h"

#include <filesystem>

#include "export/flyreport.h"

QString MainWindowTitle(const std::string& NativeName) {
  const QString program = QStringLiteral("Ventorel");
  if (NativeName.empty()) return program;
  QString name = QString::fromUtf8(DisplayableFileName(std::filesystem::path(NativeName).filename().string()));
  // The report keeps tab and line breaks; a title has one line.
  for (QChar& c : name) {
    if (c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n')) c = QChar::ReplacementCharacter;
  }
  return name + QStringLiteral(" - ") + program;
}
