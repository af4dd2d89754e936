#include "app/filedialogs.h"

#include <QFileDialog>

QStringList TFileDialog::NameFilters() const {
  QStringList Result;
  const QStringList Parts = Filter.split(QLatin1Char('|'));
  for (qsizetype i = 0; i + 1 < Parts.size(); i += 2) {
    const QString& Description = Parts[i];
    const QString Patterns = Parts[i + 1].split(QLatin1Char(';')).join(QLatin1Char(' '));
    // QFileDialog reads the patterns from the last parentheses; a description that already
    // shows them, or is nothing but them, is used as it stands.
    if (Description == Patterns || Description.endsWith(QLatin1Char('(') + Patterns + QLatin1Char(')')))
      Result << Description;
    else
      Result << Description + QStringLiteral(" (") + Patterns + QLatin1Char(')');
  }
  return Result;
}

namespace {

class TQtFileDialogRunner : public TFileDialogRunner {
 public:
  bool Execute(TFileDialog& Dialog, QWidget* Parent) override {
    QFileDialog Box(Parent);
    Box.setObjectName(Dialog.Name);
    Box.setAccessibleName(Dialog.Name);
    const bool Save = Dialog.Kind == TFileDialog::TKind::Save;
    Box.setAcceptMode(Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    Box.setFileMode(Save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    Box.setOption(QFileDialog::DontConfirmOverwrite, !Dialog.OverwritePrompt);
    Box.setSizeGripEnabled(Dialog.EnableSizing);
    Box.setViewMode(Dialog.ViewDetail ? QFileDialog::Detail : QFileDialog::List);
    QString Suffix = Dialog.DefaultExt;
    while (Suffix.startsWith(QLatin1Char('.'))) Suffix.remove(0, 1);
    if (!Suffix.contains(QLatin1Char('*'))) Box.setDefaultSuffix(Suffix);
    const QStringList Filters = Dialog.NameFilters();
    Box.setNameFilters(Filters);
    if (Dialog.FilterIndex >= 1 && Dialog.FilterIndex <= Filters.size())
      Box.selectNameFilter(Filters[Dialog.FilterIndex - 1]);
    if (!Dialog.FileName.isEmpty()) Box.selectFile(Dialog.FileName);
    if (Box.exec() != QDialog::Accepted || Box.selectedFiles().isEmpty()) return false;
    Dialog.Files = Box.selectedFiles();
    Dialog.FileName = Dialog.Files.first();
    const qsizetype Selected = Filters.indexOf(Box.selectedNameFilter());
    Dialog.FilterIndex = Selected >= 0 ? static_cast<int>(Selected) + 1 : 0;
    return true;
  }
};

}  // namespace

std::unique_ptr<TFileDialogRunner> MakeQtFileDialogRunner() {
  return std::make_unique<TQtFileDialogRunner>();
}
