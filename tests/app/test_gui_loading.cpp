// The window while a log loads: it answers (timers fire, it repaints), shows the load's progress
// and hides it after, keeps the visible steps in their order, can be closed at once, and copes
// with a second load or a failing one asked for meanwhile. The loader on its own: a cancelled
// load tells nothing more and never holds its owner up.
//
// A slow log is a named pipe whose writer sends the start of a log at once and the rest only when
// the test says so: the load lasts exactly as long as the test needs, whatever the machine's speed.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <qcustomplot.h>

#include <QDragEnterEvent>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "app/chartseries.h"
#include "app/flightloader.h"
#include "app/loadprogressview.h"
#include "app/unit_main.h"
#include "flightlog/recordfields.h"
#include "tests/app/guitestutil.h"
#include "tests/app/settingslocation.h"

namespace {

// A log that arrives as slowly as the test wants: a named pipe whose writer sends the first Head
// bytes of Bytes as soon as a reader opens it, and the rest when released; cut short, it ends
// the pipe without the rest.
class TSlowLog {
 public:
  TSlowLog(const QString& Path, std::string Bytes, size_t Head) : FPath(Path), FBytes(std::move(Bytes)), FHead(Head) {
    if (::mkfifo(QFile::encodeName(Path).constData(), 0600) != 0) qFatal("cannot make a pipe at %s", qPrintable(Path));
    FWriter = std::thread([this] { Write(); });
  }
  ~TSlowLog() {
    Order(TOrder::Cut);
    // A writer still waiting for its reader (none came) is let through by one that reads nothing.
    const int reader = ::open(QFile::encodeName(FPath).constData(), O_RDONLY | O_NONBLOCK);
    FWriter.join();
    if (reader >= 0) ::close(reader);
  }
  TSlowLog(const TSlowLog&) = delete;
  TSlowLog& operator=(const TSlowLog&) = delete;

  const QString& Path() const { return FPath; }
  void Release() { Order(TOrder::Release); }
  void CutShort() { Order(TOrder::Cut); }
  // A reader has the pipe open and the head is sent.
  bool HeadSent() const { return FHeadSent; }

 private:
  enum class TOrder { Wait, Release, Cut };

  void Order(TOrder Value) {
    const std::lock_guard lock(FMutex);
    if (FOrder == TOrder::Wait) FOrder = Value;
    FChanged.notify_all();
  }

  void Send(int Pipe, size_t First, size_t Last) {
    // A reader that went away ends the sending (SIGPIPE is ignored: the write fails).
    while (First < Last) {
      const ssize_t sent = ::write(Pipe, FBytes.data() + First, Last - First);
      if (sent <= 0) return;
      First += static_cast<size_t>(sent);
    }
  }

  void Write() {
    const int pipe = ::open(QFile::encodeName(FPath).constData(), O_WRONLY);
    if (pipe < 0) return;
    Send(pipe, 0, FHead);
    FHeadSent = true;
    std::unique_lock lock(FMutex);
    FChanged.wait(lock, [this] { return FOrder != TOrder::Wait; });
    const bool rest = FOrder == TOrder::Release;
    lock.unlock();
    if (rest) Send(pipe, FHead, FBytes.size());
    ::close(pipe);
  }

  QString FPath;
  std::string FBytes;
  size_t FHead;
  std::mutex FMutex;
  std::condition_variable FChanged;
  TOrder FOrder = TOrder::Wait;
  std::atomic<bool> FHeadSent{false};
  std::thread FWriter;
};

std::string FlightBytes(int32_t Records, uint32_t Seed = 1) {
  TFlightGenOptions options;
  options.Records = Records;
  options.Seed = Seed;
  return GenerateFlightLog(options);
}

QStringList LogLines(const TfrmMain& Window) {
  const QString text = Window.MemoLog->toPlainText();
  return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

// Counts the paint events a widget gets.
class TPaintCounter : public QObject {
 public:
  explicit TPaintCounter(QWidget* Widget) { Widget->installEventFilter(this); }
  int Paints = 0;

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override {
    if (Event->type() == QEvent::Paint) ++Paints;
    return QObject::eventFilter(Watched, Event);
  }
};

// Runs Step every few milliseconds while the window's event loop runs (inside a load), until it
// returns true or a generous limit has passed (then Expired is set and the test fails on it). A
// step that runs an event loop of its own (a load) is not entered again meanwhile.
class TWhileLoading : public QObject {
 public:
  explicit TWhileLoading(std::function<bool()> Step) : FStep(std::move(Step)) {
    FLimit.start();
    FTimer.setSingleShot(true);
    connect(&FTimer, &QTimer::timeout, this, [this] {
      if (FStep()) return;
      if (FLimit.elapsed() > 20000) {
        Expired = true;
        return;
      }
      FTimer.start(10);
    });
    FTimer.start(10);
  }
  bool Expired = false;

 private:
  std::function<bool()> FStep;
  QTimer FTimer;
  QElapsedTimer FLimit;
};

bool AcceptsDrop(TfrmMain& Window, const QString& File) {
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(File)});
  QDragEnterEvent enter(Window.FlyChart->geometry().center(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&Window, &enter);
  return enter.isAccepted();
}

}  // namespace

