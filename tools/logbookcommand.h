// `ventorel-export --logbook OUT.html [--out-dir DIR] [--jobs N] LOG...`: the logbook page of many
// logs (export/logbookpage.h) and, beside it or in DIR, each log's flight page, which its row links
// to.
#pragma once

#include <string>
#include <vector>

struct TLogbookRequest {
  std::string Logbook;  // the logbook page's file
  std::string OutDir;   // empty: the flight pages beside the logbook
  unsigned Jobs = 0;    // logs converted at once; 0 for one per core
  std::vector<std::string> Logs;
};

// The flight pages are named as the batch form names them (the log's name without ".r", plus
// ".html") and written as it writes them, Jobs at a time, each failure one line on standard error;
// a failing log does not stop the others and is listed under the logbook's table with the reason
// (which names the log, as the page does, without its folders).
// Then the logbook is written (replaced only when complete). Missing folders of the logbook and of
// DIR are created first. Refused before anything is written,
// with exit code 2: a logbook named like a flight log (".r"), one that is one of the logs or would
// be one of the flight pages, and two logs that would write the same page. Returns 0 when every log
// and page and the logbook were written, 1 otherwise.
int RunLogbook(const TLogbookRequest& Request);
