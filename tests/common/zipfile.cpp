/*
 * Reads a whole ZIP archive into memory with libzip. ReadZip opens the archive read-only with
 * consistency checks, copies each entry's name, compression method and uncompressed data, and
 * throws on any failure. FindZipEntry and ReadZipEntry look up one entry by name in that list. The
 * RAII closers release the archive and any open entry when a throw leaves early.
 */
#include "tests/common/zipfile.h"

#include <zip.h>

#include <memory>
#include <stdexcept>

namespace testsupport {

namespace {

struct TArchiveCloser {
  void operator()(zip_t* Archive) const { zip_discard(Archive); }  // read only: nothing to write back
};
struct TEntryCloser {
  void operator()(zip_file_t* File) const { zip_fclose(File); }
};

}  // namespace

std::vector<TZipEntry> ReadZip(const std::filesystem::path& Archive) {
  int error = 0;
  const std::unique_ptr<zip_t, TArchiveCloser> archive(zip_open(Archive.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error));
  if (!archive) {
    zip_error_t why;
    // zip_open reports failure only as an integer code; wrapping that code in a zip_error_t gives
    // its text.
    zip_error_init_with_code(&why, error);
    const std::string text = zip_error_strerror(&why);
    zip_error_fini(&why);
    throw std::runtime_error("cannot open archive " + Archive.string() + ": " + text);
  }
  std::vector<TZipEntry> entries;
  const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
  for (zip_uint64_t i = 0; i < static_cast<zip_uint64_t>(count); ++i) {
    zip_stat_t stat;
    if (zip_stat_index(archive.get(), i, 0, &stat) != 0)
      throw std::runtime_error("cannot read entry " + std::to_string(i) + " of " + Archive.string());
    TZipEntry entry;
    entry.Name = stat.name;
    entry.Method = stat.comp_method;
    // stat.size is the uncompressed size, so the buffer is sized before the read, and a read that
    // returns fewer bytes is treated as a broken entry.
    entry.Data.resize(stat.size);
    const std::unique_ptr<zip_file_t, TEntryCloser> file(zip_fopen_index(archive.get(), i, 0));
    if (!file) throw std::runtime_error("cannot open entry " + entry.Name + " of " + Archive.string());
    if (zip_fread(file.get(), entry.Data.data(), stat.size) != static_cast<zip_int64_t>(stat.size))
      throw std::runtime_error("short entry " + entry.Name + " in " + Archive.string());
    entries.push_back(std::move(entry));
  }
  return entries;
}

const TZipEntry* FindZipEntry(const std::vector<TZipEntry>& Entries, std::string_view Name) {
  // When an archive stores a name twice, the first entry in stored order wins. The pointer is
  // valid only while Entries lives unchanged.
  for (const TZipEntry& entry : Entries)
    if (entry.Name == Name) return &entry;
  return nullptr;
}

std::string ReadZipEntry(const std::filesystem::path& Archive, std::string_view Name) {
  const std::vector<TZipEntry> entries = ReadZip(Archive);
  const TZipEntry* entry = FindZipEntry(entries, Name);
  // A missing entry and an entry with no data both give an empty string.
  return entry ? entry->Data : std::string();
}

}  // namespace testsupport