class TestLoading : public QObject {
  Q_OBJECT

 private:
  TSettingsLocation FSettings;
  std::unique_ptr<QTemporaryDir> FDir;
  std::unique_ptr<TfrmMain> FWindow;
  TScriptedDialogs* FDialogs = nullptr;

  QDir Dir() const { return QDir(FDir->path()); }

  void Load(const QString& Path) {
    FDialogs->Answer(Path);
    FWindow->btnLoad->click();
  }

 private slots:
  void initTestCase() { std::signal(SIGPIPE, SIG_IGN); }

  void init() {
    FDir = std::make_unique<QTemporaryDir>();
    QVERIFY(FDir->isValid());
    FWindow = std::make_unique<TfrmMain>();
    auto dialogs = std::make_unique<TScriptedDialogs>();
    FDialogs = dialogs.get();
    FWindow->SetFileDialogRunner(std::move(dialogs));
    FWindow->show();
    QVERIFY(QTest::qWaitForWindowExposed(FWindow.get()));
    // A flight shown before each test's load.
    Load(WriteFlight(Dir(), QStringLiteral("before.r"), 40));
    QCOMPARE(FWindow->SerSpeed->Count(), size_t{40});
  }

  void cleanup() {
    FWindow.reset();
    FDir.reset();
  }

  // During a long load the window's timers fire, it repaints, its commands wait, the flight
  // before stays drawn and the progress shows; after the load the progress is gone and the new
  // flight is there.
  void windowAnswersWhileALogLoads() {
    TSlowLog log(Dir().filePath(QStringLiteral("slow.r")), FlightBytes(20000), 64 * 1024);
    bool zeroTimerDuringLoad = false;
    QTimer::singleShot(0, this, [&] {
      zeroTimerDuringLoad = FWindow->Loading();
      QVERIFY(!FWindow->btnLoad->isEnabled());
      QVERIFY(!FWindow->mnuLoadR->isEnabled());
      QVERIFY(!FWindow->btnSave->isEnabled());
      QVERIFY(!FWindow->mnuExportCSV->isEnabled());
      QCOMPARE(FWindow->SerSpeed->Count(), size_t{40});
    });
    TPaintCounter paints(FWindow->FlyChart);
    bool repaintedDuringLoad = false;
    bool progressShown = false;
    QString progressText;
    TWhileLoading during([&] {
      if (!log.HeadSent()) return false;
      if (paints.Paints == 0) FWindow->FlyChart->update();
      repaintedDuringLoad = paints.Paints > 0 && FWindow->Loading();
      progressShown = FWindow->LoadProgress->isVisible();
      progressText = FWindow->LoadProgress->Text();
      if (!repaintedDuringLoad || !progressShown) return false;
      log.Release();
      return true;
    });
    Load(log.Path());
    QVERIFY(!during.Expired);
    QVERIFY(zeroTimerDuringLoad);
    QVERIFY(repaintedDuringLoad);
    QVERIFY(progressShown);
    QVERIFY2(progressText.startsWith(QStringLiteral("Reading slow.r")), qPrintable(progressText));

    QVERIFY(!FWindow->Loading());
    QVERIFY(FWindow->LoadProgress->isHidden());
    QCOMPARE(FWindow->SerSpeed->Count(), size_t{20000});
    QVERIFY(FWindow->btnLoad->isEnabled());
    QVERIFY(FWindow->mnuLoadR->isEnabled());
    QVERIFY(FWindow->btnSave->isEnabled());
    QVERIFY(LogLines(*FWindow).isEmpty());
    QCOMPARE(FWindow->windowTitle(), QStringLiteral("slow.r - Ventorel"));
  }

