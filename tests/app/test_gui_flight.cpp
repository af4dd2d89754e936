// The "Flight" menu of the main window: its commands, the summary and path panes, the separate
// scales, the elapsed-time axis, the cursor shared by the chart and the path, and the choices
// remembered between runs. Every test has a settings location of its own.
#include <qcustomplot.h>

#include <QAccessible>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSplitter>
#include <QTest>
#include <QtMath>
#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

#include "app/chartcursor.h"
#include "app/chartpanes.h"
#include "app/chartseries.h"
#include "app/flightpathview.h"
#include "app/flightsummaryview.h"
#include "app/unit_main.h"
#include "export/flightsummary.h"
#include "export/summarytext.h"
#include "tests/app/guitestutil.h"
#include "tests/app/settingslocation.h"
#include "tests/app/windowtest.h"

namespace {

constexpr double kHomeLatitude = 47.0;
constexpr double kHomeLongitude = 8.0;
constexpr double kMetresPerDegree = 111194.93;  // of latitude, on the flight's sphere

// Position fields for a point East and North metres from the fixture's home.
void PlaceAt(TFlyOSDRecord& Record, double East, double North) {
  const double perDegreeEast = kMetresPerDegree * std::cos(kHomeLatitude * std::numbers::pi / 180);
  Record.Latitude = static_cast<int32_t>(std::lround((kHomeLatitude + North / kMetresPerDegree) * 1e6));
  Record.Longitude = static_cast<int32_t>(std::lround((kHomeLongitude + East / perDegreeEast) * 1e6));
}

// A flight of known shape: three records before the first fix, then laps of a 200 m square
// flown anticlockwise from home (east, north, west, south) 5 m a record, with records 40 to 44
// and 60 without a position (lost fix, then a latitude out of range).
struct TSquareFlight {
  static constexpr size_t kHome = 3;
  std::vector<TFlyOSDRecord> Records;

  explicit TSquareFlight(int32_t Count) {
    TFlightGenOptions options;
    options.Records = Count;
    Records = GenerateFlightRecords(options);
    for (size_t i = 0; i < Records.size(); ++i) {
      TFlyOSDRecord& record = Records[i];
      if (i < kHome || (i >= 40 && i < 45)) {
        record.Latitude = record.Longitude = 0;
        continue;
      }
      if (i == 60) {
        record.Latitude = 95'000'000;
        continue;
      }
      const double along = std::fmod(static_cast<double>(i - kHome) * 5, 800);
      const double side = std::fmod(along, 200);
      switch (static_cast<int>(along / 200)) {
        case 0: PlaceAt(record, side, 0); break;
        case 1: PlaceAt(record, 200, side); break;
        case 2: PlaceAt(record, 200 - side, 200); break;
        default: PlaceAt(record, 0, 200 - side); break;
      }
    }
  }

  QString Write(const QDir& Dir, const QString& Name) const {
    TFlightGenOptions options;
    options.Records = static_cast<int32_t>(Records.size());
    const QString path = Dir.filePath(Name);
    WriteBytes(path, EncodeFlightLog(options, Records));
    return path;
  }
};

void SendMouseMove(QWidget* Target, QPointF Pos, Qt::MouseButtons Buttons = Qt::NoButton) {
  QMouseEvent move(QEvent::MouseMove, Pos, Target->mapToGlobal(Pos), Qt::NoButton, Buttons, Qt::NoModifier);
  QApplication::sendEvent(Target, &move);
}

}  // namespace

class TestFlight : public TWindowTest {
  Q_OBJECT

 private:
  // Loads a square flight of Count records and returns its records.
  std::vector<TFlyOSDRecord> LoadSquare(int32_t Count) {
    const TSquareFlight flight(Count);
    Load(flight.Write(Dir(), QStringLiteral("square.r")));
    return flight.Records;
  }

  int PixelOfRecord(size_t Index) const {
    return qRound(FWindow->FlyChart->xAxis->coordToPixel(static_cast<double>(Index) / 2));
  }

  void MoveOverChart(size_t Record) {
    QCustomPlot* chart = FWindow->FlyChart;
    SendMouseMove(chart, QPointF(PixelOfRecord(Record), chart->axisRect()->center().y()));
  }

 private slots:
  void init() {
    StartWindowTest();
    OpenWindow();
  }

  void cleanup() { EndWindowTest(); }

