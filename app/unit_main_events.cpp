// The main window's part for the flight's events: the Events pane, the marks on the chart and the
// path, and choosing an event. The events are found at every load, on the loader's thread, whether
// "Events" is on or not, so that switching it on shows them at once.
#include "app/unit_main.h"

#include <qcustomplot.h>

#include <QAction>
#include <utility>
#include <vector>

#include "app/chartcursor.h"
#include "app/chartseries.h"
#include "app/eventmarks.h"
#include "app/flighteventsview.h"
#include "app/flightpathview.h"

void TfrmMain::CreateEventViews() {
  FlightEvents = new TFlightEventsView(SplitterSide);
  SplitterSide->addWidget(FlightEvents);
  connect(FlightEvents, &TFlightEventsView::EventChosen, this, &TfrmMain::FlightEventChosen);
  FEventMarks = new TChartEventMarks(FlyChart, FChartPanes);
}

void TfrmMain::ShowFlightEvents(TFlightEventList Events) {
  FEvents = std::move(Events);
  FlightEvents->SetEvents(FEvents);
  FEventMarks->SetEvents(*FEvents);
  ShowEventMarks();
}

void TfrmMain::ShowEventMarks() {
  const bool shown = mnuEvents->isChecked();
  FEventMarks->setVisible(shown);
  FlightPath->SetMarks(shown && FEvents ? TrackMarksOf(*FEvents) : std::vector<TTrackMark>());
}

void TfrmMain::mnuEventsClick(bool /*Checked*/) {
  ShowSidePanes();
  ShowEventMarks();
  FlyChart->replot();
  SaveFlightViewChoices();
}

void TfrmMain::FlightEventChosen(int64_t Record) {
  if (!FLoaded || Record < 0 || static_cast<size_t>(Record) >= SerMSL_Altitude->Count()) return;
  const size_t record = static_cast<size_t>(Record);
  const bool panned = BringRecordIntoView(record);
  PutCursorOnRecord(record);
  if (panned) FlyChart->replot();
}

bool TfrmMain::BringRecordIntoView(size_t Record) {
  const double x = SerMSL_Altitude->XValue(Record);
  const QCPRange shown = FlyChart->xAxis->range();
  if (shown.contains(x)) return false;
  // Centred where it can be; the navigator keeps the view inside the flight.
  FlyChart->xAxis->setRange(x - shown.size() / 2, x + shown.size() / 2);
  return true;
}
