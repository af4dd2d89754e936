// The main window with long flights: loading (the read and the six series prepared on the
// loader's thread, no report built) and the longest the event loop waits meanwhile, a full chart
// redraw at the default window size, a redraw after panning (new decimation), and a mouse move up
// to the repainted hint and cursor line. The same again with the flight panes on ("Separate
// scales" and "Path"): loading, a full redraw of the stacked panes and of the path, and mouse
// moves over the chart and over the path. With the map under the path (tiles from a server on the
// loopback, held in memory): a full redraw of the path, a mouse move over it, and switching the map
// on until every tile is there. With the Events pane on and a flight whose mode flips at every
// record (as many events as records): a mouse move over the chart, choosing an event in the pane
// (a zoomed chart panned to it), and a full redraw with the events marked. Runs on a 1920 x 1080
// offscreen screen unless QT_QPA_PLATFORM says otherwise (for example xcb under Xvfb); the window's
// settings go to a temporary folder, never to the user's.
#include <benchmark/benchmark.h>
#include <qcustomplot.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMouseEvent>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <map>
#include <memory>

#include "app/chartcursor.h"
#include "app/chartseries.h"
#include "app/flighteventsview.h"
#include "app/flightpathview.h"
#include "app/tileloader.h"
#include "app/unit_main.h"
#include "tests/app/tiletestserver.h"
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
  static QTemporaryDir dir;
  return dir;
}

// A generated flight of Records records, written once per size.
QString FlightLog(int Records) {
  static std::map<int, QString> logs;
  auto& path = logs[Records];
  if (path.isEmpty()) {
    TFlightGenOptions options;
    options.Records = Records;
    const std::string bytes = GenerateFlightLog(options);
    path = QDir(LogDir().path()).filePath(QStringLiteral("flight%1.r").arg(Records));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) qFatal("cannot write %s", qPrintable(path));
    file.write(bytes.data(), static_cast<qint64>(bytes.size()));
  }
  return path;
}

// The window's remembered choices: none (a first run) or the flight panes on. Each has a folder
// of its own, so that turning the panes on for one benchmark leaves the others' first run alone.
enum class TPanes { None, SeparateScalesAndPath, EventsAndPath, EventsPathAndSeparateScales };

// A flight of Records records whose flight mode flips at every record: Records - 1 mode changes,
// and the flight's extremes.
QString FlickeringLog(int Records) {
  static std::map<int, QString> logs;
  auto& path = logs[Records];
  if (path.isEmpty()) {
    TFlightGenOptions options;
    options.Records = Records;
    std::vector<TFlyOSDRecord> records = GenerateFlightRecords(options);
    for (size_t i = 0; i < records.size(); ++i) records[i].FlyMode = static_cast<uint8_t>(2 + i % 2);
    const std::string bytes = EncodeFlightLog(options, records);
    path = QDir(LogDir().path()).filePath(QStringLiteral("flicker%1.r").arg(Records));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) qFatal("cannot write %s", qPrintable(path));
    file.write(bytes.data(), static_cast<qint64>(bytes.size()));
  }
  return path;
}

std::unique_ptr<TfrmMain> NewWindow(int Records, TPanes Panes, bool Flickering = false) {
  const QString folder = QStringLiteral("panes%1").arg(static_cast<int>(Panes));
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, QDir(LogDir().path()).filePath(folder));
  auto window = std::make_unique<TfrmMain>();
  // Map tiles, where a benchmark shows them, are cached here too.
  window->FlightPath->MapTiles().SetCacheDirectory(QDir(LogDir().path()).filePath(QStringLiteral("tiles")));
  window->SetFileDialogRunner(std::make_unique<TFixedLog>(Flickering ? FlickeringLog(Records) : FlightLog(Records)));
  window->show();
  if (Panes != TPanes::None) window->mnuPath->setChecked(true);
  window->mnuSeparateScales->setChecked(Panes == TPanes::SeparateScalesAndPath ||
                                        Panes == TPanes::EventsPathAndSeparateScales);
  window->mnuEvents->setChecked(Panes == TPanes::EventsAndPath || Panes == TPanes::EventsPathAndSeparateScales);
  QApplication::processEvents();
  return window;
}

