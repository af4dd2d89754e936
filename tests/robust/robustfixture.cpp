/*
 * Backs the robustness tests with real system effects. It mounts a size-limited tmpfs that is
 * unmounted on destruction, can be remounted read-only or filled to capacity, and records in FWhy
 * why a step failed. It probes whether files can be created or opened, and snapshots folders so a
 * test can compare them before and after a save. It assembles flight-log bytes block by block from
 * raw records, and turns log bytes into a report the way the application does. It runs external
 * programs through the shared test support.
 */
#include "tests/robust/robustfixture.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "base/streams.h"
#include "export/flyreport.h"
#include "tabulon/tabulon.h"
#include "tools/flightgen.h"

namespace robust {

// The mount needs privileges; without them FMounted stays false and FWhy holds the errno text, so
// callers check Mounted() before using the folder. For example, Bytes 262144 gives the option
// "size=262144".
TSmallFileSystem::TSmallFileSystem(const fs::path& Folder, size_t Bytes) : FFolder(Folder) {
  fs::create_directories(Folder);
  const std::string options = "size=" + std::to_string(Bytes);
  if (::mount("tmpfs", Folder.c_str(), "tmpfs", 0, options.c_str()) == 0) {
    FMounted = true;
  } else {
    FWhy = std::string("cannot mount a size-limited tmpfs (") + std::strerror(errno) + ")";
  }
}

TSmallFileSystem::~TSmallFileSystem() {
  // MNT_DETACH unmounts lazily, so teardown still succeeds while a test or child process holds a
  // file open there.
  if (FMounted) ::umount2(FFolder.c_str(), MNT_DETACH);
}

bool TSmallFileSystem::MakeReadOnly() {
  if (!FMounted) return false;
  // A remount keeps the files written earlier, which tests then expect to find unchanged.
  if (::mount(nullptr, FFolder.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0) return true;
  FWhy = std::string("cannot remount the tmpfs read-only (") + std::strerror(errno) + ")";
  return false;
}

bool TSmallFileSystem::Fill(const std::string& Name) {
  const int handle = ::open((FFolder / Name).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (handle < 0) return false;
  bool full = false;
  // Page-sized writes fill most of the space quickly; the one-byte pass then takes the last
  // partial block. Each pass stops at its first failing write or after 2^20 writes, and full
  // reflects the most recent failure.
  for (size_t chunk : {size_t{4096}, size_t{1}}) {
    const std::string bytes(chunk, 'F');
    for (int i = 0; i < (1 << 20); ++i) {
      if (::write(handle, bytes.data(), bytes.size()) < 0) {
        full = errno == ENOSPC;
        break;
      }
    }
  }
  ::close(handle);
  return full;
}

bool CanCreateFileIn(const fs::path& Folder) {
  const fs::path probe = Folder / ".write-probe";
  // O_EXCL refuses an existing file, so the later unlink only ever removes the probe created here.
  const int handle = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (handle < 0) return false;
  ::close(handle);
  ::unlink(probe.c_str());
  return true;
}

bool CanOpenForReading(const fs::path& File) {
  const int handle = ::open(File.c_str(), O_RDONLY | O_CLOEXEC);
  if (handle < 0) return false;
  ::close(handle);
  return true;
}

TFolderSnapshot Snapshot(const fs::path& Folder) {
  TFolderSnapshot snapshot;
  std::error_code error;
  // With the error_code overload, a missing or unreadable folder yields an empty snapshot instead
  // of throwing.
  for (const fs::directory_entry& entry : fs::directory_iterator(Folder, error)) {
    const std::string name = entry.path().filename().string();
    // Only regular files are read: opening a FIFO would wait for a writer.
    snapshot[name] = entry.is_regular_file() ? ReadBytes(entry.path()) : entry.is_directory() ? "<dir>" : "<special>";
  }
  return snapshot;
}

std::string LogBytes(int Version, const TFlyLogHeader& Header, const std::vector<std::string>& Records) {
  std::string log;
  // A version 2 log begins with a block whose byte 0 is 2 and whose header bytes follow the block
  // header.
  if (Version == 2) {
    std::string block(kFlyBlockSize, '\0');
    block[0] = 2;
    FlyLogHeaderToBytes(Header, reinterpret_cast<unsigned char*>(block.data() + kFlyBlockHeaderSize));
    log += block;
  }
  // Byte 1 of each record block holds its record count. At 17 records a block, 40 records give
  // blocks of 17, 17 and 6.
  for (size_t first = 0; first < Records.size(); first += kFlyMaxRecordsPerBlock) {
    const size_t count = std::min<size_t>(kFlyMaxRecordsPerBlock, Records.size() - first);
    std::string block(kFlyBlockSize, '\0');
    block[0] = static_cast<char>(Version);
    block[1] = static_cast<char>(count);
    for (size_t i = 0; i < count; ++i) block.replace(kFlyBlockHeaderSize + i * kFlyRecordSize, kFlyRecordSize, Records[first + i]);
    log += block;
  }
  return log;
}

std::vector<std::string> SampleRecords(int Count) {
  TFlightGenOptions options;
  options.Records = Count;
  std::vector<std::string> records;
  for (const TFlyOSDRecord& record : GenerateFlightRecords(options)) {
    std::string bytes(kFlyRecordSize, '\0');
    FlyOSDRecordToBytes(record, reinterpret_cast<unsigned char*>(bytes.data()));
    records.push_back(bytes);
  }
  return records;
}

std::string SampleLog(int Records) {
  TFlightGenOptions options;
  options.Records = Records;
  return GenerateFlightLog(options);
}

void BuildReportFromBytes(const std::string& Log, TTABULON& Workbook, const std::string& FileName) {
  TMemoryStream stream;
  stream.LoadFromString(Log);
  TFlyOSDArray records;
  int32_t count = 0;
  TFlyLogHeader header{};
  int32_t version = 0;
  // The decoder fills count and version, and both are passed on so the report matches what was
  // decoded.
  DecodeFlyLog(stream, records, count, header, version, nullptr);
  BuildFlyReport(records, count, header, version, Workbook, FileName);
}

int RunProgram(const std::string& Program, const std::vector<std::string>& Arguments, std::string* Output) {
  std::vector<std::string> argv = {Program};
  argv.insert(argv.end(), Arguments.begin(), Arguments.end());
  const testsupport::TRunResult result = testsupport::RunProgram(argv);
  // Output holds all of stdout followed by all of stderr, not interleaved.
  if (Output) *Output = result.Out + result.Err;
  return result.ExitCode;
}

bool HaveProgram(const std::string& Name) { return !testsupport::FindOnPath(Name).empty(); }

}  // namespace robust
