/*
 * An event filter that turns drops of .r files onto its target widget into LogFileDropped; it is a
 * child of the target. Drag enter and drag move are accepted only while FAccepting is set and the
 * data holds a local .r file, so otherwise the cursor shows refusal. A drop then delivers the
 * first such file.
 */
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
  for (const QUrl& url : Data->urls()) {
    // URLs that are not local files are skipped. When several .r files are dropped, only the first
    // one is delivered.
    if (!url.isLocalFile()) continue;
    const QString path = url.toLocalFile();
    if (path.endsWith(QStringLiteral(".r"), Qt::CaseInsensitive)) return path;
  }
  return {};
}

bool TLogFileDrop::eventFilter(QObject* Watched, QEvent* Event) {
  switch (Event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
      auto* drag = static_cast<QDragMoveEvent*>(Event);
      // Every drag and drop event returns true here, so the target widget never handles these
      // events itself.
      if (!FAccepting || LogFileOf(drag->mimeData()).isEmpty()) {
        drag->ignore();
      } else {
        drag->acceptProposedAction();
      }
      return true;
    }
    case QEvent::Drop: {
      auto* drop = static_cast<QDropEvent*>(Event);
      const QString fileName = FAccepting ? LogFileOf(drop->mimeData()) : QString();
      if (fileName.isEmpty()) {
        drop->ignore();
        return true;
      }
      drop->acceptProposedAction();
      emit LogFileDropped(fileName);
      return true;
    }
    default:
      return QObject::eventFilter(Watched, Event);
  }
}
