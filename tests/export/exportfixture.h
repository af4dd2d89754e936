// Shared fixtures of the export tests: records built in code, a temporary folder, file reading.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "flightlog/flylog.h"

class TTABULON;

// A record whose shown values are easy to check: latitude/longitude in micro-degrees, altitude,
// speed and the battery values in tenths.
TFlyOSDRecord MakeRecord(int Index, int32_t Latitude = -33868800, int32_t Longitude = 151209300,
                         int32_t Altitude = 585);

// A header of a version 2 log.
TFlyLogHeader MakeHeader();

// A fresh folder under the system's temporary folder, removed by the destructor.
class TTempDir {
 public:
  TTempDir();
  ~TTempDir();
  TTempDir(const TTempDir&) = delete;
  TTempDir& operator=(const TTempDir&) = delete;
  std::filesystem::path operator/(const std::string& Name) const { return FPath / Name; }
  const std::filesystem::path& Path() const { return FPath; }

 private:
  std::filesystem::path FPath;
};

std::string ReadFile(const std::filesystem::path& Path);
void WriteFile(const std::filesystem::path& Path, const std::string& Bytes);
// One entry of a ZIP archive; empty when missing.
std::string ReadZipEntry(const std::filesystem::path& Archive, const std::string& Entry);
// Runs xmllint with the given arguments on File; returns its exit code (-1 when xmllint is missing).
int RunXmllint(const std::string& Arguments, const std::filesystem::path& File, std::string* Output = nullptr);
std::filesystem::path SchemaDir();
