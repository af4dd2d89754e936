// The flight page: one HTML5 file to share a flight, which opens offline in any current browser
// and loads nothing from elsewhere (inline CSS, inline SVG, one small inline script, a
// Content-Security-Policy that forbids every load).
//
// It shows, top to bottom: the log's file name, its start date and time when known and its
// duration; the flight summary (SummaryLines: the values rounded for reading, with units); the six
// charted quantities as SVG charts on one elapsed-time axis (record index / 2 as seconds, ticks
// "m:ss" or "h:mm:ss"), reduced to at most kPageColumns columns that keep every extreme
// (export/flightpagedata.h), mode changes and battery events marked on them; the flight path
// (metres east and north of home, one scale, north up, a scale bar, home and the last position
// marked, broken where records have no position, events with a position marked); the events in
// record order (the first kPageEventsShown, then how many more; on paper the first
// kPageEventsPrinted). The pointer over a chart or the path, or a chosen event, shows that moment
// on every chart with its values and units, and on the path.
//
// Its size is bounded whatever the log's length. Number texts never depend on the locale.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "export/flight.h"
#include "export/flightevents.h"
#include "export/flightsummary.h"

inline constexpr size_t kPageEventsShown = 1000;
inline constexpr size_t kPageEventsPrinted = 40;

// The name a page shows for a log: its file name without the folders it was read from (a shared
// page tells nothing of the sender's folders), on one line (OneLineFileName).
std::string PageLogName(std::string_view Path);

// The page of Flight, with its Summary (SummarizeFlight under PageLogName) and its Events
// (FindFlightEvents): a page of many flights computes both once for its own use too.
std::string FlightPageHtml(const TFlight& Flight, const TFlightSummary& Summary, std::span<const TFlightEvent> Events);
// The same with the summary and events computed here.
std::string FlightPageHtml(const TFlight& Flight);

// Writes FlightPageHtml(Flight) to FileName, replacing it atomically: when it cannot be created or
// written, an EStreamError descendant naming it is thrown and an existing file stays as it was.
void SaveFlightPage(const std::string& FileName, const TFlight& Flight);

// Pieces that pages of flights share. The page's style sheet.
std::string_view FlightPageStyle();
// The summary as a definition list, one <div data-key="KEY"> with <dt> label and <dd> value per line.
void AppendSummaryList(std::string& Out, const TFlightSummary& Summary);
// "2024-06-15 10:30:00 UTC+2", as much of it as the log knows; "" when it knows no start time.
std::string StartText(const TFlightSummary& Summary);
