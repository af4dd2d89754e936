// Saves and conversions that cannot complete: a target folder that is read-only, a target that
// is a folder, a full disk, a log that is a folder, unreadable or gone. Every writer must report
// the failure its own way (exception, false with a log line, exit code 1), must not crash, and
// must leave the folder it writes into exactly as it was: an existing good file byte for byte,
// no temporary file left over.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <memory>

#include "base/streams.h"
#include "export/kmlexport.h"
#include "export/reportsave.h"
#include "flightlog/flylog.h"
#include "tabulon/excelxml/excelxml.h"
#include "tabulon/ods/odscontent.h"
#include "tabulon/save/savehelpers.h"
#include "tabulon/tabulon.h"
#include "tabulon/xml/ksspxml.h"
#include "tests/robust/robustfixture.h"

#ifdef VENTOREL_HAVE_CLI
#include "app/cliconvert.h"
#endif

namespace robust {
namespace {

// What a writer did with one target.
struct TOutcome {
  bool Failed = false;
  bool WrongKindOfError = false;  // failed, but not in the way the writer promises
  std::string Message;            // exception text, log lines or program output
};

// One way of writing a log's exports to a target: in process from the report, or as a program.
struct TWriter {
  std::string Name;
  std::string Extension;
  std::function<TOutcome(const fs::path& Log, TTABULON& Report, const fs::path& Target)> Write;
  bool TellsWhy = true;  // its message names the file (the silent conversion has only its exit code)
};

TOutcome SaveReport(TTABULON& Report, const fs::path& Target, TFlightFormat Kind) {
  TOutcome outcome;
  try {
    SaveFlyReport(Target.string(), Report, Kind);
  } catch (const EStreamError& e) {
    outcome.Failed = true;
    outcome.Message = e.what();
  } catch (const std::exception& e) {
    outcome.Failed = outcome.WrongKindOfError = true;
    outcome.Message = std::string("not an EStreamError: ") + e.what();
  }
  return outcome;
}

TOutcome ExportKml(TTABULON& Report, const fs::path& Target) {
  TOutcome outcome;
  TVectorLog log;
  outcome.Failed = !ExportFlightPathKml(Target.string(), Report, &log);
  for (const std::string& line : log.Lines) outcome.Message += line + "\n";
  // A failure is told in exactly one line of one of the two kinds.
  const bool toldOnce = log.Lines.size() == 1 && (log.Lines[0] == "Can not save to " + Target.string() ||
                                                  log.Lines[0].rfind("Error (kml): ", 0) == 0);
  outcome.WrongKindOfError = outcome.Failed && !toldOnce;
  return outcome;
}

TOutcome RunExportTool(const fs::path& Log, const fs::path& Target) {
  TOutcome outcome;
  const int code = RunProgram(VENTOREL_EXPORT_PROGRAM, {Log.string(), Target.string()}, &outcome.Message);
  outcome.Failed = code != 0;
  outcome.WrongKindOfError = outcome.Failed && (code != 1 || outcome.Message.find("ventorel-export: ") == std::string::npos);
  if (outcome.WrongKindOfError) outcome.Message = "exit code " + std::to_string(code) + ": " + outcome.Message;
  return outcome;
}

std::vector<TWriter> Writers() {
  std::vector<TWriter> writers = {
      {"SaveFlyReport as Excel 2003 XML", ".xml",
       [](const fs::path&, TTABULON& r, const fs::path& t) { return SaveReport(r, t, TFlightFormat::Xml); }},
      {"SaveFlyReport as OpenDocument", ".ods",
       [](const fs::path&, TTABULON& r, const fs::path& t) { return SaveReport(r, t, TFlightFormat::Ods); }},
      {"ExportFlightPathKml", ".kml", [](const fs::path&, TTABULON& r, const fs::path& t) { return ExportKml(r, t); }},
      {"ventorel-export .xml", ".xml", [](const fs::path& l, TTABULON&, const fs::path& t) { return RunExportTool(l, t); }},
      {"ventorel-export .ods", ".ods", [](const fs::path& l, TTABULON&, const fs::path& t) { return RunExportTool(l, t); }},
      {"ventorel-export .kml", ".kml", [](const fs::path& l, TTABULON&, const fs::path& t) { return RunExportTool(l, t); }},
  };
#ifdef VENTOREL_HAVE_CLI
  writers.push_back({"command-line conversion", ".xml", [](const fs::path& l, TTABULON&, const fs::path& t) {
                       TOutcome outcome;
                       const int code = RunCommandLineConversion(l.string(), t.string());
                       outcome.Failed = code != 0;
                       outcome.WrongKindOfError = outcome.Failed && code != 1;
                       outcome.Message = "exit code " + std::to_string(code);
                       return outcome;
                     },
                     false});
#endif
  return writers;
}

// A log and its report, shared by the cases of one test.
class FailureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteBytes(FLogFolder / "flight.r", SampleLog(120));
    BuildReportFromBytes(ReadBytes(Log()), FReport, Log().string());
  }
  fs::path Log() const { return FLogFolder / "flight.r"; }

