// The exit codes of every program: the window program's conversion and the command-line tools.
#pragma once

inline constexpr int kExitOk = 0;      // everything was done
inline constexpr int kExitFailed = 1;  // an input could not be read or an output not written
inline constexpr int kExitUsage = 2;   // the command line cannot be carried out as given
