// Fixtures of the robustness tests: size-limited file systems that clean up after themselves, file
// snapshots, log bytes built in code, running programs, XML checks.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "flightlog/flylog.h"
#include "tests/common/files.h"
#include "tests/common/readers.h"
#include "tests/common/xmldoc.h"
#include "tests/common/zipfile.h"

class TTABULON;

namespace robust {

namespace fs = std::filesystem;

using testsupport::TTempDir;

// A tmpfs of a fixed size mounted on a folder (needs the right to mount, which a root in a
// container usually has). Mounted() is false, with the reason in Why(), where that is not possible.
class TSmallFileSystem {
 public:
  TSmallFileSystem(const fs::path& Folder, size_t Bytes);
  ~TSmallFileSystem();
  TSmallFileSystem(const TSmallFileSystem&) = delete;
  TSmallFileSystem& operator=(const TSmallFileSystem&) = delete;
  bool Mounted() const { return FMounted; }
  const std::string& Why() const { return FWhy; }
  // Remounts read-only; false (with Why) when that fails.
  bool MakeReadOnly();
  // Fills the free space with a file named Name until a write fails for want of space; returns
  // false when the file system never reported it full.
  bool Fill(const std::string& Name);

 private:
  fs::path FFolder;
  bool FMounted = false;
  std::string FWhy;
};

// True when a file can be created in Folder (removes it again). Root ignores permission bits, so
// a folder without write permission is only read-only for a test when this says false.
bool CanCreateFileIn(const fs::path& Folder);
// True when File can be opened for reading.
bool CanOpenForReading(const fs::path& File);

using testsupport::ReadBytes;
using testsupport::WriteBytes;

// The names and contents of every entry of a folder (folders as "<dir>", FIFOs, devices and
// sockets as "<special>"), to show that a failed
// save changed nothing and left no temporary file behind.
using TFolderSnapshot = std::map<std::string, std::string>;
TFolderSnapshot Snapshot(const fs::path& Folder);

// Log bytes: a version 2 log with Header and Records (17 records a block), or a version 1 log.
std::string LogBytes(int Version, const TFlyLogHeader& Header, const std::vector<std::string>& Records);
// A 30-byte record of the sample flight generator (record Index of a flight of Count records).
std::vector<std::string> SampleRecords(int Count);
// A version 2 log of the sample generator.
std::string SampleLog(int Records);

// Decodes Log and builds its report in Workbook as the application does.
void BuildReportFromBytes(const std::string& Log, TTABULON& Workbook, const std::string& FileName);

// Runs Program with Arguments (no shell); returns its exit code (-1 when it did not exit
// normally) and collects standard output, then standard error, into Output.
int RunProgram(const std::string& Program, const std::vector<std::string>& Arguments, std::string* Output = nullptr);
bool HaveProgram(const std::string& Name);

// Well-formedness (and declared namespace prefixes) with libxml2; the reason in Why.
using testsupport::WellFormedXml;
using testsupport::ReadZipEntry;

// Cells of a CSV text (comma separated, double quotes doubled inside quoted cells).
using testsupport::ParseCsv;

}  // namespace robust
