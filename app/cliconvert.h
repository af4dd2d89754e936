// The silent command-line conversion: `ventorel LOG OUTPUT` writes OUTPUT as an Excel 2003 XML
// Spreadsheet whatever its extension. Needs no widget toolkit.
#pragma once

#include <optional>
#include <string>

// Why OutputFile must not be written: it is the log itself (the same file after following symbolic
// links, or a hard link to it), or its name ends in ".r" in any case (another flight log). One line
// for standard error; nullopt when the conversion may write OutputFile.
std::optional<std::string> ConversionRefusal(const std::string& LogFile, const std::string& OutputFile);

// Returns the process exit code: 0 after a completed conversion, 1 when anything failed (the log
// cannot be opened, the output cannot be created or written, memory ran out) or the conversion
// was refused (ConversionRefusal; nothing is written then). Prints nothing.
int RunCommandLineConversion(const std::string& LogFile, const std::string& OutputFile);
