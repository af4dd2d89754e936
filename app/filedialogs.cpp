/*
 * Runs TFileDialog settings through a QFileDialog and tracks where save dialogs start. NameFilters
 * turns the "|"-separated Filter into name filters; the runner shows them and maps the chosen one
 * back to a 1-based FilterIndex. TSaveFolder compares folders by FolderIdentity, so different
 * spellings of the log's folder count as the same folder.
 */
#include "app/filedialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

QStringList TFileDialog::NameFilters() const {
  QStringList result;
  const QStringList parts = Filter.split(QLatin1Char('|'));
  // Reads the pairs two at a time and drops a trailing description that has no patterns. For
  // example, "Text|*.txt;*.log" gives "Text (*.txt *.log)".
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    const QString& description = parts[i];
    const QString patterns = parts[i + 1].split(QLatin1Char(';')).join(QLatin1Char(' '));
    // QFileDialog reads the patterns from the last parentheses; a description that already
    // shows them, or is nothing but them, is used as it stands.
    if (description == patterns || description.endsWith(QLatin1Char('(') + patterns + QLatin1Char(')')))
      result << description;
    else
      result << description + QStringLiteral(" (") + patterns + QLatin1Char(')');
  }
  return result;
}

namespace {

// One text per folder, however it is named: through links and "..", or as written when it is gone.
QString FolderIdentity(const QString& Folder) {
  const QFileInfo info(Folder);
  const QString canonical = info.canonicalFilePath();
  // canonicalFilePath is empty for a path that does not exist, so the cleaned absolute path stands
  // in for it.
  return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

}  // namespace

void TSaveFolder::Saved(const QString& FileName, const QString& LogFolder) {
  const QString folder = QFileInfo(FileName).absolutePath();
  // A save in the log's folder clears FChosen, so StartFolder follows the log again.
  FChosen = FolderIdentity(folder) == FolderIdentity(LogFolder) ? QString() : folder;
}

namespace {

class TQtFileDialogRunner : public TFileDialogRunner {
 public:
  bool Execute(TFileDialog& Dialog, QWidget* Parent) override {
    QFileDialog box(Parent);
    box.setObjectName(Dialog.Name);
    box.setAccessibleName(Dialog.Name);
    const bool save = Dialog.Kind == TFileDialog::TKind::Save;
    box.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    box.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    box.setOption(QFileDialog::DontConfirmOverwrite, !Dialog.OverwritePrompt);
    box.setSizeGripEnabled(Dialog.EnableSizing);
    box.setViewMode(Dialog.ViewDetail ? QFileDialog::Detail : QFileDialog::List);
    // Leading dots are stripped for setDefaultSuffix, and a wildcard pattern such as "*" is never
    // used as a suffix.
    QString suffix = Dialog.DefaultExt;
    while (suffix.startsWith(QLatin1Char('.'))) suffix.remove(0, 1);
    if (!suffix.contains(QLatin1Char('*'))) box.setDefaultSuffix(suffix);
    const QStringList filters = Dialog.NameFilters();
    box.setNameFilters(filters);
    // A FilterIndex outside 1..count, including 0, selects nothing and leaves the choice to
    // QFileDialog.
    if (Dialog.FilterIndex >= 1 && Dialog.FilterIndex <= filters.size())
      box.selectNameFilter(filters[Dialog.FilterIndex - 1]);
    if (!Dialog.Directory.isEmpty()) box.setDirectory(Dialog.Directory);
    if (!Dialog.FileName.isEmpty()) box.selectFile(Dialog.FileName);
    // On cancel, or an accept without files, Dialog's output fields keep their values.
    if (box.exec() != QDialog::Accepted || box.selectedFiles().isEmpty()) return false;
    Dialog.Files = box.selectedFiles();
    Dialog.FileName = Dialog.Files.first();
    const qsizetype selected = filters.indexOf(box.selectedNameFilter());
    // A selected filter that is not in the list gives FilterIndex 0.
    Dialog.FilterIndex = selected >= 0 ? static_cast<int>(selected) + 1 : 0;
    return true;
  }
};

}  // namespace

std::unique_ptr<TFileDialogRunner> MakeQtFileDialogRunner() {
  return std::make_unique<TQtFileDialogRunner>();
}
