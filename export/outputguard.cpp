/*
 * Refuses an output that would replace the flight log being read. IsSameFile lets stat follow
 * symbolic links and then compares device and inode, so hard links match too.
 */
#include "export/outputguard.h"

#include <sys/stat.h>

bool IsSameFile(const std::string& First, const std::string& Second) {
  struct stat first {};
  struct stat second {};
  if (::stat(First.c_str(), &first) != 0 || ::stat(Second.c_str(), &second) != 0) return false;
  return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

bool HasFlightLogEnding(std::string_view Name) {
  // Only a dot and an r or R as the last two bytes count: "a.r" and ".R" pass, and "r" alone does
  // not.
  return Name.size() >= 2 && Name[Name.size() - 2] == '.' && (Name.back() == 'r' || Name.back() == 'R');
}

std::optional<std::string> SameFileRefusal(const std::string& LogFile, const std::string& Output) {
  if (!IsSameFile(LogFile, Output)) return std::nullopt;
  return Output + " is the flight log " + LogFile + " itself; it was not written";
}