  // Save commands off, the reader's lines, the charts, save commands on: in this order, and each
  // once, for a log cut short (which has reader lines) and for a log that cannot be opened (whose
  // one line comes after the save commands went off, and which changes no chart).
  void visibleStepsComeInOrder_data() {
    QTest::addColumn<bool>("Missing");
    QTest::addColumn<QStringList>("Steps");
    QTest::newRow("cut short") << false
                               << QStringList{"saves off", "line Error: Wrong length!", "line Warning: return code=1",
                                              "charts", "saves on"};
    QTest::newRow("missing") << true << QStringList{"saves off", "line ReadFile error"};
  }
  void visibleStepsComeInOrder() {
    QFETCH(bool, Missing);
    QFETCH(QStringList, Steps);
    const QString path = Dir().filePath(QStringLiteral("cut.r"));
    if (!Missing) {
      std::string bytes = FlightBytes(30);
      bytes.resize(512 + 512 + 2 + 4 * 30 + 11);  // inside the fifth record of the second block
      WriteBytes(path, bytes);
    }
    QStringList steps;
    bool savesOn = FWindow->mnuSaveXMLSS->isEnabled();
    connect(FWindow->mnuSaveXMLSS, &QAction::changed, this, [&] {
      if (FWindow->mnuSaveXMLSS->isEnabled() == savesOn) return;
      savesOn = !savesOn;
      steps << (savesOn ? QStringLiteral("saves on") : QStringLiteral("saves off"));
    });
    connect(FWindow->MemoLog, &QPlainTextEdit::textChanged, this, [&] {
      const QString last = LogLines(*FWindow).last();
      steps << QStringLiteral("line ") + (last.startsWith(QStringLiteral("ReadFile error")) ? QStringLiteral("ReadFile error") : last);
    });
    connect(FWindow->FlyChart, &QCustomPlot::afterReplot, this, [&] {
      // The replots that show the new flight count once.
      if (FWindow->SerSpeed->Count() == 21 && !steps.contains(QStringLiteral("charts"))) steps << QStringLiteral("charts");
    });
    Load(path);
    QCOMPARE(steps, Steps);
    if (Missing) QCOMPARE(FWindow->SerSpeed->Count(), size_t{40});
  }

  // Closing the window during a load ends the load at once: the window does not wait for the
  // rest of the log, which never comes.
  void closingDuringALoadEndsItAtOnce() {
    TSlowLog log(Dir().filePath(QStringLiteral("slow.r")), FlightBytes(20000), 64 * 1024);
    TWhileLoading during([&] {
      if (!log.HeadSent() || !FWindow->Loading()) return false;
      FWindow->close();
      return true;
    });
    Load(log.Path());
    QVERIFY(!during.Expired);
    QVERIFY(!FWindow->isVisible());
    QVERIFY(!FWindow->Loading());
    QVERIFY(FWindow->LoadProgress->isHidden());
    QCOMPARE(FWindow->SerSpeed->Count(), size_t{40});
    QVERIFY(LogLines(*FWindow).isEmpty());
  }

  // While a load is under way, the load commands and drops wait; a load asked for all the same
  // (here by the program) replaces it, and a failing one leaves the flight from before drawn.
  void aSecondLoadDuringALoadReplacesIt_data() {
    QTest::addColumn<bool>("SecondFails");
    QTest::newRow("second loads") << false;
    QTest::newRow("second fails") << true;
  }
  void aSecondLoadDuringALoadReplacesIt() {
    QFETCH(bool, SecondFails);
    TSlowLog log(Dir().filePath(QStringLiteral("slow.r")), FlightBytes(20000), 64 * 1024);
    const QString second = SecondFails ? Dir().filePath(QStringLiteral("missing.r"))
                                       : WriteFlight(Dir(), QStringLiteral("second.r"), 75, 3);
    const QString dropped = WriteFlight(Dir(), QStringLiteral("dropped.r"), 10);
    bool dropRefused = false;
    bool secondLoaded = false;
    TWhileLoading during([&] {
      if (!log.HeadSent() || !FWindow->Loading()) return false;
      dropRefused = !AcceptsDrop(*FWindow, dropped);
      FWindow->OpenLogFile(second);
      secondLoaded = !FWindow->Loading();
      return true;
    });
    Load(log.Path());
    QVERIFY(!during.Expired);
    QVERIFY(dropRefused);
    QVERIFY(secondLoaded);
    QVERIFY(!FWindow->Loading());
    QVERIFY(FWindow->LoadProgress->isHidden());
    QVERIFY(FWindow->btnLoad->isEnabled());
    QVERIFY(AcceptsDrop(*FWindow, dropped));
    const QStringList lines = LogLines(*FWindow);
    if (SecondFails) {
      QCOMPARE(lines.size(), 1);
      QVERIFY2(lines[0].startsWith(QStringLiteral("ReadFile error: ")) && lines[0].contains(QStringLiteral("missing.r")),
               qPrintable(lines[0]));
      QCOMPARE(FWindow->SerSpeed->Count(), size_t{40});
      QVERIFY(!FWindow->btnSave->isEnabled());
      QCOMPARE(FWindow->windowTitle(), QStringLiteral("before.r - Ventorel"));
    } else {
      QVERIFY(lines.isEmpty());
      QCOMPARE(FWindow->SerSpeed->Count(), size_t{75});
      QVERIFY(FWindow->btnSave->isEnabled());
      QCOMPARE(FWindow->windowTitle(), QStringLiteral("second.r - Ventorel"));
    }
    // The window loads as before once the load has ended.
    Load(WriteFlight(Dir(), QStringLiteral("after.r"), 50));
    QCOMPARE(FWindow->SerSpeed->Count(), size_t{50});
    QVERIFY(FWindow->btnSave->isEnabled());
  }

