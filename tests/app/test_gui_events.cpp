// The flight's events in the window: the "Events" command and its pane, choosing an event (the
// cursor, the hint and the path's mark on its record, a zoomed chart panned to it), the marks on
// the chart's time axis and on the path, and the choice remembered between runs. Every test has a
// settings location of its own.
#include <qcustomplot.h>

#include <QAccessible>
#include <QHeaderView>
#include <QLabel>
#include <QSignalSpy>
#include <QSplitter>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <memory>
#include <set>

#include "app/chartcursor.h"
#include "app/chartpanes.h"
#include "app/eventmarks.h"
#include "app/flighteventsview.h"
#include "app/flightpathview.h"
#include "app/flightsummaryview.h"
#include "app/flightviewsettings.h"
#include "app/unit_main.h"
#include "export/eventtext.h"
#include "export/flightevents.h"
#include "tests/app/guitestutil.h"
#include "tests/app/settingslocation.h"
#include "tests/app/windowtest.h"

namespace {

// A generated flight with events at records known by hand (for Count records, C = Count):
// - the flight mode 0 until C/4, 2 until C/2, 3 until C - 3, then 5: mode events at C/4 (0 -> 2),
//   C/2 (2 -> 3) and C - 3 (3 -> 5); the state never changes;
// - no position for the 5 records from 3C/8 on: position lost at 3C/8, regained 5 records later;
// - the battery at 12.6 V (3 cells: low below 10.5 V, critical below 9.9 V), 10.4 V for the 10
//   records from 5C/8 on (battery low there) and 9.8 V from 4C/5 on (battery critical there);
// - optionally the mode flipping between 3 and 4 at every record of [FlickerFrom, FlickerTo).
// The flight's extremes are the generator's, found by FindFlightEvents.
struct TEventFlight {
  std::vector<TFlyOSDRecord> Records;
  size_t ModeTo2, ModeTo3, ModeTo5, Lost, Regained, Low, Critical;

