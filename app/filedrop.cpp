#include "app/filedrop.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

TLogFileDrop::TLogFileDrop(QWidget* Target) : QObject(Target) {
  Target->setAcceptDrops(true);
  Target->installEventFilter(this);
}

QString TLogFileDrop::LogFileOf(const QMimeData* Data) {
  if (!Data || !Data->hasUrls()) return {};
  for (const QUrl& Url : Data->urls()) {
    if (!Url.isLocalFile()) continue;
    const QString Path = Url.toLocalFile();
    if (Path.endsWith(QStringLiteral(".r"), Qt::CaseInsensitive)) return Path;
  }
  return {};
}

bool TLogFileDrop::eventFilter(QObject* Watched, QEvent* Event) {
  switch (Event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
      auto* Drag = static_cast<QDragMoveEvent*>(Event);
      if (LogFileOf(Drag->mimeData()).isEmpty()) {
        Drag->ignore();
      } else {
        Drag->acceptProposedAction();
      }
      return true;
    }
    case QEvent::Drop: {
      auto* Drop = static_cast<QDropEvent*>(Event);
      const QString FileName = LogFileOf(Drop->mimeData());
      if (FileName.isEmpty()) {
        Drop->ignore();
        return true;
      }
      Drop->acceptProposedAction();
      emit LogFileDropped(FileName);
      return true;
    }
    default:
      return QObject::eventFilter(Watched, Event);
  }
}
