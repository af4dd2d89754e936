// The main window's title: the program's name, after the name of the log it shows.
#pragma once

#include <QString>
#include <string>

// "NAME.r - Ventorel" for the log NativeName (its file name without the folder, in the file
// system's bytes), "Ventorel" for none (""). Bytes that are not UTF-8 and control characters show
// as U+FFFD, so that the title stays one readable line.
QString MainWindowTitle(const std::string& NativeName);
