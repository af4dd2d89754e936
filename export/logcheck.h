// What the command lines say about a log they have read, before anything is written from it,
// worded once for every form (one log, batches, summaries).
//
// A log from which no record decodes holds no flight: it is a failure, and nothing is written from
// it. A log that decodes records although its reading reported a problem (the file is cut short,
// or its version is unknown and it was read as version 1) is converted, with one warning.
#pragma once

#include <exception>
#include <optional>
#include <string>

#include "export/flight.h"

// Why Log holds no flight, in words a pilot understands ("no flight records: the file is empty",
// "not a flight log: no known log version and no record"); nullopt when it holds a record.
std::optional<std::string> NoFlightReason(const TFlight& Log);

// The one warning about a log that holds records although its reading reported a problem
// ("warning: the log is cut short; using the 37 records before the cut"); nullopt when it holds no
// record or was read without a problem.
std::optional<std::string> ReadingWarning(const TFlight& Log);

// Why LogName could not be read at all; Error is what ReadFlight threw. A folder is not a
// flight log; otherwise the error's own message, which names the system's reason.
std::string UnreadableLogReason(const std::string& LogName, const std::exception& Error);

// "LOG: Text" as one line for standard error, without its line end: the log's name as given, made
// one line of readable text (OneLineFileName), so that a name cannot break the line.
std::string LogMessage(const std::string& LogName, const std::string& Text);
