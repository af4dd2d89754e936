// Keeps a conversion from destroying the flight log it reads: a lost OSD log cannot be recorded
// again, so an output that would replace it is refused before anything is written.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// True when both names lead to one existing file: the same file after following symbolic links,
// or two hard links to it. False when either does not exist.
bool IsSameFile(const std::string& First, const std::string& Second);

// True when Name ends in ".r" in any case: the ending of a flight log.
bool HasFlightLogEnding(std::string_view Name);

// Why Output must not be written when LogFile is converted: it is LogFile itself (IsSameFile). The
// message names both files. nullopt when Output may be written.
std::optional<std::string> SameFileRefusal(const std::string& LogFile, const std::string& Output);
