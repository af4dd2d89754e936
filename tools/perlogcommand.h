// The forms of ventorel-export that print something of each log instead of writing files
// (--summary, --events): each log is read as every form reads it (tools/flightreading.h), what
// the form makes of its flight is collected, and then all of it is printed on standard output,
// for reading, as JSON or as CSV.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "export/flight.h"

enum class TPrintForm { Text, Json, Csv };

// What a form makes of each flight (TMade) and how it prints that.
template <typename TMade>
struct TPerLogForms {
  TMade (*Make)(const TFlight& Flight);                 // the flight is named after its log
  std::string (*Json)(const std::vector<TMade>& Made);  // one array for every log
  std::string (*CsvHeader)();
  std::string (*CsvRows)(const TMade& Made);  // a log's rows, with their line ends
  std::string (*Text)(const TMade& Made);     // a log's block; a blank line comes between blocks
};

// Reads each log in the order given and calls Use with each flight. A log that cannot be read or
// holds no flight is left out with one line on standard error; a log whose reading reported a
// problem is used after one warning line. Returns kExitFailed when some log was left out, else
// kExitOk.
int ForEachFlight(const std::vector<std::string>& Logs, const std::function<void(const TFlight& Flight)>& Use);

// Writes Text to standard output.
void PrintOut(const std::string& Text);

// Makes Forms' value of each log and prints them all in Form: the JSON array (with every log left
// out, an empty one), the CSV header and the logs' rows (with every log left out, the header
// alone), or the text blocks. The exit code is ForEachFlight's.
template <typename TMade>
int RunPerLogCommand(const std::vector<std::string>& Logs, TPrintForm Form, const TPerLogForms<TMade>& Forms) {
  std::vector<TMade> made;
  const int status = ForEachFlight(Logs, [&](const TFlight& Flight) { made.push_back(Forms.Make(Flight)); });
  std::string out;
  switch (Form) {
    case TPrintForm::Json:
      out = Forms.Json(made);
      break;
    case TPrintForm::Csv:
      out = Forms.CsvHeader();
      for (const TMade& log : made) out += Forms.CsvRows(log);
      break;
    case TPrintForm::Text:
      for (const TMade& log : made) {
        if (!out.empty()) out += '\n';
        out += Forms.Text(log);
      }
      break;
  }
  PrintOut(out);
  return status;
}
