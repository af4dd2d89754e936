// The logbook: one self-contained HTML5 page over many flights, as the flight page is (nothing
// loaded from elsewhere, one small inline script named by its hash in the page's policy).
//
// At its top the totals: the flights, their flight time as "h:mm" and their path length in km.
// Then a table with a row per flight, in the order given: file, date, start time, duration, max
// height, max distance, path length, consumed mAh, min voltage and the number of events, the values
// rounded for reading as the summary shows them (SummaryLines). Each file name links, by a relative
// link, to that flight's own page. The column headings sort the rows by that column, up or down,
// without a network; unknown values go last either way. Under the table, the logs that are not in
// it, each with the reason.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "export/flightsummary.h"

struct TLogbookFlight {
  TFlightSummary Summary;  // its File is the name the row shows (PageLogName)
  size_t Events = 0;
  std::string Page;  // the flight page's path relative to the logbook's folder, '/' between folders
};

struct TLogbookFailure {
  std::string Log;     // the name to show (PageLogName)
  std::string Reason;  // "no flight records: the file is empty"
};

struct TLogbookTotals {
  size_t Flights = 0;
  int64_t DurationS = 0;     // the known durations' sum
  double PathLengthM = 0;    // the known path lengths' sum
};

TLogbookTotals LogbookTotals(std::span<const TLogbookFlight> Flights);
// The flight time for the totals: whole hours and minutes, rounded to the nearest minute ("0:00",
// "12:05", "130:59").
std::string HoursMinutesText(int64_t Seconds);
// A relative path as a link: each byte but the letters, digits, "-._~" and "/" as %XX, so that any
// file name survives as it is (spaces, "#", "?", "%", bytes that are not UTF-8).
std::string RelativeLink(std::string_view Path);

std::string LogbookHtml(std::span<const TLogbookFlight> Flights, std::span<const TLogbookFailure> Failures);
// Writes LogbookHtml to FileName, replacing it atomically: when it cannot be created or written, an
// EStreamError descendant naming it is thrown and an existing file stays as it was.
void SaveLogbookPage(const std::string& FileName, std::span<const TLogbookFlight> Flights,
                     std::span<const TLogbookFailure> Failures);
