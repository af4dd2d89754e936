/*
 * Shows a panel centred over its parent while a load runs. Begin stores the progress callback,
 * restarts the clock and starts the poll timer. Each Poll asks the callback, writes the label and
 * the bar, and shows the panel once kShowAfter has passed; End stops the timer and hides the
 * panel. An event filter on the parent re-centres the panel when the parent is resized.
 */
#include "app/loadprogressview.h"

#include <QEvent>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

namespace {

constexpr int kPollMilliseconds = 100;
// The bar counts in thousandths, so a byte count of any size maps into the int range a
// QProgressBar takes.
constexpr int kBarSteps = 1000;
constexpr int kWidth = 360;
constexpr int kSideMargin = 20;

}  // namespace

TLoadProgressView::TLoadProgressView(QWidget* Over) : QFrame(Over) {
  setObjectName(QStringLiteral("LoadProgress"));
  setAccessibleName(tr("Loading progress"));
  setFrameStyle(QFrame::StyledPanel | QFrame::Raised);
  setAutoFillBackground(true);
  setBackgroundRole(QPalette::Window);
  auto* column = new QVBoxLayout(this);
  FText = new QLabel(this);
  FText->setTextFormat(Qt::PlainText);
  FBar = new QProgressBar(this);
  FBar->setAccessibleName(tr("Loading progress"));
  FText->setBuddy(FBar);
  column->addWidget(FText);
  column->addWidget(FBar);
  hide();
  Over->installEventFilter(this);
  FPoll.setInterval(kPollMilliseconds);
  connect(&FPoll, &QTimer::timeout, this, &TLoadProgressView::Poll);
}

void TLoadProgressView::Begin(const QString& LogName, std::function<TLoadProgress()> Progress) {
  FLogName = LogName;
  FProgress = std::move(Progress);
  FSince.start();
  FText->clear();
  hide();
  FPoll.start();
}

void TLoadProgressView::End() {
  FPoll.stop();
  // Poll returns at once while there is no callback.
  FProgress = nullptr;
  hide();
}

QString TLoadProgressView::Text() const { return FText->text(); }

void TLoadProgressView::Poll() {
  if (!FProgress) return;
  const TLoadProgress progress = FProgress();
  QString text;
  switch (progress.Stage) {
    // With a known total the bar shows the share. Otherwise the label shows whole megabytes read,
    // so 3,500,000 bytes shows as 3 MB.
    case TLoadStage::Reading:
      // A pipe does not tell its size: then the bytes read so far are all there is to show.
      text = progress.Total > 0 ? tr("Reading %1").arg(FLogName)
                                : tr("Reading %1: %2 MB").arg(FLogName).arg(progress.Done / (1 << 20));
      break;
    case TLoadStage::Preparing:
    case TLoadStage::Ended:
      text = tr("Preparing the charts of %1").arg(FLogName);
      break;
  }
  FText->setText(text);
  FBar->setAccessibleDescription(text);
  if (progress.Total > 0) {
    FBar->setRange(0, kBarSteps);
    // Example: 250 of 1000 bytes gives 250 steps, and a Done past Total is held at the full bar.
    FBar->setValue(static_cast<int>(std::clamp<int64_t>(progress.Done * kBarSteps / progress.Total, 0, kBarSteps)));
  } else {
    FBar->setRange(0, 0);  // busy
  }
  if (isHidden() && FSince.elapsed() >= kShowAfter.count()) {
    Place();
    show();
    raise();
  }
}

void TLoadProgressView::Place() {
  const QWidget* over = parentWidget();
  // A 300-pixel parent gives 260. At 40 pixels or less this is zero or less, and the max below
  // keeps it at 1.
  const int width = std::min(kWidth, over->width() - 2 * kSideMargin);
  const int height = sizeHint().height();
  setGeometry((over->width() - width) / 2, (over->height() - height) / 2, std::max(width, 1), height);
}

bool TLoadProgressView::eventFilter(QObject* Watched, QEvent* Event) {
  if (Watched == parentWidget() && Event->type() == QEvent::Resize && isVisible()) Place();
  return QFrame::eventFilter(Watched, Event);
}