  // Runs every writer against Target (in Folder) and expects a reported failure that leaves
  // Folder as it was.
  void ExpectEveryWriterFailsCleanly(const std::string& Situation, const fs::path& Folder,
                                     const std::function<fs::path(const TWriter&)>& TargetOf) {
    for (const TWriter& writer : Writers()) {
      const fs::path target = TargetOf(writer);
      const TFolderSnapshot before = Snapshot(Folder);
      const TOutcome outcome = writer.Write(Log(), FReport, target);
      EXPECT_TRUE(outcome.Failed) << Situation << ": " << writer.Name << " reported success";
      EXPECT_FALSE(outcome.WrongKindOfError) << Situation << ": " << writer.Name << ": " << outcome.Message;
      if (writer.TellsWhy) {
        EXPECT_NE(outcome.Message.find(target.string()), std::string::npos)
            << Situation << ": " << writer.Name << " does not name the file: " << outcome.Message;
      }
      EXPECT_TRUE(Snapshot(Folder) == before) << Situation << ": " << writer.Name << " changed the folder";
    }
  }

  TTempDir FLogFolder{"ventorel-robust-log"};
  TTABULON FReport{nullptr};
};

TEST_F(FailureTest, TargetThatIsAFolderOrInAMissingFolder) {
  TTempDir dir;
  WriteBytes(dir / "good.xml", "previous report");
  ExpectEveryWriterFailsCleanly("target is an existing folder", dir.Path(), [&](const TWriter& w) {
    const fs::path target = dir / ("report" + w.Extension);
    fs::create_directories(target);
    WriteBytes(target / "inside.txt", "kept");
    return target;
  });
  ExpectEveryWriterFailsCleanly("target folder missing", dir.Path(),
                                [&](const TWriter& w) { return dir / "missing" / ("report" + w.Extension); });
}

TEST_F(FailureTest, ReadOnlyTargetFolder) {
  TTempDir dir;
  for (const char* extension : {".xml", ".ods", ".kml"}) WriteBytes(dir / (std::string("report") + extension), "previous report");
  fs::permissions(dir.Path(), fs::perms::owner_read | fs::perms::owner_exec);
  if (CanCreateFileIn(dir.Path()))
    GTEST_SKIP() << "a folder without write permission is writable here (running as root): the "
                    "permission case cannot be enforced; ReadOnlyFileSystem covers read-only folders for root";
  ExpectEveryWriterFailsCleanly("read-only folder", dir.Path(),
                                [&](const TWriter& w) { return dir / ("report" + w.Extension); });
}

TEST_F(FailureTest, ReadOnlyFileSystem) {
  TTempDir dir;
  TSmallFileSystem fileSystem(dir / "mnt", 256 * 1024);
  if (!fileSystem.Mounted()) GTEST_SKIP() << fileSystem.Why() << ": the read-only file system case is not run";
  for (const char* extension : {".xml", ".ods", ".kml"}) WriteBytes(dir / "mnt" / (std::string("report") + extension), "previous report");
  ASSERT_TRUE(fileSystem.MakeReadOnly()) << fileSystem.Why();
  ASSERT_FALSE(CanCreateFileIn(dir / "mnt"));
  ExpectEveryWriterFailsCleanly("read-only file system", dir / "mnt",
                                [&](const TWriter& w) { return dir / "mnt" / ("report" + w.Extension); });
}

