/*
 * Makes TTempDir folders unique with mkdtemp and removes them completely, and reads, writes and
 * lists files as the header describes. Removal first gives the owner full access to every real
 * subfolder, so read-only folders a test made do not stop it.
 */
#include "tests/common/files.h"

#include <stdlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>

namespace testsupport {

TTempDir::TTempDir(const std::string& Prefix) {
  // mkdtemp fills in the XXXXXX in place, so name must be a writable buffer; afterwards it holds
  // the final folder name.
  std::string name = (fs::temp_directory_path() / (Prefix + "-XXXXXX")).string();
  if (!mkdtemp(name.data()))
    throw std::runtime_error("cannot create a temporary folder " + name + ": " + std::strerror(errno));
  FPath = name;
}

TTempDir::~TTempDir() {
  // A folder without write or search permission keeps its entries: give those back to the owner
  // first, the folder itself included. Only real folders, so that no link leads outside.
  std::error_code ignored;
  fs::permissions(FPath, fs::perms::owner_all, fs::perm_options::add, ignored);
  std::error_code walk;
  // Errors go to walk rather than being thrown, so a destructor never throws, and an unreadable
  // entry only ends the walk early.
  for (auto it = fs::recursive_directory_iterator(FPath, walk); !walk && it != fs::recursive_directory_iterator();
       it.increment(walk)) {
    if (it->symlink_status(ignored).type() == fs::file_type::directory)
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
  }
  fs::remove_all(FPath, ignored);
}

std::string ReadBytes(const fs::path& File) {
  std::ifstream in(File, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void WriteBytes(const fs::path& File, const std::string& Bytes) {
  std::ofstream out(File, std::ios::binary | std::ios::trunc);
  out.write(Bytes.data(), static_cast<std::streamsize>(Bytes.size()));
  out.close();
  // close flushes the stream, so a check after it also catches a failure of the final write.
  if (!out) throw std::runtime_error("cannot write " + File.string());
}

std::vector<std::string> ListFolder(const fs::path& Folder) {
  std::vector<std::string> names;
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(Folder, error))
    names.push_back(entry.path().filename().string());
  // Directory order is unspecified; sorting lets tests compare listings directly.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace testsupport
