// What `ventorel` does with its command line, decided before any window system starts:
//
//   ventorel                   the window
//   ventorel LOG.r             the window, with LOG.r loaded
//   ventorel LOG.r OUT         the silent conversion to Excel 2003 XML (exit 0 or 1)
//   ventorel -h | --help       the usage on standard output, exit 0
//   ventorel --version         "ventorel VERSION" on standard output, exit 0
//   three or more arguments    the window; the arguments are not used
//
// One argument that begins with "-" and is no option, or two arguments of which one begins with
// "--", is a usage error (exit 2). A conversion that would replace its own log, or write an
// output ending in ".r", is refused (exit 1) with one line on standard error.
#pragma once

#include <string>
#include <vector>

struct TEntryDecision {
  enum class TMode { Window, Convert, Exit };
  TMode Mode = TMode::Window;
  int ExitCode = 0;          // for Exit
  std::string Output;        // for Exit: printed to standard output
  std::string Error;         // for Exit: printed to standard error
  std::string LogFile;       // for Window (empty: none to open) and Convert, as typed
  std::string OutputFile;    // for Convert, as typed
};

// Arguments: the command line without the program name, bytes as the system gave them.
TEntryDecision DecideEntry(const std::vector<std::string>& Arguments);

// The text --help prints.
std::string EntryUsage();
