// Reading ZIP archives (.ods packages) back in tests with libzip.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

struct TZipEntry {
  std::string Name;
  uint16_t Method = 0;  // ZIP_CM_STORE, ZIP_CM_DEFLATE, ...
  std::string Data;     // uncompressed
};

// Every entry of Archive, in the order stored. Throws std::runtime_error when the archive cannot
// be opened, fails libzip's consistency checks or an entry cannot be read in full.
std::vector<TZipEntry> ReadZip(const std::filesystem::path& Archive);

// The entry named Name, or null.
const TZipEntry* FindZipEntry(const std::vector<TZipEntry>& Entries, std::string_view Name);

// The data of entry Name of Archive; empty when there is no such entry. Throws as ReadZip does.
std::string ReadZipEntry(const std::filesystem::path& Archive, std::string_view Name);

}  // namespace testsupport
