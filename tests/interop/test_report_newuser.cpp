// The conversions tried the way a new user tries them: a log in a read-only folder, a name typed
// relative to the current folder, an output in a folder that does not exist, a log cut short and
// an empty log. What is written is read back with gnumeric and GDAL.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "tests/interop/report_fixture.h"

namespace interop {
namespace {

// A program counts as installed when FindOnPath returns a non-empty path; the tests use this to
// decide whether their read-back steps can run.
bool Have(const char* Program) { return !FindOnPath(Program).empty(); }

// Reads Sheet with gnumeric (stored values) and compares it with the report of Content.
void ExpectGnumericReads(const fs::path& Sheet, const TLogContent& Content, const std::string& FileName,
                         const fs::path& WorkDir) {
  SCOPED_TRACE("gnumeric reading " + Sheet.filename().string());
  // The CSV is named after the sheet's whole file name, so out.xml and out.ods become out.xml.csv
  // and out.ods.csv and cannot overwrite each other as two files sharing the stem "out" would.
  const fs::path csv = WorkDir / (Sheet.filename().string() + ".csv");
  const TRunResult run = GnumericToCsv(Sheet, csv, false);
  // Checks that the CSV exists rather than looking at the exit code; a failed ASSERT here returns
  // only from this helper, so the calling test goes on to its next sheet.
  ASSERT_TRUE(fs::exists(csv)) << "ssconvert exit " << run.ExitCode << ":\n" << run.Err;
  EXPECT_TRUE(SheetMatches(ExpectedReport(Content, FileName), ParseCsv(ReadBytes(csv))));
}

// Reads the KML only through GDAL's LIBKML driver and expects GDAL to exit with 0 and show the
// flight of Content.
void ExpectGdalReads(const fs::path& Kml, const TLogContent& Content) {
  SCOPED_TRACE("GDAL reading " + Kml.filename().string());
  const TKmlReading reading = ReadKmlWithGdal(Kml, "LIBKML");
  EXPECT_EQ(reading.Run.ExitCode, 0) << reading.Run.Err;
  EXPECT_TRUE(KmlShowsFlight(reading, Content));
}

// GTEST_SKIP returns from the test body, so every check placed before this macro has already run,
// and its failures still count when the reader is missing.
#define SKIP_READ_BACK_WITHOUT(program) \
  if (!Have(program)) GTEST_SKIP() << "'" << (program) << "' is not installed; the files were not read back"

TEST(NewUser, LogInAReadOnlyFolderConvertsAndStaysUntouched) {
  TTempDir dir;
  const fs::path folder = dir.Path() / "Flüge (nur lesen)";
  fs::create_directory(folder);
  const TFlightGenOptions options = MatrixOptions(2, 40);
  const std::vector<TFlyOSDRecord> records = GenerateFlightRecords(options);
  const fs::path log = folder / "Flug über den Säntis.r";
  const std::string bytes = EncodeFlightLog(options, records);
  WriteBytes(log, bytes);
  // The log is made read-only after its bytes are written. The folder keeps read and execute but
  // loses write, so the log can still be reached while nothing can be created beside it.
  fs::permissions(log, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                              fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);

  // All outputs go to dir rather than folder, because the read-only folder would refuse them.
  const fs::path cliXml = dir.Path() / "cli.xml";
  const TRunResult cli = RunVentorel(log.string(), cliXml.string());
  EXPECT_EQ(cli.ExitCode, 0) << cli.Err;
  const std::vector<std::string> outputs = {(dir.Path() / "out.xml").string(), (dir.Path() / "out.ods").string(),
                                            (dir.Path() / "out.kml").string()};
  const TRunResult batch = RunVentorelExport(log.string(), outputs);
  EXPECT_EQ(batch.ExitCode, 0) << batch.Err;

  // The folder must still hold only the log, so neither program left an output or temporary file
  // next to it.
  EXPECT_EQ(ListFolder(folder), std::vector<std::string>{log.filename().string()});
  EXPECT_EQ(ReadBytes(log), bytes);

  SKIP_READ_BACK_WITHOUT("ssconvert");
  const TLogContent content = ContentOf(options, records);
  // Both programs name the log as it was passed on the command line, so each sheet's header must
  // show log.string().
  for (const fs::path& sheet : {cliXml, fs::path(outputs[0]), fs::path(outputs[1])})
    ExpectGnumericReads(sheet, content, log.string(), dir.Path());
  SKIP_READ_BACK_WITHOUT("ogr2ogr");
  ExpectGdalReads(outputs[2], content);
}

// A name with spaces and non-ASCII letters typed relative to the current folder is shown in the
// report exactly as typed.
TEST(NewUser, RelativeNameWithSpacesAndUmlautsIsShownAsTyped) {
  TTempDir dir;
  const TFlightGenOptions options = MatrixOptions(1, 6);
  const std::vector<TFlyOSDRecord> records = GenerateFlightRecords(options);
  const std::string name = "Flug über den Säntis.r";
  WriteBytes(dir.Path() / name, EncodeFlightLog(options, records));

  // The third argument sets the working folder, so the relative log name and the relative output
  // names resolve inside dir.
  const TRunResult cli = RunVentorel(name, "Flug über den Säntis.xml", dir.Path());
  EXPECT_EQ(cli.ExitCode, 0) << cli.Err;
  const TRunResult batch = RunVentorelExport(name, {"Flug über den Säntis.ods", "Flug über den Säntis.kml"}, dir.Path());
  EXPECT_EQ(batch.ExitCode, 0) << batch.Err;

  SKIP_READ_BACK_WITHOUT("ssconvert");
  const TLogContent content = ContentOf(options, records);
  // FileName is the relative name, so the header has to show what was typed and not a path made
  // absolute.
  ExpectGnumericReads(dir.Path() / "Flug über den Säntis.xml", content, name, dir.Path());
  ExpectGnumericReads(dir.Path() / "Flug über den Säntis.ods", content, name, dir.Path());
  SKIP_READ_BACK_WITHOUT("ogr2ogr");
  ExpectGdalReads(dir.Path() / "Flug über den Säntis.kml", content);
}

// What only labels the trace, and Extension picks the format that is written into the missing
// folder.
struct TMissingFolderCase {
  const char* What;
  bool Ventorel;  // `ventorel LOG OUT` rather than `ventorel-export`
  const char* Extension;
};

TEST(NewUser, OutputInAMissingFolderEndsWithOneAndWritesNothing) {
  const TMissingFolderCase cases[] = {
      {"ventorel", true, ".xml"},
      {"ventorel-export", false, ".xml"},
      {"ventorel-export", false, ".ods"},
      {"ventorel-export", false, ".kml"},
  };
  TTempDir dir;
  const fs::path log = dir.Path() / "flight.r";
  WriteBytes(log, GenerateFlightLog(MatrixOptions(2, 8)));
  const fs::path missing = dir.Path() / "no such folder";
  // After each case the missing folder must still not exist and dir must hold only the log. A case
  // that created the folder would therefore also fail the cases after it.
  for (const TMissingFolderCase& c : cases) {
    SCOPED_TRACE(std::string(c.What) + " to " + c.Extension);
    const std::string output = (missing / (std::string("report") + c.Extension)).string();
    const TRunResult run = c.Ventorel ? RunVentorel(log.string(), output) : RunVentorelExport(log.string(), {output});
    EXPECT_EQ(run.ExitCode, 1);
    if (c.Ventorel) {
      // `ventorel` stays silent even when it fails, so its only sign of failure is exit code 1.
      EXPECT_EQ(run.Out + run.Err, "") << "the silent conversion printed something";
    } else {
      EXPECT_NE(run.Err.find(output), std::string::npos) << "the message does not name the file: " << run.Err;
    }
    EXPECT_FALSE(fs::exists(missing));
    EXPECT_EQ(ListFolder(dir.Path()), std::vector<std::string>{"flight.r"});
  }
}

// One output that cannot be written does not stop the others; the exit code still says it failed.
TEST(NewUser, OneFailedOutputAmongSeveralKeepsTheOthersAndEndsWithOne) {
  TTempDir dir;
  const TFlightGenOptions options = MatrixOptions(2, 8);
  const std::vector<TFlyOSDRecord> records = GenerateFlightRecords(options);
  const fs::path log = dir.Path() / "flight.r";
  WriteBytes(log, EncodeFlightLog(options, records));
  const fs::path good = dir.Path() / "good.xml";
  const fs::path bad = dir.Path() / "no such folder" / "bad.ods";
  // The bad output comes first, so the test shows that its failure does not stop the good one
  // listed after it.
  const TRunResult run = RunVentorelExport(log.string(), {bad.string(), good.string()});
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_NE(run.Err.find(bad.string()), std::string::npos) << run.Err;
  EXPECT_EQ(ListFolder(dir.Path()), (std::vector<std::string>{"flight.r", "good.xml"}));

  SKIP_READ_BACK_WITHOUT("ssconvert");
  ExpectGnumericReads(good, ContentOf(options, records), log.string(), dir.Path());
}

struct TCutCase {
  const char* What;
  int Version;
  size_t CutAt;  // bytes kept
  size_t RecordsKept;
};

// CutAt counts 512-byte blocks, 2-byte block headers and 30-byte records (2 + 17 * 30 = 512). For
// example, 512 + 2 + 5 * 30 + 13 keeps the header block, five whole records and 13 bytes of the
// sixth, so 5 survive. In version 1 the first 512 bytes are already a block of 17 records, so 512
// + 2 + 3 * 30 + 7 keeps 17 + 3 = 20.
TEST(NewUser, TruncatedLogConvertsTheRecordsBeforeTheCut) {
  // Version 2: header block, then blocks of 17 records. Version 1 (every third block short, 9
  // records): blocks of 17, 17, 9, ...
  const TCutCase cases[] = {
      {"version 2, inside the sixth record", 2, 512 + 2 + 5 * 30 + 13, 5},
      {"version 2, after one byte of the third record block's header", 2, 3 * 512 + 1, 34},
      {"version 2, inside the first record", 2, 512 + 2 + 29, 0},
      {"version 1, inside the 21st record", 1, 512 + 2 + 3 * 30 + 7, 20},
  };
  TTempDir dir;
  for (const TCutCase& c : cases) {
    SCOPED_TRACE(c.What);
    TFlightGenOptions options = MatrixOptions(c.Version, 60);
    const std::vector<TFlyOSDRecord> records = GenerateFlightRecords(options);
    const std::string bytes = EncodeFlightLog(options, records);
    // This ASSERT ends the whole test, not only this case, if a cut would not actually shorten the
    // log.
    ASSERT_LT(c.CutAt, bytes.size());
    // Each case gets its own folder, named after CutAt (677, 1537, 543 and 611 for the four
    // cases), so the outputs of different cases never mix.
    std::string folderName = "cut at ";
    folderName += std::to_string(c.CutAt);
    const fs::path folder = dir.Path() / folderName;
    fs::create_directory(folder);
    const fs::path log = folder / "cut.r";
    WriteBytes(log, bytes.substr(0, c.CutAt));

    const TRunResult cli = RunVentorel(log.string(), (folder / "cli.xml").string());
    // `ventorel` must succeed even when no whole record is left before the cut.
    EXPECT_EQ(cli.ExitCode, 0) << cli.Err;
    const std::vector<std::string> outputs = {(folder / "out.xml").string(), (folder / "out.ods").string(),
                                              (folder / "out.kml").string()};
    const TRunResult batch = RunVentorelExport(log.string(), outputs);
    // cli.xml is always read back, while the batch outputs are read back only when ventorel-export
    // wrote them.
    std::vector<fs::path> sheets = {folder / "cli.xml"};
    if (c.RecordsKept == 0) {
      // No record before the cut: no flight, so ventorel-export fails and writes nothing.
      EXPECT_EQ(batch.ExitCode, 1);
      EXPECT_EQ(batch.Err, log.string() + ": no flight records: the log holds its header and no record\n");
      for (const std::string& output : outputs) EXPECT_FALSE(fs::exists(output)) << output;
    } else {
      EXPECT_EQ(batch.ExitCode, 0) << batch.Err;
      EXPECT_EQ(batch.Err, log.string() + ": warning: the log is cut short; using the " + std::to_string(c.RecordsKept) +
                               " records before the cut\n");
      sheets.insert(sheets.end(), {outputs[0], outputs[1]});
    }

    // Uses continue rather than a skip, so every later case still runs its conversion checks; the
    // skip after the loop only marks the test as skipped.
    if (!Have("ssconvert")) continue;
    // The expected report is built from the first RecordsKept generated records, which are the
    // ones fully before the cut.
    const TLogContent content =
        ContentOf(options, std::vector<TFlyOSDRecord>(records.begin(), records.begin() + c.RecordsKept));
    for (const fs::path& sheet : sheets) ExpectGnumericReads(sheet, content, log.string(), folder);
    if (c.RecordsKept > 0 && Have("ogr2ogr")) ExpectGdalReads(outputs[2], content);
  }
  SKIP_READ_BACK_WITHOUT("ssconvert");
}

// `ventorel LOG OUT` writes the report of an empty log (header block and titles); ventorel-export
// calls it a log without a flight, says so in one line and writes nothing.
TEST(NewUser, EmptyLogGivesTheHeaderBlockAndTitlesOnlyFromVentorelAndNothingFromVentorelExport) {
  TTempDir dir;
  const fs::path log = dir.Path() / "leer.r";
  WriteBytes(log, "");
  const fs::path cliXml = dir.Path() / "cli.xml";
  const TRunResult cli = RunVentorel(log.string(), cliXml.string());
  EXPECT_EQ(cli.ExitCode, 0) << cli.Err;
  // The outputs are given relative to dir, so a stray output would show up in the listing below.
  const TRunResult batch = RunVentorelExport(log.string(), {"out.xml", "out.ods", "out.kml"}, dir.Path());
  EXPECT_EQ(batch.ExitCode, 1);
  EXPECT_EQ(batch.Err, log.string() + ": no flight records: the file is empty\n");
  // Only the report from `ventorel` and the empty log itself may exist; ventorel-export must not
  // have written any of its three outputs.
  EXPECT_EQ(ListFolder(dir.Path()), (std::vector<std::string>{"cli.xml", "leer.r"}));

  SKIP_READ_BACK_WITHOUT("ssconvert");
  const TLogContent empty;  // version 0, no header, no records: "Time:" 00:00:00
  ExpectGnumericReads(cliXml, empty, log.string(), dir.Path());
}

}  // namespace
}  // namespace interop
