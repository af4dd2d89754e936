// Files and folders in tests: scratch folders that clean up after themselves, whole files read
// and written in one call, and folder listings.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

namespace fs = std::filesystem;

// A fresh folder "<Prefix>-XXXXXX" under the system's temporary folder. The destructor removes it
// with everything in it, also below folders a test made read-only; symbolic links are removed,
// never followed.
class TTempDir {
 public:
  explicit TTempDir(const std::string& Prefix = "ventorel-test");
  ~TTempDir();
  TTempDir(const TTempDir&) = delete;
  TTempDir& operator=(const TTempDir&) = delete;

  const fs::path& Path() const { return FPath; }
  fs::path operator/(const std::string& Name) const { return FPath / Name; }

 private:
  fs::path FPath;
};

// The whole file; empty when it cannot be read.
std::string ReadBytes(const fs::path& File);
// Creates or replaces File with Bytes; throws std::runtime_error when that fails, so that a test
// does not go on with an input it does not have.
void WriteBytes(const fs::path& File, const std::string& Bytes);
// The names of the entries of a folder, sorted; empty when it cannot be read.
std::vector<std::string> ListFolder(const fs::path& Folder);

}  // namespace testsupport
