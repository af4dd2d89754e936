// Accepts .r flight logs dragged from a file manager onto a widget.
#pragma once

#include <QObject>
#include <QString>

class QMimeData;

class TLogFileDrop : public QObject {
  Q_OBJECT

 public:
  // Watches Target's drag and drop events; Target is made to accept drops.
  explicit TLogFileDrop(QWidget* Target);

  // The first local file among Data's URLs whose name ends in ".r" (any case); "" when none.
  static QString LogFileOf(const QMimeData* Data);

  // While not accepting (a log is loading), every drag is refused.
  void SetAccepting(bool Value) { FAccepting = Value; }
  bool Accepting() const { return FAccepting; }

 signals:
  void LogFileDropped(const QString& FileName);

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;

 private:
  bool FAccepting = true;
};