  // File, Flight, ?: the four checkable commands, off, the map's commands and room for the
  // flight's exports.
  void flightMenu() {
    TfrmMain& w = *FWindow;
    QCOMPARE(w.MainMenu->actions(),
             (QList<QAction*>{w.mnuFile->menuAction(), w.mnuFlight->menuAction(), w.mnuHelp->menuAction()}));
    QCOMPARE(Caption(w.mnuFlight->title()), QStringLiteral("Flight"));
    const QList<QAction*> items = w.mnuFlight->actions();
    QVERIFY(items.size() >= 7);
    QCOMPARE(items.mid(0, 7), (QList<QAction*>{w.mnuSummary, w.mnuPath, w.mnuEvents, w.mnuSeparateScales, w.mnuMap,
                                               w.mnuMapSource, w.mnuFlightExports}));
    QVERIFY(w.mnuFlightExports->isSeparator());
    const struct {
      QAction* Action;
      const char* Caption;
    } commands[] = {{w.mnuSummary, "Summary"},
                    {w.mnuPath, "Path"},
                    {w.mnuEvents, "Events"},
                    {w.mnuSeparateScales, "Separate scales"}};
    for (const auto& command : commands) {
      QCOMPARE(Caption(command.Action->text()), QLatin1String(command.Caption));
      QVERIFY(command.Action->isCheckable());
      QVERIFY(!command.Action->isChecked());
      QVERIFY(command.Action->isEnabled());
    }
    // A first run: no pane, one chart.
    QVERIFY(!w.SplitterSide->isVisible());
    QVERIFY(!w.FlightPath->isVisible());
    QVERIFY(!w.FlightSummary->isVisible());
    QVERIFY(!w.FlightEvents->isVisible());
    QCOMPARE(w.FlyChart->axisRectCount(), 1);
    QCOMPARE(w.FlyChart->width(), w.centralWidget()->width() - w.PanelRight->width());
  }

  void commandsShowAndHidePanes() {
    TfrmMain& w = *FWindow;
    const int chartWidth = w.FlyChart->width();
    w.mnuPath->trigger();
    QApplication::processEvents();
    QVERIFY(w.FlightPath->isVisible());
    QVERIFY(!w.FlightSummary->isVisible());
    QVERIFY(w.FlyChart->width() < chartWidth);
    QVERIFY(w.SplitterSide->geometry().left() > w.FlyChart->geometry().right());  // beside the chart
    w.mnuSummary->trigger();
    QApplication::processEvents();
    QVERIFY(w.FlightPath->isVisible() && w.FlightSummary->isVisible());
    QVERIFY(w.FlightSummary->y() > w.FlightPath->y());
    w.mnuPath->trigger();
    QApplication::processEvents();
    QVERIFY(!w.FlightPath->isVisible() && w.FlightSummary->isVisible());
    w.mnuSummary->trigger();
    QApplication::processEvents();
    QVERIFY(!w.SplitterSide->isVisible());
    QCOMPARE(w.FlyChart->width(), chartWidth);
    // The window itself keeps its size throughout.
    QCOMPARE(w.centralWidget()->size(), QSize(928, 557));
  }

  void summaryPane() {
    TfrmMain& w = *FWindow;
    TFlightSummaryView* pane = w.FlightSummary;
    QCOMPARE(QAccessible::queryAccessibleInterface(pane)->text(QAccessible::Name), QStringLiteral("Flight summary"));
    QVERIFY(pane->isReadOnly());
    QVERIFY(pane->textInteractionFlags() & Qt::TextSelectableByMouse);
    QVERIFY(pane->textInteractionFlags() & Qt::TextSelectableByKeyboard);
    QCOMPARE(pane->toPlainText(), QString());
    w.ShowFlightSummary({{"Duration", "0:20:00"}, {"Max altitude", "512.3 m"}, {"Temperature", "-3 \xC2\xB0" "C"}});
    QCOMPARE(pane->toPlainText(), QString::fromUtf8("Duration\t0:20:00\nMax altitude\t512.3 m\nTemperature\t-3 \xC2\xB0" "C"));
    pane->selectAll();
    QVERIFY(pane->textCursor().hasSelection());
    // A newly loaded log replaces what the pane showed with its own summary.
    const QString path = WriteFlight(Dir(), QStringLiteral("a.r"), 20);
    Load(path);
    QString expected;
    for (const auto& [label, value] : SummaryLines(SummarizeFlight(w.Flight(), "a.r")))
      expected += (expected.isEmpty() ? "" : "\n") + QString::fromStdString(label + "\t" + value);
    QCOMPARE(pane->toPlainText(), expected);
    QVERIFY(expected.contains(QStringLiteral("Records\t20")));
  }

