// The progress of a long load, over the chart: what the load is doing ("Reading flight.r",
// "Preparing the charts") and how far it has come. A short load never shows it: the view appears
// only once a load has run for kShowAfter, and goes when the load ends.
#pragma once

#include <QElapsedTimer>
#include <QFrame>
#include <QString>
#include <QTimer>
#include <chrono>
#include <functional>

#include "app/flightloader.h"

class QLabel;
class QProgressBar;

class TLoadProgressView : public QFrame {
  Q_OBJECT

 public:
  static constexpr std::chrono::milliseconds kShowAfter{300};

  // A child of Over, kept in its middle.
  explicit TLoadProgressView(QWidget* Over);

  // A load of LogName (as shown to the user) began; the view asks Progress how far it has come
  // several times a second.
  void Begin(const QString& LogName, std::function<TLoadProgress()> Progress);
  // The load ended: hidden at once.
  void End();

  // What the view says now (also while hidden).
  QString Text() const;
  QProgressBar* Bar() const { return FBar; }

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;

 private:
  void Poll();
  void Place();

  QLabel* FText;
  QProgressBar* FBar;
  QTimer FPoll;
  QElapsedTimer FSince;
  QString FLogName;
  std::function<TLoadProgress()> FProgress;
};
