// The silent command-line conversion: `ventorel LOG OUTPUT` writes OUTPUT as an Excel 2003 XML
// Spreadsheet whatever its extension. Needs no widget toolkit.
#pragma once

#include <string>

// Returns the process exit code: 0 after a completed conversion, 1 when anything failed (the log
// cannot be opened, the output cannot be created or written, memory ran out). Prints nothing.
int RunCommandLineConversion(const std::string& LogFile, const std::string& OutputFile);