  explicit TEventFlight(int32_t Count, size_t FlickerFrom = 0, size_t FlickerTo = 0) {
    TFlightGenOptions options;
    options.Records = Count;
    Records = GenerateFlightRecords(options);
    const size_t c = static_cast<size_t>(Count);
    ModeTo2 = c / 4, ModeTo3 = c / 2, ModeTo5 = c - 3;
    Lost = 3 * c / 8, Regained = Lost + 5;
    Low = 5 * c / 8, Critical = 4 * c / 5;
    for (size_t i = 0; i < c; ++i) {
      TFlyOSDRecord& record = Records[i];
      record.State = 0;
      record.FlyMode = i < ModeTo2 ? 0 : i < ModeTo3 ? 2 : i < ModeTo5 ? 3 : 5;
      if (i >= FlickerFrom && i < FlickerTo) record.FlyMode = (i - FlickerFrom) % 2 ? 4 : 3;
      record.SYSBatVol = i >= Critical ? 98 : (i >= Low && i < Low + 10) ? 104 : 126;
      if (i >= Lost && i < Regained) record.Latitude = record.Longitude = 0;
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

void SendMouseMove(QWidget* Target, QPointF Pos) {
  QMouseEvent move(QEvent::MouseMove, Pos, Target->mapToGlobal(Pos), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(Target, &move);
}

QString Text(const std::string& Utf8) { return QString::fromUtf8(Utf8.data(), static_cast<qsizetype>(Utf8.size())); }

}  // namespace

class TestEvents : public TWindowTest {
  Q_OBJECT

 private:
  TEventFlight LoadEventFlight(int32_t Count, size_t FlickerFrom = 0, size_t FlickerTo = 0) {
    TEventFlight flight(Count, FlickerFrom, FlickerTo);
    Load(flight.Write(Dir(), QStringLiteral("events.r")));
    return flight;
  }

  // The pane's row of the first event of Kind at Record; -1 when there is none.
  int RowOf(size_t Record, TFlightEventKind Kind) const {
    const std::vector<TFlightEvent>& events = *FWindow->FlightEvents->Events();
    for (size_t i = 0; i < events.size(); ++i)
      if (events[i].Record == static_cast<int64_t>(Record) && events[i].Kind == Kind) return static_cast<int>(i);
    return -1;
  }

  int PixelOfRecord(size_t Record) const {
    return qRound(FWindow->FlyChart->xAxis->coordToPixel(static_cast<double>(Record) / 2));
  }

  // The chart as drawn now, a pixel of the image per pixel of the widget.
  QImage ChartImage() const {
    FWindow->FlyChart->replot();
    QImage image = FWindow->FlyChart->grab().toImage();
    return image.scaled(FWindow->FlyChart->size());
  }

  // Whether the pixel just above the bottom edge of Pane, in the column of Record, has Colour.
  // A mark at the edge is cut there.
  bool MarkedAt(const QImage& Image, const QCPAxisRect* Pane, size_t Record, const QColor& Colour) const {
    const int x = std::clamp(PixelOfRecord(Record), Pane->rect().left(), Pane->rect().right());
    return Image.pixelColor(x, Pane->rect().bottom() - 1) == Colour;
  }

  void CheckCursorOn(const TEventFlight& Flight, size_t Record) {
    TfrmMain& w = *FWindow;
    QCOMPARE(w.SerLine->Position(), Record / 2.0);
    QCOMPARE(w.LabelHint->text(), HintOf(Flight.Records[Record]));
    QCOMPARE(w.LabelHint->accessibleDescription(), HintOf(Flight.Records[Record]));
    QCOMPARE(w.FlightPath->CursorRecord(), ptrdiff_t(Record));
  }

 private slots:
  void init() {
    StartWindowTest();
    OpenWindow();
  }

  void cleanup() { EndWindowTest(); }

  // A first run: "Events" off, no pane, no marks. On, it shows the pane below the other side
  // panes, and the choice comes back in the next window, as does its being switched off.
  void eventsCommandRemembered() {
    TfrmMain& w = *FWindow;
    QVERIFY(w.mnuEvents->isCheckable() && !w.mnuEvents->isChecked());
    QVERIFY(!w.FlightEvents->isVisible() && !w.SplitterSide->isVisible());
    QVERIFY(!w.ChartEventMarks()->visible());
    QCOMPARE(QAccessible::queryAccessibleInterface(w.FlightEvents)->text(QAccessible::Name), QStringLiteral("Flight events"));

    w.mnuEvents->trigger();
    QApplication::processEvents();
    QVERIFY(w.FlightEvents->isVisible() && w.SplitterSide->isVisible());
    QVERIFY(!w.FlightPath->isVisible() && !w.FlightSummary->isVisible());
    QVERIFY(w.ChartEventMarks()->visible());
    w.mnuPath->trigger();
    w.mnuSummary->trigger();
    QApplication::processEvents();
    QVERIFY(w.FlightPath->y() < w.FlightSummary->y() && w.FlightSummary->y() < w.FlightEvents->y());

    FWindow.reset();
    OpenWindow();
    QVERIFY(FWindow->mnuEvents->isChecked());
    QVERIFY(FWindow->FlightEvents->isVisible() && FWindow->ChartEventMarks()->visible());
    FWindow->mnuEvents->trigger();
    QVERIFY(!FWindow->FlightEvents->isVisible());
    FWindow.reset();
    OpenWindow();
    QVERIFY(!FWindow->mnuEvents->isChecked() && !FWindow->FlightEvents->isVisible());
    QVERIFY(FWindow->mnuPath->isChecked());
  }

  // A side split remembered before the events pane existed (two panes): switched on, the pane
  // still gets room for a few rows, the others keep theirs in proportion.
  void splitWithoutTheEventsPane() {
    FWindow.reset();
    QSplitter old(Qt::Vertical);
    old.setChildrenCollapsible(false);
    old.addWidget(new QWidget);
    old.addWidget(new QWidget);
    old.resize(300, 500);
    old.setSizes({300, 200});
    TFlightViewChoices choices;
    choices.Path = choices.Summary = choices.Events = true;
    choices.SideSplit = old.saveState();
    WriteFlightViewChoices(*OpenWindowSettings(), choices);
    OpenWindow();
    QApplication::processEvents();
    TFlightEventsView* pane = FWindow->FlightEvents;
    QVERIFY(pane->isVisible());
    QVERIFY(pane->viewport()->height() >= TFlightEventsView::kMinimumRows * pane->verticalHeader()->defaultSectionSize());
    QVERIFY(FWindow->FlightPath->height() > FWindow->FlightSummary->height());
  }

  // The pane lists the events in record order, each row the readable list's line in three columns;
  // a new log replaces them.
  void paneListsTheEvents() {
    TfrmMain& w = *FWindow;
    w.mnuEvents->trigger();
    TFlightEventsView* pane = w.FlightEvents;
    QCOMPARE(pane->accessibleDescription(), QStringLiteral("No flight loaded"));
    const TEventFlight flight = LoadEventFlight(400);
    const std::vector<TFlightEvent> expected = FindFlightEvents(flight.Records);
    const QAbstractItemModel* model = pane->model();
    QCOMPARE(model->rowCount(), static_cast<int>(expected.size()));
    QCOMPARE(pane->accessibleDescription(), QStringLiteral("%1 events").arg(expected.size()));
    for (int row = 0; row < model->rowCount(); ++row) {
      const TFlightEvent& event = expected[static_cast<size_t>(row)];
      const QString line = model->index(row, 0).data().toString() + QStringLiteral("  ") +
                           model->index(row, 1).data().toString() + QStringLiteral("  ") +
                           model->index(row, 2).data().toString();
      QCOMPARE(line, Text(EventLine(event)));
      QCOMPARE(model->index(row, 2).data(Qt::ToolTipRole).toString(), line);
      QCOMPARE(model->index(row, 2).data(Qt::DecorationRole).value<QColor>(), EventColor(event.Kind));
      QCOMPARE(model->index(row, 0).data(TFlightEventsModel::RecordRole).toLongLong(), event.Record);
    }
    // The events known by hand, each once, with their sentences.
    using K = TFlightEventKind;
    const struct {
      size_t Record;
      K Kind;
      const char* Sentence;
    } known[] = {
        {flight.ModeTo2, K::Mode, "Flight mode 0 -> 2"},
        {flight.ModeTo3, K::Mode, "Flight mode 2 -> 3"},
        {flight.ModeTo5, K::Mode, "Flight mode 3 -> 5"},
        {flight.Lost, K::PositionLost, "Position lost"},
        {flight.Regained, K::PositionRegained, "Position regained"},
        {flight.Low, K::BatteryLow, "Battery low: 10.4 V (3 cells, below 10.5 V)"},
        {flight.Critical, K::BatteryCritical, "Battery critical: 9.8 V (3 cells, below 9.9 V)"},
    };
    for (const auto& event : known) {
      const int row = RowOf(event.Record, event.Kind);
      QVERIFY2(row >= 0, event.Sentence);
      QCOMPARE(model->index(row, 2).data().toString(), QLatin1String(event.Sentence));
    }
    const auto count = [&expected](K Kind) {
      return std::count_if(expected.begin(), expected.end(), [Kind](const TFlightEvent& E) { return E.Kind == Kind; });
    };
    QCOMPARE(count(K::Mode), 3);
    QCOMPARE(count(K::State), 0);
    QCOMPARE(count(K::BatteryLow) + count(K::BatteryCritical), 2);
    // The elapsed times line up on the right, and the time columns are wide enough for their texts.
    QCOMPARE(model->index(0, 0).data(Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignRight, Qt::AlignRight);
    const QFontMetrics metrics(pane->font());
    for (int column : {0, 1})
      QVERIFY(pane->columnWidth(column) > metrics.horizontalAdvance(model->index(model->rowCount() - 1, column).data().toString()));

    // Another log: its own events. The chart's marks follow.
    const TEventFlight other(100, 10, 20);
    Load(other.Write(Dir(), QStringLiteral("other.r")));
    const std::vector<TFlightEvent> otherEvents = FindFlightEvents(other.Records);
    QCOMPARE(model->rowCount(), static_cast<int>(otherEvents.size()));
    QCOMPARE(*pane->Events(), otherEvents);
    const size_t marked = std::count_if(otherEvents.begin(), otherEvents.end(),
                                        [](const TFlightEvent& E) { return MarkedOnChart(E.Kind); });
    QCOMPARE(w.ChartEventMarks()->Count(), marked);
    QCOMPARE(w.ChartEventMarks()->Key(0), 5.0);  // record 10: the flicker's first change

    // A log that cannot be read leaves the flight, and its events, as they were.
    Load(Dir().filePath(QStringLiteral("missing.r")));
    QCOMPARE(*pane->Events(), otherEvents);
    // A log without records has none.
    WriteBytes(Dir().filePath(QStringLiteral("empty.r")), std::string());
    Load(Dir().filePath(QStringLiteral("empty.r")));
    QCOMPARE(model->rowCount(), 0);
    QCOMPARE(pane->accessibleDescription(), QStringLiteral("No events"));
    QCOMPARE(w.ChartEventMarks()->Count(), size_t{0});
  }

  // A click, the arrow keys and Enter choose an event, once each: the cursor, the hint and the
  // path's mark go to its record. Moving the focus into the pane alone chooses nothing.
  void choosingMovesCursorHintAndPath() {
    TfrmMain& w = *FWindow;
    w.mnuEvents->trigger();
    w.mnuPath->trigger();
    const TEventFlight flight = LoadEventFlight(400);
    TFlightEventsView* pane = w.FlightEvents;
    const QString before = w.LabelHint->text();
    QSignalSpy chosen(pane, &TFlightEventsView::EventChosen);
    pane->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    QCOMPARE(w.LabelHint->text(), before);
    QCOMPARE(chosen.count(), 0);

    // A click.
    const int low = RowOf(flight.Low, TFlightEventKind::BatteryLow);
    pane->scrollTo(pane->model()->index(low, 0));
    QTest::mouseClick(pane->viewport(), Qt::LeftButton, Qt::NoModifier, pane->visualRect(pane->model()->index(low, 2)).center());
    CheckCursorOn(flight, flight.Low);
    QCOMPARE(chosen.count(), 1);
    // The arrow key down: the next event.
    QTest::keyClick(pane, Qt::Key_Down);
    CheckCursorOn(flight, static_cast<size_t>(pane->Events()->at(static_cast<size_t>(low) + 1).Record));
    QCOMPARE(chosen.count(), 2);
    // The cursor moved elsewhere, Enter and a click on the chosen row bring it back.
    const size_t next = static_cast<size_t>(pane->Events()->at(static_cast<size_t>(low) + 1).Record);
    SendMouseMove(w.FlyChart, QPointF(PixelOfRecord(7), w.FlyChart->axisRect()->center().y()));
    QCOMPARE(w.SerLine->Position(), 3.5);
    QTest::keyClick(pane, Qt::Key_Return);
    CheckCursorOn(flight, next);
    QCOMPARE(chosen.count(), 3);
    SendMouseMove(w.FlyChart, QPointF(PixelOfRecord(7), w.FlyChart->axisRect()->center().y()));
    QTest::mouseClick(pane->viewport(), Qt::LeftButton, Qt::NoModifier, pane->visualRect(pane->currentIndex()).center());
    CheckCursorOn(flight, next);
    QCOMPARE(chosen.count(), 4);
    // Chosen by the program as by a click.
    pane->ChooseRow(RowOf(flight.Regained, TFlightEventKind::PositionRegained));
    CheckCursorOn(flight, flight.Regained);
    // The chart answers the mouse at the column it handled last, as after a move over the path.
    SendMouseMove(w.FlyChart, QPointF(PixelOfRecord(7), w.FlyChart->axisRect()->center().y()));
    CheckCursorOn(flight, 7);

    // An event without a position (the position lost) moves the cursor; the path marks nothing.
    pane->ChooseRow(RowOf(flight.Lost, TFlightEventKind::PositionLost));
    QCOMPARE(w.SerLine->Position(), flight.Lost / 2.0);
    QCOMPARE(w.LabelHint->text(), HintOf(flight.Records[flight.Lost]));
    QCOMPARE(w.FlightPath->CursorRecord(), ptrdiff_t(flight.Lost));
    QVERIFY(!w.FlightPath->Track().HasPoint(flight.Lost));
  }

  // An event out of a zoomed chart's view is brought into it, the zoom's width kept, centred where
  // the flight allows; an event in view leaves the view as it is. In separate scales every pane
  // follows.
  void choosingPansAZoomedChart_data() {
    QTest::addColumn<bool>("Separate");
    QTest::newRow("one chart") << false;
    QTest::newRow("separate scales") << true;
  }
  void choosingPansAZoomedChart() {
    QFETCH(bool, Separate);
    TfrmMain& w = *FWindow;
    w.mnuEvents->trigger();
    if (Separate) w.mnuSeparateScales->trigger();
    const TEventFlight flight = LoadEventFlight(2001);  // 0 to 1000 s
    QCustomPlot* chart = w.FlyChart;
    chart->xAxis->setRange(0, 100);
    chart->replot();
    const auto choose = [&](size_t Record, TFlightEventKind Kind) {
      w.FlightEvents->ChooseRow(RowOf(Record, Kind));
      QCOMPARE(w.SerLine->Position(), Record / 2.0);
      for (QCPAxisRect* pane : chart->axisRects()) QCOMPARE(pane->axis(QCPAxis::atBottom)->range(), chart->xAxis->range());
    };
    using K = TFlightEventKind;
    choose(flight.Critical, K::BatteryCritical);  // 800 s
    QCOMPARE(chart->xAxis->range(), QCPRange(750, 850));
    choose(flight.Low, K::BatteryLow);  // 625 s
    QCOMPARE(chart->xAxis->range(), QCPRange(575, 675));
    choose(flight.Regained, K::PositionRegained);  // 377.5 s
    QCOMPARE(chart->xAxis->range(), QCPRange(327.5, 427.5));
    choose(flight.Lost, K::PositionLost);  // 375 s, in view
    QCOMPARE(chart->xAxis->range(), QCPRange(327.5, 427.5));
    choose(flight.ModeTo5, K::Mode);  // 999 s: the view ends with the flight
    QCOMPARE(chart->xAxis->range(), QCPRange(900, 1000));
    // The cursor line (purple, antialiased) is drawn at its record in the panned view.
    const QImage image = ChartImage();
    const int x = PixelOfRecord(flight.ModeTo5);
    bool drawn = false;
    for (int column = x - 1; column <= x + 1; ++column) {
      const QColor pixel = image.pixelColor(column, chart->axisRect()->rect().top() + 3);
      drawn = drawn || (pixel.red() == pixel.blue() && pixel.green() < pixel.red() - 50);
    }
    QVERIFY(drawn);
    // The whole flight shown: nothing to pan.
    QTest::mouseDClick(chart, Qt::LeftButton, Qt::NoModifier, chart->axisRect()->center());
    choose(flight.ModeTo2, K::Mode);
    QCOMPARE(chart->xAxis->range(), QCPRange(0, 1000));
  }

  // Nothing moves for a flight the chart does not answer (one record), as for the mouse.
  void choosingWithoutAChartMovesNothing() {
    TfrmMain& w = *FWindow;
    w.mnuEvents->trigger();
    Load(WriteFlight(Dir(), QStringLiteral("one.r"), 1));
    QVERIFY(w.FlightEvents->model()->rowCount() > 0);  // the extremes of the one record
    w.FlightEvents->ChooseRow(0);
    QCOMPARE(w.LabelHint->text(), QString());
    QCOMPARE(w.SerLine->Position(), 0.0);
  }

  // Mode changes and battery events are marked along the bottom of each pane, in their kind's
  // colour, where the event's record is; a run of events at every record is marked all along; the
  // other kinds and the columns without events have no mark. "Events" off, none is drawn.
  void chartMarks_data() {
    QTest::addColumn<bool>("Separate");
    QTest::newRow("one chart") << false;
    QTest::newRow("separate scales") << true;
  }
  void chartMarks() {
    QFETCH(bool, Separate);
    TfrmMain& w = *FWindow;
    w.mnuEvents->trigger();
    if (Separate) w.mnuSeparateScales->trigger();
    const TEventFlight flight = LoadEventFlight(2000, 1050, 1200);
    QCustomPlot* chart = w.FlyChart;
    const QColor mode = EventColor(TFlightEventKind::Mode);
    const QColor low = EventColor(TFlightEventKind::BatteryLow);
    const QColor critical = EventColor(TFlightEventKind::BatteryCritical);
    const std::set<QRgb> markColours{mode.rgb(), low.rgb(), critical.rgb()};
    const QImage image = ChartImage();
    QCOMPARE(chart->axisRectCount(), Separate ? 6 : 1);
    for (QCPAxisRect* pane : chart->axisRects()) {
      QVERIFY(MarkedAt(image, pane, flight.ModeTo2, mode));
      QVERIFY(MarkedAt(image, pane, flight.ModeTo3, mode));
      QVERIFY(MarkedAt(image, pane, flight.ModeTo5, mode));
      QVERIFY(MarkedAt(image, pane, flight.Low, low));
      QVERIFY(MarkedAt(image, pane, flight.Critical, critical));
      // The flickering run, marked in every column it covers.
      for (int x = PixelOfRecord(1050); x <= PixelOfRecord(1199); ++x)
        QVERIFY2(image.pixelColor(x, pane->rect().bottom() - 1) == mode, qPrintable(QString::number(x)));
      // No mark for the position's events or where nothing happened; marks stay low.
      for (size_t record : {size_t{100}, flight.Lost, flight.Regained})
        QVERIFY(!markColours.count(image.pixel(PixelOfRecord(record), pane->rect().bottom() - 1)));
      for (int x = pane->rect().left(); x <= pane->rect().right(); ++x)
        QVERIFY(!markColours.count(image.pixel(x, pane->rect().bottom() - TChartEventMarks::kTallestMark - 1)));
    }
    // Zoomed into the run: still marked at every record, and nothing outside the plotting area.
    chart->xAxis->setRange(540, 560);
    const QImage zoomed = ChartImage();
    for (QCPAxisRect* pane : chart->axisRects()) {
      for (size_t record = 1081; record <= 1119; ++record) QVERIFY(MarkedAt(zoomed, pane, record, mode));
      for (int x = 0; x < zoomed.width(); ++x) {
        const int below = pane->rect().bottom() + 2;
        if (below < zoomed.height()) QVERIFY(!markColours.count(zoomed.pixel(x, below)));
      }
    }
    // Off: no marks.
    w.mnuEvents->trigger();
    const QImage off = ChartImage();
    for (QCPAxisRect* pane : chart->axisRects())
      for (int x = pane->rect().left(); x <= pane->rect().right(); ++x)
        QVERIFY(!markColours.count(off.pixel(x, pane->rect().bottom() - 1)));
  }

  // Every event with a position is a dot on the path in its kind's colour (rarer kinds over mode
  // changes); "Events" off, the path has none.
  void pathMarks() {
    TfrmMain& w = *FWindow;
    w.mnuPath->trigger();
    w.mnuEvents->trigger();
    const TEventFlight flight = LoadEventFlight(400);
    TFlightPathView* path = w.FlightPath;
    const std::vector<TFlightEvent> events = FindFlightEvents(flight.Records);
    std::multiset<std::pair<size_t, QRgb>> expected, marked;
    for (const TFlightEvent& event : events)
      if (event.Position) expected.insert({static_cast<size_t>(event.Record), EventColor(event.Kind).rgb()});
    for (const TTrackMark& mark : path->Marks()) marked.insert({mark.Record, mark.Color.rgb()});
    QCOMPARE(marked, expected);
    QVERIFY(expected.count({flight.Low, EventColor(TFlightEventKind::BatteryLow).rgb()}) == 1);
    QVERIFY(!std::any_of(path->Marks().begin(), path->Marks().end(),
                         [&](const TTrackMark& Mark) { return Mark.Record == flight.Lost; }));

    // Each dot that no later dot, nor home, the last position or the cursor's ring covers shows its
    // colour at its centre.
    const QImage image = path->grab().toImage().scaled(path->size());
    const std::vector<TTrackMark>& marks = path->Marks();
    const auto near = [](QPointF A, QPointF B, double Distance) {
      return std::hypot(A.x() - B.x(), A.y() - B.y()) < Distance;
    };
    int seen = 0;
    for (size_t i = 0; i < marks.size(); ++i) {
      const QPointF centre = path->PixelOf(marks[i].Record);
      bool covered = false;
      for (size_t j = i + 1; j < marks.size() && !covered; ++j)
        covered = marks[j].Color != marks[i].Color && near(centre, path->PixelOf(marks[j].Record), 2 * TFlightPathView::kMarkRadius + 2);
      for (ptrdiff_t other : {path->Track().Home(), path->Track().Last(), path->CursorRecord()})
        covered = covered || (other >= 0 && near(centre, path->PixelOf(static_cast<size_t>(other)), 14));
      if (covered) continue;
      QCOMPARE(image.pixelColor(centre.toPoint()), marks[i].Color);
      ++seen;
    }
    QVERIFY(seen >= 3);
    // The battery's warnings are drawn over everything else of the events.
    const QPointF lowCentre = path->PixelOf(flight.Low);
    QCOMPARE(image.pixelColor(lowCentre.toPoint()), EventColor(TFlightEventKind::BatteryLow));

    w.mnuEvents->trigger();
    QVERIFY(path->Marks().empty());
    const QImage off = path->grab().toImage().scaled(path->size());
    QVERIFY(off.pixelColor(lowCentre.toPoint()) != EventColor(TFlightEventKind::BatteryLow));
    // Back on, shown again; a path shown after the load gets them as well.
    w.mnuEvents->trigger();
    QCOMPARE(path->Marks().size(), marks.size());
    w.mnuPath->trigger();
    Load(TEventFlight(200).Write(Dir(), QStringLiteral("second.r")));
    w.mnuPath->trigger();
    QCOMPARE(path->Track().Count(), size_t{200});
    QVERIFY(std::all_of(path->Marks().begin(), path->Marks().end(), [](const TTrackMark& Mark) { return Mark.Record < 200; }));
    QVERIFY(!path->Marks().empty());
  }
};

QTEST_MAIN(TestEvents)
#include "test_gui_events.moc"