// A shown main window at its default size with the flight of Records records loaded.
std::unique_ptr<TfrmMain> LoadedWindow(int Records, TPanes Panes = TPanes::None, bool Flickering = false) {
  auto window = NewWindow(Records, Panes, Flickering);
  window->btnLoadClick();
  QApplication::processEvents();
  return window;
}

void Sizes(benchmark::internal::Benchmark* Bench) {
  Bench->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
}

void BM_Load(benchmark::State& State) {
  const int records = static_cast<int>(State.range(0));
  auto window = NewWindow(records, TPanes::None);
  for (auto _ : State) {
    window->btnLoadClick();
    QApplication::processEvents();  // the queued repaint of the new chart
  }
  if (window->SerSpeed->Count() != static_cast<size_t>(records)) State.SkipWithError("not loaded");
  State.SetItemsProcessed(State.iterations() * records);
}
BENCHMARK(BM_Load)->Apply(Sizes)->Iterations(3);

// The window's event loop during a load: a timer of 5 ms on the window's thread notes the
// longest time between two of its ticks from the click until the flight is shown (the read and
// the preparation run on the loader's thread; the window swaps the result in and draws it).
// "longest_gap_ms" is the worst of the runs; the window's goal is to answer within 100 ms at
// every moment of a load. Arg 1: with the stacked panes and the path shown.
void BM_LoadEventLoopGap(benchmark::State& State) {
  const int records = static_cast<int>(State.range(0));
  auto window = NewWindow(records, State.range(1) != 0 ? TPanes::SeparateScalesAndPath : TPanes::None);
  window->btnLoadClick();  // a flight to replace, as when a user opens one log after another
  QApplication::processEvents();
  double longest = 0;
  for (auto _ : State) {
    QElapsedTimer sinceTick;
    double gap = 0;
    QTimer ticks;
    ticks.setInterval(5);
    QObject::connect(&ticks, &QTimer::timeout, [&] {
      gap = std::max(gap, static_cast<double>(sinceTick.nsecsElapsed()) / 1e6);
      sinceTick.start();
    });
    sinceTick.start();
    ticks.start();
    window->btnLoadClick();  // returns once the flight is shown; the event loop runs meanwhile
    QApplication::processEvents();  // the queued repaints of the new flight
    gap = std::max(gap, static_cast<double>(sinceTick.nsecsElapsed()) / 1e6);
    longest = std::max(longest, gap);
  }
  if (window->SerSpeed->Count() != static_cast<size_t>(records)) State.SkipWithError("not loaded");
  State.counters["longest_gap_ms"] = longest;
}
BENCHMARK(BM_LoadEventLoopGap)
    ->Args({1000000, 0})
    ->Args({1000000, 1})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

// Everything drawn again: all layers replotted and the widget repainted at once.
void BM_FullRedraw(benchmark::State& State) {
  auto window = LoadedWindow(static_cast<int>(State.range(0)));
  for (auto _ : State) window->FlyChart->replot(QCustomPlot::rpImmediateRefresh);
  State.counters["points drawn per series"] = window->SerSpeed->Graph()->dataCount();
}
BENCHMARK(BM_FullRedraw)->Apply(Sizes);

// A redraw after the view moved: the series are decimated afresh for the new key range.
void BM_PanRedraw(benchmark::State& State) {
  auto window = LoadedWindow(static_cast<int>(State.range(0)));
  QCPAxis* axis = window->FlyChart->xAxis;
  const QCPRange whole = axis->range();
  axis->setRange(whole.lower, whole.lower + whole.size() / 2);
  double step = whole.size() / 1000;
  for (auto _ : State) {
    if (axis->range().upper + step > whole.upper || axis->range().lower + step < whole.lower) step = -step;
    axis->moveRange(step);
    window->FlyChart->replot(QCustomPlot::rpImmediateRefresh);
  }
}
BENCHMARK(BM_PanRedraw)->Apply(Sizes);

