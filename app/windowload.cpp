#include "app/windowload.h"

#include <QEventLoop>
#include <QMetaObject>
#include <utility>

TWindowLoad::TWindowLoad(QObject* Parent) : QObject(Parent) {}

TWindowLoad::~TWindowLoad() {
  if (!FLoader) return;
  FLoader->Cancel();
  FLoader->WaitUntilEnded(kStopWait);
}

uint64_t TWindowLoad::Start(const std::string& Name, const TLoadOptions& Options) {
  Cancel();
  const uint64_t load = ++FNumber;
  FReadTold = false;
  // The loader's thread only posts the news; this object reads it on its own thread.
  FLoader = std::make_unique<TFlightLoader>(Name, Options, [this, load] {
    QMetaObject::invokeMethod(this, [this, load] { Advanced(load); }, Qt::QueuedConnection);
  });
  return load;
}

void TWindowLoad::WaitFor(uint64_t Load) {
  if (!Running(Load)) return;
  QEventLoop waiting;
  connect(this, &TWindowLoad::Ended, &waiting, [this, Load, &waiting] {
    if (!Running(Load)) waiting.quit();
  });
  waiting.exec();
}

void TWindowLoad::Cancel() {
  if (FLoader) Finish();
}

TLoadProgress TWindowLoad::Progress() const { return FLoader ? FLoader->Progress() : TLoadProgress{TLoadStage::Ended}; }

void TWindowLoad::Advanced(uint64_t Load) {
  if (!Running(Load)) return;  // news of a load that gave way
  if (!FReadTold && FLoader->ReadEnded()) {
    FReadTold = true;
    emit ReadEnded(FLoader->ReadOutcome());
    if (!Running(Load)) return;  // a receiver started another load or cancelled this one
  }
  if (!FLoader->Ended()) return;
  TLoadResult result = FLoader->TakeResult();
  FLoader.reset();
  if (result.Flight) {
    emit Loaded(*result.Flight);
  } else {
    emit Failed(result.Error);
  }
  emit Ended();
}

void TWindowLoad::Finish() {
  FLoader.reset();
  emit Ended();
}
