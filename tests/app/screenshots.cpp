// Pictures of the window for the documentation, drawn on the offscreen platform (the screen it is
// given by QT_QPA_PLATFORM's configfile, scaled by QT_SCALE_FACTOR): a generated 20-minute flight
// loaded into a first-run window, the mouse over the chart so that its cursor and hint show.
//
//   ventorel_screenshots OUT.png            the single chart, with the hint's tooltip
//   ventorel_screenshots --flight OUT.png   separate scales, the path and the summary, the split
//                                           between them dragged so that every summary line shows;
//                                           the hint in the right panel only, no tooltip over the
//                                           panes' titles
//   ventorel_screenshots --events OUT.png   the path and the events: the start of the return chosen
//                                           in the events pane, the cursor and the path's mark on
//                                           it, the events marked on the chart and the path
//
// The user's settings are not read or written: the window keeps its settings in a folder of its own.
#include <qcustomplot.h>

#include <QApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QSettings>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QToolTip>
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/flighteventsview.h"
#include "app/flightsummaryview.h"
#include "app/flightviewsettings.h"
#include "app/unit_main.h"
#include "export/flightevents.h"
#include "tests/app/guitestutil.h"

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  QStringList arguments = QApplication::arguments().mid(1);
  const bool flight = arguments.removeAll(QStringLiteral("--flight")) > 0;
  const bool events = arguments.removeAll(QStringLiteral("--events")) > 0;
  if (arguments.size() != 1 || (flight && events)) {
    std::fputs("usage: ventorel_screenshots [--flight | --events] OUT.png\n", stderr);
    return 2;
  }
  QTemporaryDir settingsDir;
  QTemporaryDir logDir;
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir.path());
  {
    TFlightViewChoices choices;
    choices.Summary = choices.Path = choices.SeparateScales = flight;
    choices.Path = choices.Path || events;
    choices.Events = events;
    WriteFlightViewChoices(*OpenWindowSettings(), choices);
  }
  TFlightGenOptions options;
  options.Seed = 7;  // the sample flight of make run
  const QString log = QDir(logDir.path()).filePath(QStringLiteral("sample-flight.r"));
  WriteBytes(log, GenerateFlightLog(options));

  TfrmMain window;
  window.show();
  if (!QTest::qWaitForWindowExposed(&window)) return 1;
  window.OpenLogFile(log);
  QApplication::processEvents();

  // The chart has the focus, as after a click in it: no text caret in the summary.
  window.FlyChart->setFocus();
  // The mouse a little past the middle of the flight, half-way down the chart.
  QCustomPlot* chart = window.FlyChart;
  const QCPAxisRect* pane = chart->axisRect();
  const QPointF at(pane->left() + pane->width() * 0.53, chart->height() * 0.45);
  QMouseEvent move(QEvent::MouseMove, at, chart->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(chart, &move);
  if (events) {
    // The return home chosen: the first change to mode 3.
    QToolTip::hideText();
    const std::vector<TFlightEvent>& list = *window.FlightEvents->Events();
    const auto chosen = std::find_if(list.begin(), list.end(), [](const TFlightEvent& Event) {
      return Event.Kind == TFlightEventKind::Mode && Event.To == 3;
    });
    if (chosen == list.end()) return 1;
    window.FlightEvents->setFocus();
    window.FlightEvents->ChooseRow(static_cast<int>(chosen - list.begin()));
  }
  if (flight) {
    QToolTip::hideText();
    QSplitter* side = window.SplitterSide;
    const int total = side->sizes().value(0) + side->sizes().value(1);
    const QTextDocument* summary = window.FlightSummary->document();
    const int frame = window.FlightSummary->height() - window.FlightSummary->viewport()->height();
    const int whole = static_cast<int>(std::ceil(summary->size().height())) + frame;
    side->setSizes({total - whole, whole});
  }
  QTest::qWait(800);  // the tooltip fades in, or out

  // The window without the frame, which the window manager draws: the menu bar and the client.
  const QRect area = window.geometry();
  const QPixmap picture = window.screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height());
  if (!picture.save(arguments.front())) {
    std::fprintf(stderr, "ventorel_screenshots: cannot write %s\n", qPrintable(arguments.front()));
    return 1;
  }
  return 0;
}