// One mouse move over the chart per iteration: along the middle of Area, left to right, again and
// again.
void WalkTheMouseAlong(benchmark::State& State, QCustomPlot* Chart, const QRect& Area) {
  int x = Area.left() + 1;
  const int y = Area.center().y();
  for (auto _ : State) {
    x = x + 7 < Area.right() ? x + 7 : Area.left() + 1;
    QMouseEvent move(QEvent::MouseMove, QPointF(x, y), Chart->mapToGlobal(QPointF(x, y)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(Chart, &move);
    QApplication::processEvents();  // the queued repaints
  }
}

// A mouse move over the chart until the hint label, the tooltip and the cursor line are painted.
void BM_MouseMove(benchmark::State& State) {
  auto window = LoadedWindow(static_cast<int>(State.range(0)));
  QCustomPlot* chart = window->FlyChart;
  WalkTheMouseAlong(State, chart, chart->axisRect()->rect());
  if (window->LabelHint->text().isEmpty()) State.SkipWithError("no hint");
}
BENCHMARK(BM_MouseMove)->Apply(Sizes)->Unit(benchmark::kMicrosecond);

// Loading with the stacked panes and the path shown: the track in metres, its nearest-point
// grid and its drawing come on top of BM_Load.
void BM_LoadFlightPanes(benchmark::State& State) {
  const int records = static_cast<int>(State.range(0));
  auto window = NewWindow(records, TPanes::SeparateScalesAndPath);
  for (auto _ : State) {
    window->btnLoadClick();
    QApplication::processEvents();  // the queued repaints of the chart and the path
  }
  if (window->FlightPath->Track().Count() != static_cast<size_t>(records)) State.SkipWithError("no path");
  State.SetItemsProcessed(State.iterations() * records);
}
BENCHMARK(BM_LoadFlightPanes)->Apply(Sizes)->Iterations(3);

// Loading with and without the flight panes, in turns in the same window: separate runs, or two
// windows, would mostly measure this machine's drift and the memory state each run leaves (a
// million-record report is hundreds of megabytes). The panes are switched between the loads,
// outside the timing. The iteration time is the load with the panes; "cpu_ratio" is its CPU time
// (this thread's, which other programs on the machine do not inflate) over the load without
// them, "wall_ratio" the same for wall time.
void BM_LoadFlightPanesRatio(benchmark::State& State) {
  const int records = static_cast<int>(State.range(0));
  auto window = NewWindow(records, TPanes::None);
  auto showPanes = [&window](bool Shown) {
    window->mnuSeparateScales->setChecked(Shown);
    window->mnuPath->setChecked(Shown);
    QApplication::processEvents();
  };
  struct TTimes {
    double Wall = 0;
    double Cpu = 0;
  };
  auto threadCpu = [] {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
  };
  auto timedLoad = [&](bool Panes, TTimes& Total) {
    showPanes(Panes);
    const auto wallStart = std::chrono::steady_clock::now();
    const double cpuStart = threadCpu();
    window->btnLoadClick();
    QApplication::processEvents();
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    Total.Wall += wall;
    Total.Cpu += threadCpu() - cpuStart;
    return wall;
  };
  window->btnLoadClick();  // the first load touches fresh memory, which neither side should pay
  TTimes without, with;
  bool panesFirst = false;
  for (auto _ : State) {
    double wall = 0;
    if (panesFirst) wall = timedLoad(true, with);
    timedLoad(false, without);
    if (!panesFirst) wall = timedLoad(true, with);
    State.SetIterationTime(wall);
    panesFirst = !panesFirst;
  }
  const double runs = static_cast<double>(State.iterations());
  State.counters["without_cpu_ms"] = without.Cpu * 1000 / runs;
  State.counters["with_cpu_ms"] = with.Cpu * 1000 / runs;
  State.counters["cpu_ratio"] = with.Cpu / without.Cpu;
  State.counters["wall_ratio"] = with.Wall / without.Wall;
}
BENCHMARK(BM_LoadFlightPanesRatio)->Arg(100000)->Arg(1000000)->Iterations(6)->UseManualTime()->Unit(benchmark::kMillisecond);

// What the path pane adds to a load: the track in metres, its nearest-point grid, and the first
// paint that draws the track.
void BM_PathShowFlight(benchmark::State& State) {
  TFlightGenOptions options;
  options.Records = static_cast<int32_t>(State.range(0));
  const std::vector<TFlyOSDRecord> records = GenerateFlightRecords(options);
  TFlightPathView path;
  path.resize(240, 300);
  path.show();
  for (auto _ : State) {
    path.ShowFlight(records);
    path.repaint();
  }
}
BENCHMARK(BM_PathShowFlight)->Apply(Sizes);

// One full redraw per iteration: the chart replotted at once and the path pane repainted after a
// resize, which draws its track anew from every record.
void RedrawChartAndPath(benchmark::State& State, TfrmMain& Window) {
  TFlightPathView* path = Window.FlightPath;
  const QSize size = path->size();
  int step = 0;
  for (auto _ : State) {
    Window.FlyChart->replot(QCustomPlot::rpImmediateRefresh);
    path->resize(size.width() - (++step & 1), size.height());
    path->repaint();
  }
}

// Everything drawn again with the flight panes on: the six stacked panes replotted at once, and
// the path pane repainted after a resize, which draws its track anew from every record.
void BM_FullRedrawFlightPanes(benchmark::State& State) {
  auto window = LoadedWindow(static_cast<int>(State.range(0)), TPanes::SeparateScalesAndPath);
  RedrawChartAndPath(State, *window);
  if (window->FlyChart->axisRectCount() != 6) State.SkipWithError("not in separate panes");
}
BENCHMARK(BM_FullRedrawFlightPanes)->Apply(Sizes);

// A mouse move over the stacked panes until the hint, the cursor line through all panes and the
// cursor's mark on the path are painted.
void BM_MouseMoveFlightPanes(benchmark::State& State) {
  auto window = LoadedWindow(static_cast<int>(State.range(0)), TPanes::SeparateScalesAndPath);
  QCustomPlot* chart = window->FlyChart;
  const QRect area = chart->axisRect(2)->rect();
  WalkTheMouseAlong(State, chart, area);
  if (window->FlightPath->CursorRecord() < 0) State.SkipWithError("no mark on the path");
}
BENCHMARK(BM_MouseMoveFlightPanes)->Apply(Sizes)->Unit(benchmark::kMicrosecond);

// One mouse move over the path per iteration: a walk over the whole pane, on and off the track,
// row after row.
void WalkTheMouseOver(benchmark::State& State, TFlightPathView* Path) {
  const QRect area = Path->rect().adjusted(10, 10, -10, -10);
  int x = area.left(), y = area.top();
  for (auto _ : State) {
    x += 7;
    if (x > area.right()) x = area.left(), y = y + 11 > area.bottom() ? area.top() : y + 11;
    QMouseEvent move(QEvent::MouseMove, QPointF(x, y), Path->mapToGlobal(QPointF(x, y)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(Path, &move);
    QApplication::processEvents();
  }
}

// A mouse move over the path: the nearest of all records found, the chart's cursor, the hint
// and the path's mark painted.
void BM_PathMouseMove(benchmark::State& State) {
  auto window = LoadedWindow(static_cast<int>(State.range(0)), TPanes::SeparateScalesAndPath);
  TFlightPathView* path = window->FlightPath;
  WalkTheMouseOver(State, path);
  if (window->LabelHint->text().isEmpty()) State.SkipWithError("no hint");
}
BENCHMARK(BM_PathMouseMove)->Apply(Sizes)->Unit(benchmark::kMicrosecond);

// ---- the Events pane on, a flight with as many events as records (range(0)); range(1) is 1 for
// separate scales, 0 for one chart

void EventsArgs(benchmark::internal::Benchmark* Bench) {
  for (int separate : {0, 1})
    for (int events : {10000, 100000}) Bench->Args({events + 1, separate});
  Bench->ArgNames({"records", "separate"});
}

std::unique_ptr<TfrmMain> LoadedEventsWindow(const benchmark::State& State) {
  const TPanes panes = State.range(1) ? TPanes::EventsPathAndSeparateScales : TPanes::EventsAndPath;
  auto window = LoadedWindow(static_cast<int>(State.range(0)), panes, true);
  QApplication::processEvents();
  return window;
}

bool EventsShown(const TfrmMain& Window, benchmark::State& State) {
  const TFlightEventList& events = Window.FlightEvents->Events();
  if (!events || events->size() < static_cast<size_t>(State.range(0) - 1) || !Window.FlightEvents->isVisible()) {
    State.SkipWithError("the events are not shown");
    return false;
  }
  State.counters["events"] = static_cast<double>(events->size());
  return true;
}

// A mouse move over the chart (the middle pane in separate scales) until the hint, the cursor
// line and the path's mark are painted, the events marked on the chart and the path.
void BM_EventsMouseMove(benchmark::State& State) {
  auto window = LoadedEventsWindow(State);
  if (!EventsShown(*window, State)) return;
  QCustomPlot* chart = window->FlyChart;
  const QRect area = chart->axisRect(chart->axisRectCount() / 2)->rect();
  WalkTheMouseAlong(State, chart, area);
  if (window->FlightPath->CursorRecord() < 0) State.SkipWithError("no mark on the path");
}
BENCHMARK(BM_EventsMouseMove)->Apply(EventsArgs)->Unit(benchmark::kMicrosecond);

// Choosing an event in the pane until the pane, the hint, the cursor line and the path's mark
// are painted. The chart shows a fiftieth of the flight and the events are chosen far apart, so
// that nearly every choice pans the chart (a replot with the series decimated anew and the
// marks drawn again); "panned" is the share of the choices that did.
void BM_EventsChoose(benchmark::State& State) {
  auto window = LoadedEventsWindow(State);
  if (!EventsShown(*window, State)) return;
  TFlightEventsView* pane = window->FlightEvents;
  QCPAxis* axis = window->FlyChart->xAxis;
  const QCPRange whole = axis->range();
  axis->setRange(whole.lower, whole.lower + whole.size() / 50);
  window->FlyChart->replot();
  QApplication::processEvents();
  const int rows = pane->model()->rowCount();
  int row = 0;
  double panned = 0;
  for (auto _ : State) {
    row = (row + rows / 7 + 13) % rows;
    const QCPRange before = axis->range();
    pane->ChooseRow(row);
    QApplication::processEvents();
    panned += axis->range() != before;
  }
  if (pane->currentIndex().row() != row) State.SkipWithError("the event was not chosen");
  State.counters["panned"] = panned / static_cast<double>(State.iterations());
}
BENCHMARK(BM_EventsChoose)->Apply(EventsArgs)->Unit(benchmark::kMicrosecond);

// Everything drawn again with the events marked: the chart replotted at once and the path
// repainted after a resize (its track and dots drawn anew).
void BM_EventsFullRedraw(benchmark::State& State) {
  auto window = LoadedEventsWindow(State);
  if (!EventsShown(*window, State)) return;
  RedrawChartAndPath(State, *window);
}
BENCHMARK(BM_EventsFullRedraw)->Apply(EventsArgs)->Unit(benchmark::kMillisecond);

// The tile server of the map benchmarks, on the loopback, and a disk cache of their own.
// Made on first use, gone with the application (see main).
std::unique_ptr<TTileTestServer>& TileServerStore() {
  static std::unique_ptr<TTileTestServer> server;
  return server;
}

TTileTestServer& TileServer() {
  std::unique_ptr<TTileTestServer>& server = TileServerStore();
  if (!server) {
    server = std::make_unique<TTileTestServer>(TTileTestServer::TLook::Terrain);
    if (!server->Start()) qFatal("no tile server on the loopback");
  }
  return *server;
}

// Every tile of the path's map has arrived (or failed).
bool MapSettled(const TFlightPathView& Path) {
  const std::vector<TTileKey> keys = TileKeys(Path.Map().Tiles);
  return !keys.empty() && std::all_of(keys.begin(), keys.end(), [&](const TTileKey& Key) {
    const TTileLoader::TState state = Path.MapTiles().State(Key);
    return state == TTileLoader::TState::Loaded || state == TTileLoader::TState::Failed;
  });
}

void WaitForMap(const TFlightPathView& Path) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!MapSettled(Path) && std::chrono::steady_clock::now() < deadline)
    QApplication::processEvents(QEventLoop::AllEvents, 10);
}

// A loaded window with the flight panes and the map on, every tile in memory.
std::unique_ptr<TfrmMain> LoadedWindowOnMap(int Records) {
  auto window = LoadedWindow(Records, TPanes::SeparateScalesAndPath);
  TFlightPathView* path = window->FlightPath;
  path->SetMapSource(TileServer().Template());
  window->mnuMap->setChecked(true);
  path->repaint();
  WaitForMap(*path);
  return window;
}

// The path pane with the map drawn anew after a resize: the map placed, the tiles in memory
// drawn into the pane's map image, the track drawn from every record, the marks and texts.
void BM_PathMapRedraw(benchmark::State& State) {
  auto window = LoadedWindowOnMap(static_cast<int>(State.range(0)));
  TFlightPathView* path = window->FlightPath;
  const QSize size = path->size();
  int step = 0;
  for (auto _ : State) {
    path->resize(size.width() - (++step & 1), size.height());
    path->repaint();
  }
  if (!path->MapDrawn() || !path->MapNote().isEmpty()) State.SkipWithError("no map");
  State.counters["tiles"] = static_cast<double>(TileKeys(path->Map().Tiles).size());
}
BENCHMARK(BM_PathMapRedraw)->Apply(Sizes);

// A mouse move over the path on the map: the nearest record, the chart's cursor, the hint and
// the path's mark painted over the map.
void BM_PathMapMouseMove(benchmark::State& State) {
  auto window = LoadedWindowOnMap(static_cast<int>(State.range(0)));
  TFlightPathView* path = window->FlightPath;
  WalkTheMouseOver(State, path);
  if (window->LabelHint->text().isEmpty() || !path->MapDrawn()) State.SkipWithError("no hint or no map");
}
BENCHMARK(BM_PathMapMouseMove)->Apply(Sizes)->Unit(benchmark::kMicrosecond);

// Switching the map on in a new window until every tile is drawn: fetched from the server with
// an empty disk cache each time. "requests_per_tile" is the requests the server saw over the
// tiles the pane covers (1: each tile once).
void BM_MapSwitchOn(benchmark::State& State) {
  auto window = LoadedWindow(static_cast<int>(State.range(0)), TPanes::SeparateScalesAndPath);
  TFlightPathView* path = window->FlightPath;
  path->SetMapSource(TileServer().Template());
  double requests = 0, tiles = 0;
  int run = 0;
  for (auto _ : State) {
    State.PauseTiming();
    window->mnuMap->setChecked(false);
    path->SetMapSource(TileServer().Template() + QStringLiteral("?run=%1").arg(++run));  // nothing in memory
    path->MapTiles().SetCacheDirectory(QDir(LogDir().path()).filePath(QStringLiteral("switch%1").arg(run)));
    TileServer().ClearRequests();
    State.ResumeTiming();
    window->mnuMap->setChecked(true);
    path->repaint();
    WaitForMap(*path);
    requests += static_cast<double>(TileServer().Requests().size());
    tiles += static_cast<double>(TileKeys(path->Map().Tiles).size());
  }
  if (!path->MapNote().isEmpty()) State.SkipWithError("map unavailable");
  State.counters["tiles"] = tiles / static_cast<double>(State.iterations());
  State.counters["requests_per_tile"] = requests / tiles;
}
BENCHMARK(BM_MapSwitchOn)->Arg(1000000)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

// The offscreen platform warns about every window feature it lacks; those lines would bury the table.
void QuietPlatformWarnings(QtMsgType Type, const QMessageLogContext& Context, const QString& Message) {
  if (Type == QtWarningMsg && Message.startsWith(QStringLiteral("This plugin does not support"))) return;
  fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(Type, Context, Message)));
}

int main(int argc, char** argv) {
  qInstallMessageHandler(QuietPlatformWarnings);
  // The offscreen platform's own screen (800 x 800) is narrower than the window's designed size.
  QTemporaryDir screenDir;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    const QString screen = screenDir.filePath(QStringLiteral("screen.json"));
    QFile file(screen);
    if (!file.open(QIODevice::WriteOnly)) qFatal("cannot write %s", qPrintable(screen));
    file.write(R"({"screens": [{"name": "FullHD", "x": 0, "y": 0, "width": 1920, "height": 1080}]})");
    file.close();
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + QFile::encodeName(screen));
  }
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  TileServerStore().reset();
  return 0;
}