TEST_F(FailureTest, FullDisk) {
  TTempDir dir;
  // Room for the previous files; then the rest is filled so that the new version cannot fit.
  TSmallFileSystem fileSystem(dir / "mnt", 256 * 1024);
  if (!fileSystem.Mounted()) GTEST_SKIP() << fileSystem.Why() << ": the full disk case is not run";
  for (const char* extension : {".xml", ".ods", ".kml"}) WriteBytes(dir / "mnt" / (std::string("report") + extension), "previous report");
  ASSERT_TRUE(fileSystem.Fill("filler"));
  ExpectEveryWriterFailsCleanly("full disk", dir / "mnt",
                                [&](const TWriter& w) { return dir / "mnt" / ("report" + w.Extension); });
}

// A target that exists but is not a regular file (a FIFO here; a device such as /dev/null in the
// field, where "ventorel flight.r /dev/null" run as root would put a regular file in place of the
// device) must not be replaced by the atomic rename: the save either writes through it or fails.
// A reader is kept open on the FIFO so that a writer that writes through does not block.
TEST_F(FailureTest, TargetThatIsNotARegularFileIsNotReplaced) {
  TTempDir dir;
  TTABULON small(nullptr);
  BuildReportFromBytes(SampleLog(4), small, "small.r");
  int number = 0;
  for (const TWriter& writer : Writers()) {
    if (writer.Name.rfind("ventorel-export", 0) == 0) continue;  // the same saves, run as a program
    const fs::path folder = dir / std::to_string(number++);
    fs::create_directory(folder);
    const fs::path target = folder / ("pipe" + writer.Extension);
    ASSERT_EQ(::mkfifo(target.c_str(), 0644), 0);
    const int reader = ::open(target.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    writer.Write(Log(), small, target);
    ::close(reader);
    EXPECT_TRUE(fs::is_fifo(target)) << writer.Name << " replaced the FIFO with a regular file";
    EXPECT_EQ(Snapshot(folder).size(), 1u) << writer.Name << " left a temporary file";
  }
}

// Streams that write straight to a file: /dev/full fails every write with "No space left on
// device". (The atomic writers are not pointed at it: they would put a new file in place of the
// device node.)
TEST(FullDevice, WritersOnAPlainFileStreamRaise) {
  struct stat info {};
  if (::stat("/dev/full", &info) != 0 || !S_ISCHR(info.st_mode)) GTEST_SKIP() << "/dev/full is not available";
  TTABULON report(nullptr);
  BuildReportFromBytes(SampleLog(40), report, "flight.r");

  const struct {
    const char* Name;
    std::function<void()> Write;
  } cases[] = {
      {"WriteExcelXml",
       [&] {
         TFileStream file("/dev/full", TFileMode::fmCreate);
         WriteExcelXml(report, file, {0}, {}, TKTextConverter(), "UTF-8", "");
       }},
      {"WriteOdsContent",
       [&] {
         TFileStream file("/dev/full", TFileMode::fmCreate);
         TKESaveIntArray indexes;
         TKESaveStrArray names;
         int32_t count = 0;
         PrepareSheetSelection(report, {0}, {}, indexes, names, count);
         WriteOdsContent(report, &file, indexes, names, TKTextConverter(), "UTF-8", "");
       }},
      {"TKsspXMLWriter::OpenFile",
       [] {
         TKsspXMLWriter writer;
         ASSERT_TRUE(writer.OpenFile("/dev/full"));
         writer.StartElement("a", true, true, true);
         writer.WriteElement("b", "text");
         writer.Close();
       }},
      {"TMemoryStream::SaveToFile",
       [] {
         TMemoryStream memory;
         memory.WriteString("bytes");
         memory.SaveToFile("/dev/full");
       }},
  };
  for (const auto& c : cases) {
    try {
      c.Write();
      ADD_FAILURE() << c.Name << ": no error on a full device";
    } catch (const EWriteError& e) {
      EXPECT_NE(std::string(e.what()).find("/dev/full"), std::string::npos) << c.Name << ": " << e.what();
    } catch (const std::exception& e) {
      ADD_FAILURE() << c.Name << ": not an EWriteError: " << e.what();
    }
  }
}

// Log files that cannot be read: the reader raises a stream error, the conversions end with exit
// code 1, and an existing output stays as it was.
class UnreadableLogTest : public ::testing::Test {
 protected:
  struct TLogCase {
    std::string Situation;
    fs::path Log;
  };

  std::vector<TLogCase> Cases() {
    std::vector<TLogCase> cases;
    fs::create_directories(FDir / "folder.r");
    cases.push_back({"log is a folder", FDir / "folder.r"});
    cases.push_back({"log is gone", FDir / "gone.r"});
    fs::create_symlink(FDir / "moved-away.r", FDir / "link.r");
    cases.push_back({"log is a link to a file that is gone", FDir / "link.r"});
    // Opens, then every read fails with an I/O error: a failing disk, enforceable as root too.
    if (CanOpenForReading("/proc/self/mem")) cases.push_back({"every read fails", "/proc/self/mem"});
    WriteBytes(FDir / "locked.r", SampleLog(20));
    fs::permissions(FDir / "locked.r", fs::perms::none);
    if (CanOpenForReading(FDir / "locked.r"))
      FNotRun.push_back("log without read permission (readable here: running as root)");
    else
      cases.push_back({"log without read permission", FDir / "locked.r"});
    return cases;
  }

  void TearDown() override {
    for (const std::string& what : FNotRun) std::printf("[  NOTE    ] not enforceable, not run: %s\n", what.c_str());
  }

  TTempDir FDir;
  std::vector<std::string> FNotRun;
};

TEST_F(UnreadableLogTest, ReaderRaisesAStreamError) {
  for (const TLogCase& c : Cases()) {
    TFlyOSDArray records;
    int32_t count = 0;
    TFlyLogHeader header{};
    int32_t version = 0;
    TVectorLog log;
    EXPECT_THROW(ReadFlyLog(c.Log.string(), records, count, header, version, &log), EStreamError) << c.Situation;
    EXPECT_TRUE(records.empty()) << c.Situation;
  }
}

TEST_F(UnreadableLogTest, ConversionsFailAndKeepTheOldOutput) {
  const std::vector<TLogCase> cases = Cases();
  TTempDir out;
  const std::string previous = "previous report";
  for (const char* extension : {".xml", ".ods", ".kml"}) WriteBytes(out / (std::string("report") + extension), previous);
  const TFolderSnapshot before = Snapshot(out.Path());
  for (const TLogCase& c : cases) {
    for (const char* extension : {".xml", ".ods", ".kml"}) {
      std::string output;
      const int code = RunProgram(VENTOREL_EXPORT_PROGRAM, {c.Log.string(), (out / (std::string("report") + extension)).string()}, &output);
      EXPECT_EQ(code, 1) << c.Situation << ", ventorel-export to " << extension << ": " << output;
      const std::string said = fs::is_directory(c.Log) ? ": not a flight log: it is a folder\n" : ": cannot read: ";
      EXPECT_EQ(output.find(c.Log.string() + said), 0u) << c.Situation << ": " << output;
      EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << c.Situation << ": one line\n" << output;
    }
    // All three at once: the log is read once, nothing is written.
    EXPECT_EQ(RunProgram(VENTOREL_EXPORT_PROGRAM, {c.Log.string(), (out / "report.xml").string(), (out / "report.ods").string(),
                                                   (out / "report.kml").string()}),
              1)
        << c.Situation;
#ifdef VENTOREL_HAVE_CLI
    EXPECT_EQ(RunCommandLineConversion(c.Log.string(), (out / "report.xml").string()), 1) << c.Situation;
#endif
    EXPECT_TRUE(Snapshot(out.Path()) == before) << c.Situation << ": the output folder changed";
  }
}

// One failing output among several does not stop the others, and the exit code says so.
TEST_F(FailureTest, ExportToolWritesTheOutputsItCanAndFails) {
  TTempDir dir;
  fs::create_directories(dir / "taken.ods");
  std::string output;
  const int code = RunProgram(VENTOREL_EXPORT_PROGRAM,
                              {Log().string(), (dir / "a.xml").string(), (dir / "taken.ods").string(), (dir / "a.kml").string()},
                              &output);
  EXPECT_EQ(code, 1) << output;
  EXPECT_NE(output.find("ventorel-export: cannot write " + (dir / "taken.ods").string()), std::string::npos) << output;
  EXPECT_TRUE(WellFormedXml(ReadBytes(dir / "a.xml")));
  EXPECT_TRUE(WellFormedXml(ReadBytes(dir / "a.kml")));
  EXPECT_TRUE(fs::is_directory(dir / "taken.ods"));
  EXPECT_EQ(Snapshot(dir.Path()).size(), 3u) << "no temporary file is left";
}

}  // namespace
}  // namespace robust
