/*
 * Asks for a tile template in a loop. Each round opens a fresh input dialog with the last text and
 * shows the last problem above the prompt. It returns the trimmed text once TileTemplateProblem
 * finds nothing, and returns nothing on cancel.
 */
#include "app/mapsourcedialog.h"

#include <QInputDialog>

#include "app/tilesource.h"

std::optional<QString> AskMapSource(QWidget* Parent, const QString& Current) {
  const QString prompt = QObject::tr("URL template of the tile server, with {z}, {x} and {y} for a tile's zoom, "
                                     "column and row:");
  QString text = Current;
  QString problem;
  for (;;) {
    QInputDialog dialog(Parent);
    dialog.setObjectName(QStringLiteral("MapSourceDialog"));
    dialog.setWindowTitle(QObject::tr("Map source"));
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setLabelText(problem.isEmpty() ? prompt : problem + QStringLiteral("\n\n") + prompt);
    dialog.setTextValue(text);
    // At least 520 pixels wide, so that a long template stays readable.
    dialog.resize(qMax(dialog.sizeHint().width(), 520), dialog.sizeHint().height());
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    text = dialog.textValue().trimmed();
    const std::optional<std::string> why = TileTemplateProblem(text.toStdString());
    if (!why) return text;
    problem = QString::fromStdString(*why);
  }
}