  // A log that stops in the middle of a record while it loads: the reader's lines and what was
  // decoded, as for a file cut short.
  void aLogThatStopsWhileLoading() {
    const std::string bytes = FlightBytes(20000);
    const size_t cut = 512 * 100 + 2 + 3 * 30 + 7;  // inside a record of the 100th record block
    TSlowLog log(Dir().filePath(QStringLiteral("slow.r")), bytes.substr(0, cut), cut);
    log.CutShort();
    Load(log.Path());
    QCOMPARE(LogLines(*FWindow),
             (QStringList{QStringLiteral("Error: Wrong length!"), QStringLiteral("Warning: return code=1")}));
    QCOMPARE(FWindow->SerSpeed->Count(), size_t{99 * 17 + 3});
    QVERIFY(FWindow->btnSave->isEnabled());
  }

  // The loader on its own: the prepared series hold every record's shown value at its key; a
  // cancelled load tells nothing more, even when its read hangs, and its thread ends once the
  // read does.
  void loaderPreparesTheSeries() {
    const QString path = WriteFlight(Dir(), QStringLiteral("flight.r"), 1000);
    std::atomic<int> changes{0};
    TFlightLoader loader(QFile::encodeName(path).toStdString(), TLoadOptions{true}, [&] { ++changes; });
    QVERIFY(loader.WaitUntilEnded(std::chrono::seconds(20)));
    QVERIFY(loader.ReadEnded() && loader.Ended());
    QCOMPARE(changes.load(), 2);
    QVERIFY(loader.Progress().Stage == TLoadStage::Ended);
    const TLoadResult result = loader.TakeResult();
    QVERIFY(result.Flight);
    const TFlyOSDArray& records = result.Flight->Flight.Records;
    QCOMPARE(records.size(), size_t{1000});
    for (size_t s = 0; s < kChartFields.size(); ++s) {
      const TSeriesPoints& points = *result.Flight->Series[s];
      QCOMPARE(points.Count(), records.size());
      for (size_t i = 0; i < records.size(); i += 37) {
        QCOMPARE(points.Keys()[i], static_cast<double>(i) / 2);
        QCOMPARE(points.Values()[i], ShownValue(records[i], RecordFieldInfo(kChartFields[s])));
      }
    }
    QVERIFY(result.Flight->Track);
    QCOMPARE(result.Flight->Track->Count(), size_t{1000});
    QVERIFY(!result.Flight->Summary.empty());
  }

  void cancelledLoaderTellsNothingMore() {
    auto log = std::make_unique<TSlowLog>(Dir().filePath(QStringLiteral("slow.r")), FlightBytes(20000), 64 * 1024);
    std::atomic<int> changes{0};
    TFlightLoader loader(QFile::encodeName(log->Path()).toStdString(), TLoadOptions{}, [&] { ++changes; });
    QTRY_VERIFY(log->HeadSent());
    QTRY_VERIFY(loader.Progress().Done > 0);
    loader.Cancel();
    // The read hangs: the thread goes on waiting for it, the owner does not.
    QVERIFY(!loader.WaitUntilEnded(std::chrono::milliseconds(50)));
    log.reset();  // the pipe ends
    QVERIFY(loader.WaitUntilEnded(std::chrono::seconds(20)));
    QCOMPARE(changes.load(), 0);
    QVERIFY(!loader.Ended());
  }
};

QTEST_MAIN(TestLoading)
#include "test_gui_loading.moc"