  // "Export GPX...", "Export CSV..." and "Export flight page..." follow the save commands' state,
  // write the loaded flight through their own dialogs, and log a failure with their own prefix.
  void flightExports() {
    TfrmMain& w = *FWindow;
    const QList<QAction*> actions = w.mnuFlight->actions();
    const qsizetype separator = actions.indexOf(w.mnuFlightExports);
    const QList<QAction*> exports{w.mnuExportGPX, w.mnuExportCSV, w.mnuExportHTML};
    QCOMPARE(actions.mid(separator + 1), exports);
    QCOMPARE(Caption(w.mnuExportGPX->text()), QStringLiteral("Export GPX..."));
    QCOMPARE(Caption(w.mnuExportCSV->text()), QStringLiteral("Export CSV..."));
    QCOMPARE(Caption(w.mnuExportHTML->text()), QStringLiteral("Export flight page..."));
    const auto exportsFollowSaves = [&w, &exports] {
      return std::all_of(exports.begin(), exports.end(),
                         [&w](QAction* Export) { return Export->isEnabled() == w.btnSave->isEnabled(); });
    };
    QVERIFY(!w.mnuExportGPX->isEnabled() && exportsFollowSaves());
    Load(WriteFlight(Dir(), QStringLiteral("one.r"), 1));
    QVERIFY(!w.mnuExportGPX->isEnabled() && exportsFollowSaves());
    Load(WriteFlight(Dir(), QStringLiteral("flight.r"), 50));
    QVERIFY(w.mnuExportGPX->isEnabled() && exportsFollowSaves());

    const QString gpx = Dir().filePath(QStringLiteral("out.gpx"));
    const QString csv = Dir().filePath(QStringLiteral("out.csv"));
    const QString page = Dir().filePath(QStringLiteral("out.html"));
    FDialogs->Answer(gpx);
    w.mnuExportGPX->trigger();
    FDialogs->Answer(csv);
    w.mnuExportCSV->trigger();
    FDialogs->Answer(page);
    w.mnuExportHTML->trigger();
    QCOMPARE(FDialogs->Shown.back().Name, QStringLiteral("SDHTML"));
    QCOMPARE(FDialogs->Shown.back().DefaultExt, QStringLiteral(".html"));
    QCOMPARE(FDialogs->Shown.back().Filter, QStringLiteral("Flight page (*.html)|*.html"));
    QCOMPARE(FDialogs->Shown[FDialogs->Shown.size() - 2].Name, QStringLiteral("SDCSV"));
    QCOMPARE(FDialogs->Shown[FDialogs->Shown.size() - 3].Name, QStringLiteral("SDGPX"));
    QVERIFY(ReadBytes(gpx).contains("<name>flight</name>"));
    QCOMPARE(ReadBytes(csv).count('\n'), 51);
    QVERIFY(ReadBytes(page).contains("<h1>flight.r</h1>"));
    QCOMPARE(w.MemoLog->toPlainText(), QString());

    w.mnuExportGPX->trigger();  // cancelled: nothing happens
    const QString missing = Dir().filePath(QStringLiteral("no such folder/out"));
    FDialogs->Answer(missing + ".gpx");
    w.mnuExportGPX->trigger();
    FDialogs->Answer(missing + ".csv");
    w.mnuExportCSV->trigger();
    FDialogs->Answer(missing + ".html");
    w.mnuExportHTML->trigger();
    const QStringList lines = w.MemoLog->toPlainText().split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 3);
    QVERIFY2(lines[0].startsWith(QStringLiteral("GPX error: ")) && lines[0].contains(QStringLiteral("no such folder")),
             qPrintable(lines[0]));
    QVERIFY2(lines[1].startsWith(QStringLiteral("CSV error: ")), qPrintable(lines[1]));
    QVERIFY2(lines[2].startsWith(QStringLiteral("HTML error: ")) && lines[2].contains(QStringLiteral("no such folder")),
             qPrintable(lines[2]));
  }

  void decodedLogKeptAfterLoading() {
    TFlightGenOptions options;
    options.Records = 120;
    const std::vector<TFlyOSDRecord> records = GenerateFlightRecords(options);
    const QString path = Dir().filePath(QStringLiteral("kept.r"));
    WriteBytes(path, EncodeFlightLog(options, records));
    Load(path);
    const TFlight& log = FWindow->Flight();
    QCOMPARE(log.Records.size(), size_t{120});
    QVERIFY(log.Records == records);
    QCOMPARE(log.Version, 2);
    QVERIFY(log.Header == GenerateFlightHeader(options));
    // A load that fails keeps the log that the charts still show.
    Load(Dir().filePath(QStringLiteral("missing.r")));
    QCOMPARE(FWindow->Flight().Records.size(), size_t{120});
    QVERIFY(FWindow->Flight().Records == records);
  }

  // One pane per shown series, top to bottom in chart order, each value axis titled with the
  // quantity and its unit and fitted to its own series.
  void separateScalesOnePanePerShownSeries() {
    TfrmMain& w = *FWindow;
    const std::vector<TFlyOSDRecord> records = LoadSquare(600);
    w.mnuSeparateScales->trigger();
    QCustomPlot* chart = w.FlyChart;
    QCOMPARE(chart->axisRectCount(), 6);
    QCOMPARE(w.ChartPanes()->AxisTitles(),
             (QStringList{"MSL Altitude (m)", "Speed", "SysBatVoltage (V)", "SysBatCur (A)", "SysBatVideo (V)",
                          QString::fromUtf8("Temperature (\xC2\xB0" "C)")}));
    double lowestAltitude = 1e300;
    for (const TFlyOSDRecord& record : records) lowestAltitude = std::min(lowestAltitude, ShownAltitude(record));
    for (int i = 0; i < 6; ++i) {
      const TLineSeries* line = w.Series()[static_cast<size_t>(i)];
      QCPAxisRect* pane = chart->axisRect(i);
      QCOMPARE(line->Graph()->valueAxis(), pane->axis(QCPAxis::atLeft));
      QCOMPARE(line->Graph()->keyAxis(), pane->axis(QCPAxis::atBottom));
      // Its title stands on the row above it, over no plotted point of any pane.
      const QRect title = w.ChartPanes()->TitleElements()[static_cast<size_t>(i)]->outerRect();
      QVERIFY(title.bottom() < pane->outerRect().top());
      for (QCPAxisRect* other : chart->axisRects()) QVERIFY(!title.intersects(other->rect()));
      if (i > 0) QVERIFY(pane->top() > chart->axisRect(i - 1)->bottom());
      // Only the bottom pane labels the shared time axis.
      QCOMPARE(pane->axis(QCPAxis::atBottom)->tickLabels(), i == 5);
      double low, high;
      QVERIFY(line->ValueExtent(low, high));
      const QCPRange range = line->Graph()->valueAxis()->range();
      QVERIFY(range.lower <= low && range.upper >= high);
      if (i > 0) QVERIFY2(range.upper < lowestAltitude, "a small quantity is still on the altitude's scale");
    }
    // The cursor line runs through every pane.
    QCOMPARE(w.SerLine->Items().size(), size_t{6});
    for (int i = 0; i < 6; ++i) QCOMPARE(w.SerLine->Items()[static_cast<size_t>(i)]->clipAxisRect(), chart->axisRect(i));

    // Ticking a series off removes its pane; none shown leaves one empty pane.
    w.CBGShowChartItems[1]->setChecked(false);
    QCOMPARE(chart->axisRectCount(), 5);
    QVERIFY(!w.ChartPanes()->AxisTitles().contains(QStringLiteral("Speed")));
    QCOMPARE(w.SerLine->Items().size(), size_t{5});
    for (QCheckBox* item : w.CBGShowChartItems) item->setChecked(false);
    QCOMPARE(chart->axisRectCount(), 1);
    QCOMPARE(w.ChartPanes()->AxisTitles(), QStringList{QString()});
    w.CBGShowChartItems[4]->setChecked(true);
    QCOMPARE(w.ChartPanes()->AxisTitles(), QStringList{QStringLiteral("SysBatVideo (V)")});
    for (QCheckBox* item : w.CBGShowChartItems) item->setChecked(true);
    QCOMPARE(chart->axisRectCount(), 6);

    // Back to the single chart: one pane, one untitled value axis for all.
    w.mnuSeparateScales->trigger();
    QCOMPARE(chart->axisRectCount(), 1);
    QCOMPARE(chart->yAxis->label(), QString());
    QVERIFY(chart->xAxis->tickLabels());
    for (const TLineSeries* line : w.Series()) QCOMPARE(line->Graph()->valueAxis(), chart->yAxis);
    QCOMPARE(w.SerLine->Items().size(), size_t{1});
  }

  // The wheel and a drag in any pane zoom and pan every pane's time axis together.
  void separatePanesShareTheTimeAxis() {
    TfrmMain& w = *FWindow;
    Load(WriteFlight(Dir(), QStringLiteral("z.r"), 2001));  // 0 to 1000 s
    w.mnuSeparateScales->trigger();
    QCustomPlot* chart = w.FlyChart;
    chart->replot();
    auto sameEverywhere = [chart] {
      for (QCPAxisRect* pane : chart->axisRects())
        if (pane->axis(QCPAxis::atBottom)->range() != chart->xAxis->range()) return false;
      return true;
    };
    QCOMPARE(chart->xAxis->range(), QCPRange(0, 1000));
    QVERIFY(sameEverywhere());

    const QPointF inFourth = chart->axisRect(3)->center();
    QWheelEvent wheel(inFourth, chart->mapToGlobal(inFourth), QPoint(), QPoint(0, 120 * 3), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(chart, &wheel);
    const QCPRange zoomed = chart->xAxis->range();
    QVERIFY(zoomed.size() < 800);
    QVERIFY(sameEverywhere());

    const QPointF inLast = chart->axisRect(5)->center();
    QTest::mousePress(chart, Qt::LeftButton, Qt::NoModifier, inLast.toPoint());
    SendMouseMove(chart, inLast + QPointF(-80, 0), Qt::LeftButton);
    QVERIFY(chart->xAxis->range().lower > zoomed.lower);  // dragged left: later records come in
    QCOMPARE(chart->xAxis->range().size(), zoomed.size());
    SendMouseMove(chart, inLast + QPointF(-5000, 0), Qt::LeftButton);
    QCOMPARE(chart->xAxis->range().upper, 1000.0);  // kept inside the flight
    QVERIFY(sameEverywhere());
    QTest::mouseRelease(chart, Qt::LeftButton, Qt::NoModifier, (inLast + QPointF(-5000, 0)).toPoint());

    QTest::mouseDClick(chart, Qt::LeftButton, Qt::NoModifier, chart->axisRect(1)->center());
    QCOMPARE(chart->xAxis->range(), QCPRange(0, 1000));
    QVERIFY(sameEverywhere());
  }

  // The hint and the cursor in stacked panes are those of the single chart.
  void separateScalesKeepTheHint() {
    TfrmMain& w = *FWindow;
    const std::vector<TFlyOSDRecord> records = LoadSquare(400);
    w.mnuSeparateScales->trigger();
    w.FlyChart->replot();
    const size_t record = 233;
    const int x = PixelOfRecord(record);
    SendMouseMove(w.FlyChart, QPointF(x, w.FlyChart->axisRect(4)->center().y()));
    QCOMPARE(w.LabelHint->text(), HintOf(records[record]));
    QCOMPARE(w.SerLine->Position(), record / 2.0);
    for (QCPItemStraightLine* item : w.SerLine->Items()) QCOMPARE(item->point1->coords().x(), record / 2.0);
  }

  // The time axis reads the keys as elapsed time, m:ss or h:mm:ss by the shown range.
  void timeAxisShowsElapsedTime_data() {
    QTest::addColumn<int>("Records");
    QTest::addColumn<double>("ZoomLower");  // -1: the whole flight
    QTest::addColumn<double>("ZoomUpper");
    QTest::addColumn<bool>("Hours");
    QTest::newRow("a 20-minute flight") << 2400 << -1.0 << -1.0 << false;
    QTest::newRow("a 2-hour flight") << 14400 << -1.0 << -1.0 << true;
    QTest::newRow("its first minutes") << 14400 << 100.0 << 400.0 << false;
    QTest::newRow("minutes after the first hour") << 14400 << 3700.0 << 3900.0 << true;
  }
  void timeAxisShowsElapsedTime() {
    QFETCH(int, Records);
    QFETCH(double, ZoomLower);
    QFETCH(double, ZoomUpper);
    QFETCH(bool, Hours);
    Load(WriteFlight(Dir(), QStringLiteral("t.r"), Records));
    QCustomPlot* chart = FWindow->FlyChart;
    if (ZoomLower >= 0) chart->xAxis->setRange(ZoomLower, ZoomUpper);
    for (bool separate : {false, true}) {
      FWindow->mnuSeparateScales->setChecked(separate);
      chart->replot();
      QCPAxis* labelled = chart->axisRect(chart->axisRectCount() - 1)->axis(QCPAxis::atBottom);
      const QRegularExpression format(Hours ? QStringLiteral("^\\d+:\\d\\d:\\d\\d$") : QStringLiteral("^\\d+:\\d\\d$"));
      const QVector<QString> labels = labelled->tickVectorLabels();
      QVERIFY(labels.size() >= 3);
      for (const QString& label : labels) QVERIFY2(format.match(label).hasMatch(), qPrintable(label));
      QCOMPARE(labelled->tickVector(), chart->xAxis->tickVector());
    }
  }

  // The path pane draws the flight in metres around home: equal scale, north up, gaps left
  // open, home and the last position marked, a scale bar.
  void pathPaneDrawsTheTrack() {
    TfrmMain& w = *FWindow;
    w.mnuPath->trigger();
    const std::vector<TFlyOSDRecord> records = LoadSquare(300);
    TFlightPathView* path = w.FlightPath;
    QCOMPARE(QAccessible::queryAccessibleInterface(path)->text(QAccessible::Name), QStringLiteral("Flight path"));
    const TFlightTrack& track = path->Track();
    QCOMPARE(track.Home(), ptrdiff_t{TSquareFlight::kHome});
    QCOMPARE(track.Last(), ptrdiff_t{299});
    for (size_t i : {0, 1, 2, 40, 44, 60}) QVERIFY(!track.HasPoint(i));
    QVERIFY(std::fabs(track.East(TSquareFlight::kHome + 30) - 150) < 0.2);
    QVERIFY(std::fabs(track.North(TSquareFlight::kHome + 60) - 100) < 0.2);

    // A metre north is as long as a metre east; east is to the right and north up.
    const QPointF home = path->PixelOf(TSquareFlight::kHome);
    const QPointF east = path->PixelOf(TSquareFlight::kHome + 30) - home;   // 150 m east
    const QPointF north = path->PixelOf(TSquareFlight::kHome + 70) - home;  // 200 m east, 150 m north
    QVERIFY(east.x() > 0 && std::fabs(east.y()) < 1);
    QVERIFY(north.y() < 0);
    QVERIFY(std::fabs(north.x() - east.x() * 200 / 150) < 1.5);
    QVERIFY(std::fabs(-north.y() - east.x()) < 1.5);

    const QImage image = path->grab().toImage();
    QCOMPARE(image.pixelColor(home.toPoint()), QColor(0, 150, 0));
    QCOMPARE(image.pixelColor(path->PixelOf(299).toPoint()), QColor(210, 0, 0));
    const QColor trackColor(20, 90, 200);
    auto colourBetween = [&](size_t A, size_t B) {
      return image.pixelColor(((path->PixelOf(A) + path->PixelOf(B)) / 2).toPoint());
    };
    QCOMPARE(colourBetween(20, 21), trackColor);
    QCOMPARE(colourBetween(61, 62), trackColor);
    // The fix lost for records 40 to 44: nothing joins 39 and 45 (25 m apart on the east side).
    QVERIFY(colourBetween(39, 45) != trackColor);

    const TScaleBar bar = path->ScaleBar();
    QVERIFY(bar.Pixels > 0 && bar.Pixels <= path->width() / 3.0);
    // The scale bar and the north arrow are drawn in a band below every mark of the track.
    const QRectF key = path->KeyBand();
    QVERIFY(key.bottom() <= path->height() && key.height() >= path->fontMetrics().height());
    for (size_t i = 0; i < records.size(); ++i)
      if (track.HasPoint(i)) QVERIFY2(path->PixelOf(i).y() + 9 < key.top(), qPrintable(QString::number(i)));
    for (int y = qCeil(key.top()); y < qFloor(key.bottom()); ++y)
      for (int x = 0; x < path->width(); ++x) QVERIFY(image.pixelColor(x, y) != trackColor);
    QCOMPARE(bar.Pixels, bar.Metres * path->Frame().PixelsPerMetre());
    QVERIFY(bar.Text.endsWith(QStringLiteral(" m")));
  }

  // Shown only after the log was loaded, the pane draws it then.
  void pathShownAfterLoading() {
    LoadSquare(100);
    QCOMPARE(FWindow->FlightPath->Track().Count(), size_t{0});  // not drawn while hidden
    FWindow->mnuPath->trigger();
    QCOMPARE(FWindow->FlightPath->Track().Count(), size_t{100});
    QCOMPARE(FWindow->FlightPath->Track().Home(), ptrdiff_t{TSquareFlight::kHome});
  }

  // Chart to path: the record under the chart's cursor is marked on the path.
  void chartCursorMarksThePath() {
    TfrmMain& w = *FWindow;
    w.mnuPath->trigger();
    LoadSquare(300);
    for (size_t record : {size_t{10}, size_t{150}, size_t{42}, size_t{299}}) {
      MoveOverChart(record);
      QCOMPARE(w.SerLine->Position(), record / 2.0);
      QCOMPARE(w.FlightPath->CursorRecord(), ptrdiff_t(record));
    }
    const QImage image = w.FlightPath->grab().toImage();
    const QPoint mark = w.FlightPath->PixelOf(299).toPoint() + QPoint(7, 0);  // on the cursor ring
    QVERIFY(image.pixelColor(mark) != QColor(Qt::white));
    // Hidden, the pane is left alone; shown again it marks the cursor's record at once.
    w.mnuPath->trigger();
    MoveOverChart(120);
    w.mnuPath->trigger();
    QCOMPARE(w.FlightPath->CursorRecord(), ptrdiff_t{120});
  }

  // Path to chart: the mouse over the path moves the cursor and the hint to the record nearest
  // to it (found here by looking at every record).
  void pathMouseMovesTheChartCursor_data() {
    QTest::addColumn<QPointF>("Offset");  // from the drawn position of record Near
    QTest::addColumn<int>("Near");
    QTest::newRow("on a record") << QPointF(0, 0) << 50;
    QTest::newRow("beside the track") << QPointF(3, -4) << 120;
    QTest::newRow("south of the track") << QPointF(-30, 25) << 30;
    QTest::newRow("outside, past home") << QPointF(-10, 12) << 3;
  }
  void pathMouseMovesTheChartCursor() {
    QFETCH(QPointF, Offset);
    QFETCH(int, Near);
    TfrmMain& w = *FWindow;
    w.mnuPath->trigger();
    const std::vector<TFlyOSDRecord> records = LoadSquare(300);
    TFlightPathView* path = w.FlightPath;
    const QPointF mouse = (path->PixelOf(static_cast<size_t>(Near)) + Offset).toPoint();
    size_t expected = 0;
    double best = 1e300;
    for (size_t i = 0; i < records.size(); ++i) {
      if (!path->Track().HasPoint(i)) continue;
      const QPointF d = path->PixelOf(i) - mouse;
      if (QPointF::dotProduct(d, d) < best - 1e-9) best = QPointF::dotProduct(d, d), expected = i;
    }
    // The chart's column of the hint before, to see that the chart still answers there later.
    MoveOverChart(7);
    SendMouseMove(path, mouse);
    QCOMPARE(path->CursorRecord(), ptrdiff_t(expected));
    QCOMPARE(w.SerLine->Position(), expected / 2.0);
    QCOMPARE(w.LabelHint->text(), HintOf(records[expected]));
    QCOMPARE(w.LabelHint->accessibleDescription(), HintOf(records[expected]));
    QCOMPARE(w.FlyChart->toolTip(), HintOf(records[expected]));
    MoveOverChart(7);
    QCOMPARE(w.SerLine->Position(), 3.5);
    QCOMPARE(path->CursorRecord(), ptrdiff_t{7});
    QCOMPARE(w.LabelHint->text(), HintOf(records[7]));
  }

  // Without a loaded flight the path's mouse moves nothing, as the chart's does not.
  void pathMouseWithoutLoadedFlight() {
    TfrmMain& w = *FWindow;
    w.mnuPath->trigger();
    LoadSquare(1);  // a single record: nothing to hint
    SendMouseMove(w.FlightPath, w.FlightPath->rect().center());
    QCOMPARE(w.LabelHint->text(), QString());
    QCOMPARE(w.SerLine->Position(), 0.0);
    // A log without a single position leaves an empty pane that moves nothing either.
    TFlightGenOptions options;
    options.Records = 50;
    std::vector<TFlyOSDRecord> records = GenerateFlightRecords(options);
    for (TFlyOSDRecord& record : records) record.Latitude = record.Longitude = 0;
    const QString noFix = Dir().filePath(QStringLiteral("nofix.r"));
    WriteBytes(noFix, EncodeFlightLog(options, records));
    Load(noFix);
    QCOMPARE(w.FlightPath->Track().Home(), ptrdiff_t{-1});
    SendMouseMove(w.FlightPath, w.FlightPath->rect().center());
    QCOMPARE(w.LabelHint->text(), QString());
    QCOMPARE(w.FlightPath->accessibleDescription(), QStringLiteral("No record has a position"));
  }

  // The three choices and the split come back in the next window; a fresh settings location
  // shows none of them.
  void choicesRememberedAcrossRuns() {
    TfrmMain& w = *FWindow;
    w.mnuSummary->trigger();
    w.mnuPath->trigger();
    w.mnuSeparateScales->trigger();
    QApplication::processEvents();
    // Drag the split between the chart and the side panes 60 pixels to the left.
    QSplitterHandle* handle = w.SplitterChart->handle(1);
    const QPoint grip(handle->width() / 2, handle->height() / 2);
    QTest::mousePress(handle, Qt::LeftButton, Qt::NoModifier, grip);
    SendMouseMove(handle, grip - QPoint(60, 0), Qt::LeftButton);
    QTest::mouseRelease(handle, Qt::LeftButton, Qt::NoModifier, grip - QPoint(60, 0));
    const QList<int> split = w.SplitterChart->sizes();
    QVERIFY(split[1] > 0);
    QVERIFY(QFileInfo::exists(FSettings->Path() + QStringLiteral("/Ventorel/ventorel.ini")));

    FWindow.reset();
    OpenWindow();
    TfrmMain& again = *FWindow;
    QVERIFY(again.mnuSummary->isChecked() && again.mnuPath->isChecked() && again.mnuSeparateScales->isChecked());
    QVERIFY(again.FlightPath->isVisible() && again.FlightSummary->isVisible());
    QCOMPARE(again.FlyChart->axisRectCount(), 6);
    QCOMPARE(again.SplitterChart->sizes(), split);

    // Turned off, they stay off next time.
    again.mnuPath->trigger();
    FWindow.reset();
    OpenWindow();
    QVERIFY(!FWindow->mnuPath->isChecked() && !FWindow->FlightPath->isVisible());
    QVERIFY(FWindow->mnuSummary->isChecked());

    TSettingsLocation fresh;
    FWindow.reset();
    OpenWindow();
    for (QAction* choice : {FWindow->mnuSummary, FWindow->mnuPath, FWindow->mnuSeparateScales})
      QVERIFY(!choice->isChecked());
    QVERIFY(!FWindow->SplitterSide->isVisible());
    QCOMPARE(FWindow->FlyChart->axisRectCount(), 1);
    FWindow.reset();  // before the fresh location goes away with this test
    FSettings->Use();
  }

  // Settings written by something else: what cannot be read is a first run, not an error.
  void unreadableSettingsAreIgnored() {
    FWindow.reset();
    {
      QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Ventorel"), QStringLiteral("ventorel"));
      settings.setValue(QStringLiteral("flight/path"), QStringLiteral("maybe"));
      settings.setValue(QStringLiteral("flight/summary"), true);
      settings.setValue(QStringLiteral("flight/chartSplit"), QByteArray("not a splitter state"));
      settings.setValue(QStringLiteral("flight/sideSplit"), 42);
    }
    OpenWindow();
    QVERIFY(!FWindow->mnuPath->isChecked());
    QVERIFY(FWindow->mnuSummary->isChecked());
    QVERIFY(FWindow->FlightSummary->isVisible());
    QVERIFY(FWindow->FlyChart->width() > 0);
  }
};

QTEST_MAIN(TestFlight)
#include "test_gui_flight.moc"
