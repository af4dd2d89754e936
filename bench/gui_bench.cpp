// The main window with long flights: loading (read, six series filled, report built), a full
// chart redraw at the default window size, a redraw after panning (new decimation), and a mouse
// move up to the repainted hint and cursor line. Runs on the offscreen platform unless
// QT_QPA_PLATFORM says otherwise (for example xcb under Xvfb).
#include <benchmark/benchmark.h>
#include <qcustomplot.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <cstdio>
#include <map>
#include <memory>

#include "app/chartcursor.h"
#include "app/chartseries.h"
#include "app/unit_main.h"
#include "tools/flightgen.h"

namespace {

// Answers every open dialog with the same log.
class TFixedLog : public TFileDialogRunner {
 public:
  explicit TFixedLog(QString FileName) : FFileName(std::move(FileName)) {}
  bool Execute(TFileDialog& Dialog, QWidget*) override {
    Dialog.FileName = FFileName;
    Dialog.Files = {FFileName};
    return true;
  }

 private:
  QString FFileName;
};

QTemporaryDir& LogDir() {
  static QTemporaryDir Dir;
  return Dir;
}

// A generated flight of Records records, written once per size.
QString FlightLog(int Records) {
  static std::map<int, QString> Logs;
  auto& Path = Logs[Records];
  if (Path.isEmpty()) {
    TFlightGenOptions Options;
    Options.Records = Records;
    const std::string Bytes = GenerateFlightLog(Options);
    Path = QDir(LogDir().path()).filePath(QStringLiteral("flight%1.r").arg(Records));
    QFile File(Path);
    if (!File.open(QIODevice::WriteOnly)) qFatal("cannot write %s", qPrintable(Path));
    File.write(Bytes.data(), static_cast<qint64>(Bytes.size()));
  }
  return Path;
}

// A shown main window at its default size with the flight of Records records loaded.
std::unique_ptr<TfrmMain> LoadedWindow(int Records) {
  auto Window = std::make_unique<TfrmMain>();
  Window->SetFileDialogRunner(std::make_unique<TFixedLog>(FlightLog(Records)));
  Window->show();
  Window->btnLoadClick();
  QApplication::processEvents();
  return Window;
}

void Sizes(benchmark::internal::Benchmark* Bench) {
  Bench->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
}

void BM_Load(benchmark::State& State) {
  const int Records = static_cast<int>(State.range(0));
  auto Window = std::make_unique<TfrmMain>();
  Window->SetFileDialogRunner(std::make_unique<TFixedLog>(FlightLog(Records)));
  Window->show();
  for (auto _ : State) {
    Window->btnLoadClick();
    QApplication::processEvents();  // the queued repaint of the new chart
  }
  if (Window->SerSpeed->Count() != static_cast<size_t>(Records)) State.SkipWithError("not loaded");
  State.SetItemsProcessed(State.iterations() * Records);
}
BENCHMARK(BM_Load)->Apply(Sizes)->Iterations(3);

// Everything drawn again: all layers replotted and the widget repainted at once.
void BM_FullRedraw(benchmark::State& State) {
  auto Window = LoadedWindow(static_cast<int>(State.range(0)));
  for (auto _ : State) Window->FlyChart->replot(QCustomPlot::rpImmediateRefresh);
  State.counters["points drawn per series"] = Window->SerSpeed->Graph()->dataCount();
}
BENCHMARK(BM_FullRedraw)->Apply(Sizes);

// A redraw after the view moved: the series are decimated afresh for the new key range.
void BM_PanRedraw(benchmark::State& State) {
  auto Window = LoadedWindow(static_cast<int>(State.range(0)));
  QCPAxis* Axis = Window->FlyChart->xAxis;
  const QCPRange Whole = Axis->range();
  Axis->setRange(Whole.lower, Whole.lower + Whole.size() / 2);
  double Step = Whole.size() / 1000;
  for (auto _ : State) {
    if (Axis->range().upper + Step > Whole.upper || Axis->range().lower + Step < Whole.lower) Step = -Step;
    Axis->moveRange(Step);
    Window->FlyChart->replot(QCustomPlot::rpImmediateRefresh);
  }
}
BENCHMARK(BM_PanRedraw)->Apply(Sizes);

// A mouse move over the chart until the hint label, the tooltip and the cursor line are painted.
void BM_MouseMove(benchmark::State& State) {
  auto Window = LoadedWindow(static_cast<int>(State.range(0)));
  QCustomPlot* Chart = Window->FlyChart;
  const QRect Area = Chart->axisRect()->rect();
  int X = Area.left() + 1;
  const int Y = Area.center().y();
  for (auto _ : State) {
    X = X + 7 < Area.right() ? X + 7 : Area.left() + 1;
    QMouseEvent Move(QEvent::MouseMove, QPointF(X, Y), Chart->mapToGlobal(QPointF(X, Y)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(Chart, &Move);
    QApplication::processEvents();  // the queued repaints of the label, tooltip and chart
  }
  if (Window->LabelHint->text().isEmpty()) State.SkipWithError("no hint");
}
BENCHMARK(BM_MouseMove)->Apply(Sizes)->Unit(benchmark::kMicrosecond);

}  // namespace

// The offscreen platform warns about every window feature it lacks; those lines would bury the table.
void QuietPlatformWarnings(QtMsgType Type, const QMessageLogContext& Context, const QString& Message) {
  if (Type == QtWarningMsg && Message.startsWith(QStringLiteral("This plugin does not support"))) return;
  fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(Type, Context, Message)));
}

int main(int argc, char** argv) {
  qInstallMessageHandler(QuietPlatformWarnings);
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication Application(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
