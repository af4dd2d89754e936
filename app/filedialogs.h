// The window's open and save dialogs, described as plain settings and run through an
// exchangeable runner, so that tests can answer them without a modal dialog.
#pragma once

#include <QString>
#include <QStringList>
#include <memory>

class QWidget;

class TFileDialog {
 public:
  enum class TKind { Open, Save };

  TKind Kind = TKind::Open;
  QString Name;        // object name, also the accessible name of the dialog
  QString DefaultExt;  // appended to a typed name without extension (".kml"); "" for none
  // Pairs of description and patterns separated by "|": "Text (*.txt)|*.txt|all (*.*)|*.*".
  QString Filter;
  int FilterIndex = 1;       // 1-based index into the pairs of Filter: in and out
  bool OverwritePrompt = false;
  bool EnableSizing = false;
  bool ViewDetail = false;
  QString Directory;         // the folder it starts in; "" for the runner's own choice
  QString FileName;          // the starting name in (in Directory when not absolute), the chosen name out
  QStringList Files;         // every chosen name out

  // The Filter pairs as QFileDialog name filters ("Text (*.txt)", "all (*.*)").
  QStringList NameFilters() const;
};

// Where a save dialog starts: in the folder of the log it saves from, until the user saves with it
// in another folder; from then on in the folder it saved in last. A save in the log's own folder
// makes it follow the log again.
class TSaveFolder {
 public:
  QString StartFolder(const QString& LogFolder) const { return FChosen.isEmpty() ? LogFolder : FChosen; }
  // The user saved FileName (absolute) with the dialog while the log was in LogFolder.
  void Saved(const QString& FileName, const QString& LogFolder);

 private:
  QString FChosen;  // "" while the dialog follows the log
};

class TFileDialogRunner {
 public:
  virtual ~TFileDialogRunner() = default;
  // Shows Dialog modally over Parent. On confirmation fills FileName, Files and FilterIndex
  // and returns true; returns false when the user cancels.
  virtual bool Execute(TFileDialog& Dialog, QWidget* Parent) = 0;
};

// Runs QFileDialog: the desktop's native dialog where it offers one, Qt's own otherwise.
std::unique_ptr<TFileDialogRunner> MakeQtFileDialogRunner();
