// The .ods package: the archive's entries, the four small documents byte for byte, what a failing
// save leaves behind, the deflating stream, and validation against the OpenDocument schema.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <zip.h>
#include <zlib.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "tabulon/ods/odscontent.h"
#include "tabulon/ods/odspackage.h"
#include "tabulon/ods/odszip.h"
#include "tabulon/tabulon.h"
#include "tests/common/environment.h"
#include "tests/common/schemas.h"
#include "tests/common/xmldoc.h"
#include "tests/tabulon/ods_testutil.h"

using namespace odstest;

namespace {

// The XML declaration that begins every expected document in these tests. Crlf joins the lines
// with CRLF, and its trailing "" element ends the last line too.
const char* const kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

// The namespace declarations as the documents carry them, by their number in content.xml.
const char* const kNamespaces[] = {
    "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\"",
    "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\"",
    "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\"",
    "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\"",
    "xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\"",
    "xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\"",
    "xmlns:xlink=\"http://www.w3.org/1999/xlink\"",
    "xmlns:dc=\"http://purl.org/dc/elements/1.1/\"",
    "xmlns:meta=\"urn:oasis:names:tc:opendocument:xmlns:meta:1.0\"",
    "xmlns:number=\"urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0\"",
    "xmlns:presentation=\"urn:oasis:names:tc:opendocument:xmlns:presentation:1.0\"",
    "xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\"",
    "xmlns:chart=\"urn:oasis:names:tc:opendocument:xmlns:chart:1.0\"",
    "xmlns:dr3d=\"urn:oasis:names:tc:opendocument:xmlns:dr3d:1.0\"",
    "xmlns:math=\"http://www.w3.org/1998/Math/MathML\"",
    "xmlns:form=\"urn:oasis:names:tc:opendocument:xmlns:form:1.0\"",
    "xmlns:script=\"urn:oasis:names:tc:opendocument:xmlns:script:1.0\"",
    "xmlns:ooo=\"http://openoffice.org/2004/office\"",
    "xmlns:ooow=\"http://openoffice.org/2004/writer\"",
    "xmlns:oooc=\"http://openoffice.org/2004/calc\"",
    "xmlns:dom=\"http://www.w3.org/2001/xml-events\"",
    "xmlns:xforms=\"http://www.w3.org/2002/xforms\"",
    "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\"",
    "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"",
    "xmlns:rpt=\"http://openoffice.org/2005/report\"",
    "xmlns:of=\"urn:oasis:names:tc:opendocument:xmlns:of:1.2\"",
    "xmlns:xhtml=\"http://www.w3.org/1999/xhtml\"",
    "xmlns:grddl=\"http://www.w3.org/2003/g/data-view#\"",
    "xmlns:tableooo=\"http://openoffice.org/2009/table\"",
    "xmlns:field=\"urn:openoffice:names:experimental:ooo-ms-interop:xmlns:field:1.0\"",
    "xmlns:formx=\"urn:openoffice:names:experimental:ooxml-odf-interop:xmlns:form:1.0\"",
    "xmlns:css3t=\"http://www.w3.org/TR/css3-text/\"",
    "office:version=\"1.2\"",
};

// Builds an opening tag from 1-based positions in kNamespaces. For example, RootTag("x", {1, 33})
// gives "<x xmlns:office=\"...\" office:version=\"1.2\">". Each entry is joined with one leading
// space, in the order given, so the expected text matches the writer byte for byte.
std::string RootTag(const std::string& Element, std::initializer_list<int> Numbers) {
  std::string tag = "<" + Element;
  // The n - 1 converts the 1-based numbers used at the call sites into array indexes.
  for (const int n : Numbers) tag += std::string(" ") + kNamespaces[n - 1];
  return tag + ">";
}

using TDocumentWriter = std::function<int(TTABULON&, TStream*, const TKTextConverter&, const std::string&,
                                          const std::string&)>;

// The four small documents, through their own entries.
struct TDocument {
  // The entry path of the document inside the archive. The archive tests also use it to find the
  // matching ZIP entry.
  const char* Name;
  // Wraps the document's writer so that each of the four has the same call shape, whatever its
  // real parameters.
  TDocumentWriter Write;
};

// The order here is styles, settings, meta, manifest. It is not the archive order, so tests that
// compare the two look entries up by name.
const TDocument kDocuments[] = {
    {"styles.xml",
     [](TTABULON& W, TStream* S, const TKTextConverter& C, const std::string& P, const std::string& B) {
       // Styles and settings are given sheet number 0 and the name "S". Meta takes no selection,
       // and the manifest ignores the workbook entirely.
       return WriteOdsStyles(W, S, {0}, {"S"}, C, P, B);
     }},
    {"settings.xml",
     [](TTABULON& W, TStream* S, const TKTextConverter& C, const std::string& P, const std::string& B) {
       return WriteOdsSettings(W, S, {0}, {"S"}, C, P, B);
     }},
    {"meta.xml",
     [](TTABULON& W, TStream* S, const TKTextConverter& C, const std::string& P, const std::string& B) {
       return WriteOdsMeta(W, S, C, P, B);
     }},
    {"META-INF/manifest.xml",
     [](TTABULON&, TStream* S, const TKTextConverter& C, const std::string& P, const std::string& B) {
       return WriteOdsManifest(S, C, P, B);
     }},
};

// Renders one document into memory with no converter, the UTF-8 code page and nothing before the
// declaration. A nonzero writer result is reported under the document's name, but its text is
// still returned.
std::string Document(const TDocument& Doc, TTABULON& Workbook) {
  TMemoryStream stream;
  EXPECT_EQ(Doc.Write(Workbook, &stream, {}, "UTF-8", ""), 0) << Doc.Name;
  return stream.DataString();
}

// Looks up by exact path. A misspelled name throws instead of silently comparing against an empty
// document.
const TDocument& DocumentNamed(std::string_view Name) {
  for (const TDocument& doc : kDocuments)
    if (Name == doc.Name) return doc;
  throw std::runtime_error("no document " + std::string(Name));
}

// ---------------------------------------------------------------------------- the documents

TEST(OdsPackageDocuments, MetaCarriesTheCreationTimeTwice) {
  // The expected text puts the same timestamp in both meta:creation-date and dc:date, with
  // editing-cycles fixed at 1.
  auto workbook = NewWorkbook();
  EXPECT_EQ(Document(DocumentNamed("meta.xml"), *workbook),
            Crlf({kDeclaration, RootTag("office:document-meta", {1, 7, 8, 9, 18, 28, 33}), " <office:meta>",
                  "  <meta:creation-date>2012-03-04T05:06:07</meta:creation-date>",
                  "  <dc:date>2012-03-04T05:06:07</dc:date>", "  <meta:editing-cycles>1</meta:editing-cycles>",
                  "  <meta:generator>" + OdsGeneratorText() + "</meta:generator>", " </office:meta>",
                  "</office:document-meta>", ""}));
  // "TABULONlib/0.0.3$" and a tag of capital letters naming the platform.
  const std::string generator = OdsGeneratorText();
  const std::string prefix = "TABULONlib/0.0.3$";
  // Requires at least one character after the prefix, so an empty platform tag fails here.
  ASSERT_GT(generator.size(), prefix.size()) << generator;
  EXPECT_EQ(generator.substr(0, prefix.size()), prefix);
  // find_first_not_of returns npos only if every character from the end of the prefix onward is an
  // upper-case ASCII letter.
  EXPECT_EQ(generator.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ", prefix.size()), std::string::npos) << generator;
}

TEST(OdsPackageDocuments, SettingsHoldAnEmptySettingsElementOnTwoLines) {
  auto workbook = NewWorkbook();
  // This tag cannot come from RootTag because the config namespace sits between xlink and ooo. The
  // zero-based indexes 0, 6, 17, 32 are numbers 1, 7, 18, 33 in RootTag terms.
  EXPECT_EQ(Document(DocumentNamed("settings.xml"), *workbook),
            Crlf({kDeclaration,
                  "<office:document-settings " + std::string(kNamespaces[0]) + " " + kNamespaces[6] +
                      " xmlns:config=\"urn:oasis:names:tc:opendocument:xmlns:config:1.0\" " + kNamespaces[17] +
                      " " + kNamespaces[32] + ">",
                  " <office:settings>", " </office:settings>", "</office:document-settings>", ""}));
}

TEST(OdsPackageDocuments, ManifestListsTheRootAndSevenEntries) {
  auto workbook = NewWorkbook();
  // Besides the root entry there are seven file entries. Some, such as the thumbnail and
  // Configurations2, name files the archive does not hold: the archive test finds only five
  // entries.
  EXPECT_EQ(
      Document(DocumentNamed("META-INF/manifest.xml"), *workbook),
      Crlf({kDeclaration,
            "<manifest:manifest xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\" "
            "manifest:version=\"1.2\">",
            " <manifest:file-entry manifest:media-type=\"application/vnd.oasis.opendocument.spreadsheet\" "
            "manifest:version=\"1.2\" manifest:full-path=\"/\"/>",
            " <manifest:file-entry manifest:media-type=\"text/xml\" manifest:full-path=\"meta.xml\"/>",
            " <manifest:file-entry manifest:media-type=\"text/xml\" manifest:full-path=\"settings.xml\"/>",
            " <manifest:file-entry manifest:media-type=\"text/xml\" manifest:full-path=\"content.xml\"/>",
            " <manifest:file-entry manifest:media-type=\"image/png\" manifest:full-path=\"Thumbnails/thumbnail.png\"/>",
            " <manifest:file-entry manifest:media-type=\"\" "
            "manifest:full-path=\"Configurations2/accelerator/current.xml\"/>",
            " <manifest:file-entry manifest:media-type=\"application/vnd.sun.xml.ui.configuration\" "
            "manifest:full-path=\"Configurations2/\"/>",
            " <manifest:file-entry manifest:media-type=\"text/xml\" manifest:full-path=\"styles.xml\"/>",
            "</manifest:manifest>", ""}));
}

TEST(OdsPackageDocuments, StylesHoldTheFontsAndTheDefaultCellStyleOnly) {
  auto workbook = NewWorkbook();
  // Three properties of the default style are changed so that each reaches a different properties
  // element. The background reaches table-cell-properties as #C0C0C0, the alignment reaches
  // paragraph-properties, and the bold flag reaches text-properties for all three scripts.
  TKStyle& def = *workbook->Styles()->DefaultStyle();
  def.SetBGColor(clSilver);
  def.Font()->SetStyleFlag(fsBold, true);
  def.Alignment()->SetHorizontal(KHCenter);
  // Only the default cell style is expected under office:styles. The three font faces, Arial,
  // Mangal and Tahoma, are listed even though the style uses only Arial.
  EXPECT_EQ(
      Document(DocumentNamed("styles.xml"), *workbook),
      Crlf({kDeclaration,
            RootTag("office:document-styles",
                    {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 25, 26, 27, 28, 29, 32,
                     33}),
            " <office:font-face-decls>",
            "  <style:font-face style:name=\"Arial\" svg:font-family=\"Arial\" style:font-family-generic=\"swiss\" "
            "style:font-pitch=\"variable\"/>",
            "  <style:font-face style:name=\"Mangal\" svg:font-family=\"Mangal\" style:font-family-generic=\"system\" "
            "style:font-pitch=\"variable\"/>",
            "  <style:font-face style:name=\"Tahoma\" svg:font-family=\"Tahoma\" style:font-family-generic=\"system\" "
            "style:font-pitch=\"variable\"/>",
            " </office:font-face-decls>", " <office:styles>",
            "  <style:style style:name=\"Default\" style:family=\"table-cell\">",
            "   <style:table-cell-properties fo:border=\"0pt  #000000\" style:diagonal-bl-tr=\"0pt  #000000\" "
            "style:diagonal-tl-br=\"0pt  #000000\" style:vertical-align=\"automatic\" "
            "fo:background-color=\"#C0C0C0\"/>",
            "   <style:paragraph-properties fo:text-align=\"center\"/>",
            "   <style:text-properties style:font-name=\"Arial\" style:font-name-asian=\"Arial\" "
            "style:font-name-complex=\"Arial\" fo:font-size=\"10pt\" style:font-size-asian=\"10pt\" "
            "style:font-size-complex=\"10pt\" fo:font-weight=\"bold\" style:font-weight-asian=\"bold\" "
            "style:font-weight-complex=\"bold\"/>",
            "  </style:style>", " </office:styles>", "</office:document-styles>", ""}));
}

TEST(OdsPackageDocuments, EveryWriterReturns2WithoutAStream) {
  auto workbook = NewWorkbook(1, 1, 1);
  // Passing nullptr as the stream must give 2 from every writer, including the manifest writer,
  // which never touches the workbook.
  for (const TDocument& doc : kDocuments) EXPECT_EQ(doc.Write(*workbook, nullptr, {}, "UTF-8", ""), 2) << doc.Name;
}

// ------------------------------------------------------------------------------ the archive

TEST(OdsPackage, HoldsExactlyFiveDeflatedEntriesInOrder) {
  TTempDir dir;
  auto workbook = FeatureWorkbook();
  const std::string file = (dir / "book.ods").string();
  // Empty selection arguments: the content check below expects both sheets under their own names,
  // "Numbers" and "Second".
  ASSERT_EQ(SaveWorkbookAsOds(*workbook, file, {}, {}, {}, "UTF-8", ""), 0);
  const std::vector<TZipEntry> entries = ReadZip(file);
  std::vector<std::string> names;
  for (const TZipEntry& entry : entries) {
    names.push_back(entry.Name);
    // Every entry must use deflate, none stored, including the small ones.
    EXPECT_EQ(entry.Method, ZIP_CM_DEFLATE) << entry.Name;
  }
  EXPECT_EQ(names, (std::vector<std::string>{"content.xml", "meta.xml", "settings.xml", "styles.xml",
                                             "META-INF/manifest.xml"}));
  // Each entry is the document its writer produces.
  EXPECT_EQ(FindZipEntry(entries, "content.xml")->Data,
            Content(*workbook, {0, 1}, {"Numbers", "Second"}, {}, "UTF-8", ""));
  // Rendering each document again in memory must give the archived bytes exactly. This ties the
  // archive to the writers tested above.
  for (const TDocument& doc : kDocuments) EXPECT_EQ(FindZipEntry(entries, doc.Name)->Data, Document(doc, *workbook));
  // Only the target file may remain, so any working file the save creates must be gone on success.
  EXPECT_EQ(ListFolder(dir.Path()), std::vector<std::string>{"book.ods"});
}

TEST(OdsPackage, SelectionArgumentsReachTheContent) {
  TTempDir dir;
  auto workbook = FeatureWorkbook();
  const std::string file = (dir / "one.ods").string();
  // Sheet numbers 1, 7, 1 with the single name "X". The asserts expect a table named "X", a table
  // keeping the name "Second", and no table named "Numbers". Both tables carry
  // table:protected="true".
  ASSERT_EQ(SaveWorkbookAsOds(*workbook, file, {1, 7, 1}, {"X"}, {}, "UTF-8", ""), 0);
  const std::string content = FindZipEntry(ReadZip(file), "content.xml")->Data;
  EXPECT_NE(content.find("<table:table table:name=\"X\" table:protected=\"true\">"), std::string::npos);
  EXPECT_NE(content.find("<table:table table:name=\"Second\" table:protected=\"true\">"), std::string::npos);
  EXPECT_EQ(content.find("table:name=\"Numbers\""), std::string::npos);
}

TEST(OdsPackage, BomConverterAndCodePageReachAllFiveDocuments) {
  TTempDir dir;
  auto workbook = NewWorkbook(1, 1, 1);
  workbook->Sheets()->Sheet(0)->Cell(0, 0)->SetData("xyz");
  // This converter only upper-cases 'z'. That makes it visible which text passed through it and
  // which did not.
  const TKTextConverter converter = [](const std::string& Text) {
    std::string out = Text;
    for (char& ch : out)
      if (ch == 'z') ch = 'Z';
    return out;
  };
  const std::string file = (dir / "bom.ods").string();
  // The leading bytes end in a lowercase 'z'. Since the check below expects that 'z' unchanged,
  // those bytes are written around the converter and not through it.
  ASSERT_EQ(SaveWorkbookAsOds(*workbook, file, {}, {}, converter, "ISO-8859-1", "\xEF\xBB\xBFz"), 0);
  for (const TZipEntry& entry : ReadZip(file)) {
    // rfind(..., 0) == 0 tests for a prefix. Each of the five entries must start with the leading
    // bytes, then the declaration naming ISO-8859-1, then CRLF.
    EXPECT_EQ(entry.Data.rfind("\xEF\xBB\xBFz<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n", 0), 0u)
        << entry.Name;
  }
  // The cell text "xyz" did pass through the converter and comes out as "xyZ".
  EXPECT_NE(FindZipEntry(ReadZip(file), "content.xml")->Data.find("<text:p>xyZ</text:p>"), std::string::npos);
}

TEST(OdsPackage, LargeContentIsStoredWhole) {
  // Several megabytes of content: deflated in chunks, on the worker thread where there is one.
  TTempDir dir;
  // 40 columns by 4000 rows gives 160,000 numeric cells. Each value is unique, for example row 2,
  // column 3 becomes "83.25".
  auto workbook = NewWorkbook(1, 40, 4000);
  TKSheet& sheet = *workbook->Sheets()->Sheet(0);
  for (int r = 0; r < sheet.RowCount(); ++r)
    for (int c = 0; c < sheet.ColCount(); ++c) {
      sheet.Cell(c, r)->SetCellType(KCNumber);
      sheet.Cell(c, r)->SetData(std::to_string(r * 40 + c) + ".25");
    }
  const std::string file = (dir / "large.ods").string();
  ASSERT_EQ(SaveWorkbookAsOds(*workbook, file, {}, {}, {}, "UTF-8", ""), 0);
  const std::string stored = FindZipEntry(ReadZip(file), "content.xml")->Data;
  // 4u << 20 is 4,194,304 bytes. Content this large spans several chunks of the deflating stream.
  EXPECT_GT(stored.size(), 4u << 20);
  EXPECT_EQ(stored, Content(*workbook, {0}, {"list"}));
}

TEST(OdsPackage, AnArchiveOfSomeMegabytesIsWrittenWhole) {
  // Text that hardly compresses makes an archive more than twice the size of the writer's 1 MB
  // buffer: its entries straddle buffer flushes and the seeks back to their local headers.
  TTempDir dir;
  // 8 columns by 6000 rows of 80 random lowercase letters is 3,840,000 bytes of text. At about 4.7
  // bits per letter, deflate cannot get far below 2.2 MB.
  auto workbook = NewWorkbook(1, 8, 6000);
  TKSheet& sheet = *workbook->Sheets()->Sheet(0);
  // The fixed seed 7 makes the text, and so the archive size, the same on every run.
  std::mt19937 random(7);
  std::uniform_int_distribution<int> letter('a', 'z');
  for (int r = 0; r < sheet.RowCount(); ++r)
    for (int c = 0; c < sheet.ColCount(); ++c) {
      std::string text(80, ' ');
      for (char& ch : text) ch = static_cast<char>(letter(random));
      sheet.Cell(c, r)->SetData(text);
    }
  const std::string file = (dir / "noisy.ods").string();
  ASSERT_EQ(SaveWorkbookAsOds(*workbook, file, {}, {}, {}, "UTF-8", ""), 0);
  // 2u << 20 is 2,097,152 bytes, more than twice the 1 MB buffer named in the comment above.
  EXPECT_GT(std::filesystem::file_size(file), 2u << 20);
  const std::vector<TZipEntry> entries = ReadZip(file);
  // Five entries are checked before looking up content.xml, so a truncated central directory fails
  // here rather than inside FindZipEntry.
  ASSERT_EQ(entries.size(), 5u);
  EXPECT_EQ(FindZipEntry(entries, "content.xml")->Data, Content(*workbook, {0}, {"list"}));
  EXPECT_EQ(ListFolder(dir.Path()), std::vector<std::string>{"noisy.ods"});
}

TEST(OdsPackage, ReplacesAnExistingFile) {
  TTempDir dir;
  const std::string file = (dir / "old.ods").string();
  // The old bytes are not a ZIP archive. The save must replace the file rather than open it as an
  // archive to update.
  WriteBytes(file, "not an archive at all");
  auto workbook = NewWorkbook(1, 1, 1);
  ASSERT_EQ(SaveWorkbookAsOds(*workbook, file, {}, {}, {}, "UTF-8", ""), 0);
  EXPECT_EQ(ReadZip(file).size(), 5u);
  EXPECT_EQ(ListFolder(dir.Path()), std::vector<std::string>{"old.ods"});
}

namespace {

// The modification times (MS-DOS form) of every entry of a ZIP archive, as its central directory
// and each entry's local header hold them, in that order per entry.
std::vector<TZipDosTime> ZipEntryTimes(const std::string& Archive) {
  // Reads a little-endian 16-bit value. Bytes 0x34 0x12 give 0x1234. at() throws on an offset past
  // the end, so a malformed archive raises instead of reading out of range.
  const auto u16 = [&](size_t At) {
    return static_cast<uint16_t>(static_cast<uint8_t>(Archive.at(At)) | static_cast<uint8_t>(Archive.at(At + 1)) << 8);
  };
  // Two u16 reads, low half first, give a little-endian 32-bit value.
  const auto u32 = [&](size_t At) { return static_cast<uint32_t>(u16(At)) | static_cast<uint32_t>(u16(At + 2)) << 16; };
  const size_t end = Archive.rfind(std::string("PK\x05\x06", 4));  // no archive comment: the last record
  if (end == std::string::npos) throw std::runtime_error("no end of central directory");
  std::vector<TZipDosTime> times;
  // Per the ZIP format, the end-of-central-directory record holds the central directory's offset
  // at byte 16 and its total entry count at byte 10.
  size_t entry = u32(end + 16);
  for (uint16_t i = 0; i < u16(end + 10); ++i) {
    if (Archive.compare(entry, 4, "PK\x01\x02") != 0) throw std::runtime_error("no central directory entry");
    // A central directory header holds the modification time at byte 12 and the date at byte 14.
    // Byte 42 gives the offset of the matching local header.
    times.push_back({u16(entry + 12), u16(entry + 14)});
    const size_t local = u32(entry + 42);
    if (Archive.compare(local, 4, "PK\x03\x04") != 0) throw std::runtime_error("no local header");
    // A local header holds the time at byte 10 and the date at byte 12, so each entry contributes
    // two records in a row.
    times.push_back({u16(local + 10), u16(local + 12)});
    // The next central header starts after the 46 fixed bytes plus the name, extra field and
    // comment lengths stored at bytes 28, 30 and 32.
    entry += 46 + u16(entry + 28) + u16(entry + 30) + u16(entry + 32);
  }
  return times;
}

}  // namespace

// The DOS time is hour << 11 | minute << 5 | seconds / 2. The DOS date is (year - 1980) << 9 |
// month << 5 | day.
TEST(OdsPackage, DosTimesHoldTheDateAndTimeInTwoSecondStepsWithinTheirRange) {
  // 08:30:01 gives second field 1 / 2 = 0. 23:59:58.999 gives 29, so milliseconds are dropped.
  // 2024 gives year field 44. Dates before 1980, and NaN, expect the earliest value: date 1 << 5 |
  // 1 (1980-01-01) with time 0. Dates after 2107 expect the latest: year field 127, December 31,
  // 23:59:58.
  const struct {
    const char* Name;
    TDateTime Value;
    TZipDosTime Want;
  } cases[] = {
      {"odd second", EncodeDate(2024, 6, 15) + EncodeTime(8, 30, 1, 0), {8 << 11 | 30 << 5 | 0, 44 << 9 | 6 << 5 | 15}},
      {"even second", EncodeDate(2024, 6, 15) + EncodeTime(23, 59, 58, 999), {23 << 11 | 59 << 5 | 29, 44 << 9 | 6 << 5 | 15}},
      {"first", EncodeDate(1980, 1, 1), {0, 1 << 5 | 1}},
      {"before 1980", EncodeDate(1970, 1, 1) + EncodeTime(12, 0, 0, 0), {0, 1 << 5 | 1}},
      {"last", EncodeDate(2107, 12, 31) + EncodeTime(23, 59, 59, 0), {23 << 11 | 59 << 5 | 29, 127 << 9 | 12 << 5 | 31}},
      {"after 2107", EncodeDate(2108, 1, 1), {23 << 11 | 59 << 5 | 29, 127 << 9 | 12 << 5 | 31}},
      {"not a number", std::nan(""), {0, 1 << 5 | 1}},
  };
  for (const auto& c : cases) {
    // ZipDosTime is called directly, without writing an archive. The time test below then checks
    // that the save applies it to every record.
    const TZipDosTime got = ZipDosTime(c.Value);
    EXPECT_EQ(got.Time, c.Want.Time) << c.Name;
    EXPECT_EQ(got.Date, c.Want.Date) << c.Name;
  }
}

// Without a time of its own each entry would carry the clock at the save: two saves a second
// apart would differ.
TEST(OdsPackage, EveryEntryCarriesTheSaveTimeThatSourceDateEpochFixes) {
  TTempDir dir;
  auto workbook = NewWorkbook(1, 2, 2);
  const std::string file = (dir / "fixed.ods").string();
  {
    // The scope ends right after the save, so the variable is unset again before the second part
    // of the test.
    const testsupport::TScopedEnv clock("SOURCE_DATE_EPOCH", "1718440201");  // 2024-06-15 08:30:01 UTC
    ASSERT_EQ(SaveWorkbookAsOds(*workbook, file, {}, {}, {}, "UTF-8", ""), 0);
  }
  const std::vector<TZipDosTime> times = ZipEntryTimes(ReadBytes(file));
  // Five entries, each with one central and one local record, give 10 times.
  ASSERT_EQ(times.size(), 10u);
  // The ':01' in the fixed clock halves to second field 0, as in the "odd second" case above.
  const TZipDosTime want{8 << 11 | 30 << 5 | 0, 44 << 9 | 6 << 5 | 15};
  for (size_t i = 0; i < times.size(); ++i) EXPECT_EQ(times[i], want) << "record " << i;
  // The clock otherwise: today's date.
  {
    // std::nullopt removes the variable for this scope, so the save reads the clock.
    const testsupport::TScopedEnv clock("SOURCE_DATE_EPOCH", std::nullopt);
    // Taking the date before and after the save covers a save that crosses midnight: each record's
    // date must match one of the two.
    const TZipDosTime today = ZipDosTime(Now());
    ASSERT_EQ(SaveWorkbookAsOds(*workbook, file, {}, {}, {}, "UTF-8", ""), 0);
    const TZipDosTime later = ZipDosTime(Now());
    for (const TZipDosTime& time : ZipEntryTimes(ReadBytes(file)))
      EXPECT_TRUE(time.Date == today.Date || time.Date == later.Date) << time.Date;
  }
}

// -------------------------------------------------------------------------------- failures

TEST(OdsPackageFailures, NoSheetSelectedReturns2AndTouchesNothing) {
  // One case has a workbook with no sheets. The other has two sheets and the numbers 2, -1 and 9,
  // which the expected result 2 treats as selecting nothing.
  const struct {
    const char* Name;
    int Sheets;
    TKESaveIntArray Numbers;
  } cases[] = {{"workbook without sheets", 0, {}}, {"only invalid numbers", 2, {2, -1, 9}}};
  for (const auto& c : cases) {
    TTempDir dir;
    const std::string existing = (dir / "keep.ods").string();
    WriteBytes(existing, "old contents");
    auto workbook = NewWorkbook(c.Sheets, 1, 1);
    // A save to an existing file and a save to a new name must both return 2. Afterwards the old
    // bytes are unchanged and no new.ods exists, so nothing is created before the selection is
    // checked.
    EXPECT_EQ(SaveWorkbookAsOds(*workbook, existing, c.Numbers, {}, {}, "UTF-8", ""), 2) << c.Name;
    EXPECT_EQ(SaveWorkbookAsOds(*workbook, (dir / "new.ods").string(), c.Numbers, {}, {}, "UTF-8", ""), 2) << c.Name;
    EXPECT_EQ(ReadBytes(existing), "old contents") << c.Name;
    EXPECT_EQ(ListFolder(dir.Path()), std::vector<std::string>{"keep.ods"}) << c.Name;
  }
}

// Runs Save, which must throw E, and returns the exception's message.
template <typename E>
std::string MessageOf(const std::function<void()>& Save) {
  // Returns text in every outcome rather than failing itself, so the EXPECT that reads the message
  // also reports the wrong exception or a missing one. An exception not derived from
  // std::exception still propagates.
  try {
    Save();
  } catch (const E& error) {
    return error.what();
  } catch (const std::exception& error) {
    return std::string("wrong exception: ") + error.what();
  }
  return "no exception";
}

TEST(OdsPackageFailures, AFileThatCannotBeCreatedRaisesCreateErrorNamingIt) {
  TTempDir dir;
  auto workbook = NewWorkbook(1, 1, 1);
  // Three missing folder levels make creating the file fail. The message must quote the path and
  // include the system's text for that error.
  const std::string missingFolder = (dir / "no/such/folder/book.ods").string();
  std::string message = MessageOf<EFCreateError>(
      [&] { SaveWorkbookAsOds(*workbook, missingFolder, {}, {}, {}, "UTF-8", ""); });
  EXPECT_NE(message.find("\"" + missingFolder + "\""), std::string::npos) << message;
  EXPECT_NE(message.find("No such file or directory"), std::string::npos) << message;

  // A folder in place of the file: the folder stays.
  const std::string folder = (dir / "folder.ods").string();
  // Creating a folder at the target path makes the save fail with EStreamError rather than
  // EFCreateError.
  ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
  message = MessageOf<EStreamError>([&] { SaveWorkbookAsOds(*workbook, folder, {}, {}, {}, "UTF-8", ""); });
  EXPECT_NE(message.find("\"" + folder + "\""), std::string::npos) << message;
  // The folder must still exist, and no other entry may appear beside it.
  EXPECT_EQ(ListFolder(dir.Path()), std::vector<std::string>{"folder.ods"});
}

// Limits the size of files this process may write, so that writing the archive fails part way
// (as on a full disk), whatever the user's rights.
class TFileSizeLimit {
 public:
  // Lowers only the soft limit; the hard limit is kept from FOld.
  explicit TFileSizeLimit(rlim_t Bytes) {
    getrlimit(RLIMIT_FSIZE, &FOld);
    // SIGXFSZ is ignored so that a write past the limit fails with an error rather than ending the
    // test process. The previous handler is kept for the destructor.
    FOldHandler = signal(SIGXFSZ, SIG_IGN);
    rlimit limit = FOld;
    limit.rlim_cur = Bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  // Restores the limit before the handler, so that no write under the old handler can run into the
  // lowered limit.
  ~TFileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &FOld);
    signal(SIGXFSZ, FOldHandler);
  }

 private:
  // Zero-initialized, so the destructor passes defined values to setrlimit even if getrlimit
  // failed.
  rlimit FOld{};
  sighandler_t FOldHandler;
};

TEST(OdsPackageFailures, AFailingWriteKeepsTheExistingFileAndLeavesNoTemporaryFile) {
  TTempDir dir;
  const std::string file = (dir / "report.ods").string();
  // The existing 300 bytes are under the 1000-byte limit set below. The archive of the feature
  // workbook is expected to pass it, so the save fails part way.
  const std::string old(300, 'o');
  WriteBytes(file, old);
  auto workbook = FeatureWorkbook();
  std::string message;
  {
    // The limit is scoped to the save alone, so reading the file and listing the folder afterwards
    // run without it.
    const TFileSizeLimit limit(1000);
    message = MessageOf<EWriteError>([&] { SaveWorkbookAsOds(*workbook, file, {}, {}, {}, "UTF-8", ""); });
  }
  EXPECT_NE(message.find("\"" + file + "\""), std::string::npos) << message;
  // The bytes must be the old ones, and the folder must hold only report.ods, so the partly
  // written archive cannot be left anywhere in the folder.
  EXPECT_EQ(ReadBytes(file), old);
  EXPECT_EQ(ListFolder(dir.Path()), std::vector<std::string>{"report.ods"});
}

TEST(OdsPackageFailures, AConverterErrorEndsTheSaveBeforeTheFileIsTouched) {
  TTempDir dir;
  const std::string file = (dir / "report.ods").string();
  WriteBytes(file, "old");
  auto workbook = FeatureWorkbook();
  // Fails on a piece of styles.xml, the fourth document: content.xml is done by then.
  const TKTextConverter failing = [](const std::string& Text) -> std::string {
    // Throws only for text containing the styles root element. Every piece before that, including
    // all of content.xml, converts normally.
    if (Text.find("office:document-styles") != std::string::npos) throw std::runtime_error("no such code page");
    return Text;
  };
  // The converter's own std::runtime_error must reach the caller as that type, and the file must
  // still hold "old".
  EXPECT_THROW(SaveWorkbookAsOds(*workbook, file, {}, {}, failing, "UTF-8", ""), std::runtime_error);
  EXPECT_EQ(ReadBytes(file), "old");
  EXPECT_EQ(ListFolder(dir.Path()), std::vector<std::string>{"report.ods"});
}

// ------------------------------------------------------------------------ deflating stream

std::string Inflate(const TOdsDeflateStream& Stream) {
  // The compressed buffer is sized from CompressedSize, and ReadCompressed must fill it exactly.
  std::string compressed(Stream.CompressedSize(), '\0');
  EXPECT_EQ(Stream.ReadCompressed(0, compressed.data(), compressed.size()), compressed.size());
  std::string plain(Stream.UncompressedSize(), '\0');
  z_stream z{};
  // Negative window bits select raw deflate with no zlib header or trailer, the form a ZIP entry
  // stores.
  inflateInit2(&z, -MAX_WBITS);
  z.next_in = reinterpret_cast<Bytef*>(compressed.data());
  z.avail_in = static_cast<uInt>(compressed.size());
  z.next_out = reinterpret_cast<Bytef*>(plain.data());
  z.avail_out = static_cast<uInt>(plain.size());
  // The output buffer is exactly UncompressedSize bytes, so a single Z_FINISH call can finish.
  const int rc = inflate(&z, Z_FINISH);
  inflateEnd(&z);
  EXPECT_EQ(rc, Z_STREAM_END);
  // Together these checks mean the stream ended, the output was filled exactly, and no compressed
  // bytes were left over.
  EXPECT_EQ(z.avail_out, 0u);
  EXPECT_EQ(z.avail_in, 0u);
  return plain;
}

std::string CompressedBytes(const TOdsDeflateStream& Stream) {
  std::string bytes(Stream.CompressedSize(), '\0');
  // The count ReadCompressed returns is not checked here; Inflate checks the same read.
  Stream.ReadCompressed(0, bytes.data(), bytes.size());
  return bytes;
}

TEST(OdsDeflateStream, GivesBackWhatWasWrittenAcrossChunkBoundaries) {
  // 1 MiB, matching the chunk size the stream deflates in. The sizes below test empty input, a
  // single byte, each side of one chunk boundary, and several chunks plus a remainder.
  const size_t chunk = size_t{1} << 20;
  const size_t sizes[] = {0, 1, 4095, chunk - 1, chunk, chunk + 1, 3 * chunk + 12345};
  for (const size_t size : sizes) {
    // Text that deflates poorly enough to give pieces of some size, with repeats that reach
    // across chunk borders.
    std::string data(size, '\0');
    uint32_t seed = 12345;
    for (size_t i = 0; i < size; ++i) {
      // A linear congruential step. About one byte in three copies the byte 5000 positions back.
      // Near a multiple of the chunk size, those repeats refer back into the previous chunk.
      seed = seed * 1103515245u + 12345u;
      data[i] = i >= 5000 && (seed >> 20) % 3 == 0 ? data[i - 5000] : static_cast<char>('a' + (seed >> 16) % 26);
    }
    std::string compressed[2];
    for (const bool worker : {false, true}) {
      TOdsDeflateStream stream(kOdsDeflateLevel, worker);
      // Written in uneven pieces, as the XML writer's flushes arrive.
      for (size_t at = 0; at < size;) {
        // Piece sizes vary with the offset. At 0 the piece is 4096 bytes; at 4096 it is 4096 +
        // 4096 % 777 = 4307. The last piece is cut to what remains.
        const size_t piece = std::min<size_t>(size - at, 4096 + at % 777);
        stream.Write(data.data() + at, static_cast<int64_t>(piece));
        at += piece;
      }
      // Size reports the bytes written so far, before Finish.
      EXPECT_EQ(stream.Size(), static_cast<int64_t>(size));
      stream.Finish();
      EXPECT_EQ(stream.UncompressedSize(), size);
      // crc32_z(0, Z_NULL, 0) yields zlib's initial CRC. The stream's CRC must equal the CRC of
      // the whole input, however it was split into pieces.
      EXPECT_EQ(stream.Crc32(), crc32_z(crc32_z(0, Z_NULL, 0), reinterpret_cast<const Bytef*>(data.data()), size))
          << size;
      EXPECT_EQ(Inflate(stream), data) << "size " << size << " worker " << worker;
      // Indexed by the bool: index 0 holds the bytes deflated without a worker thread, index 1
      // those deflated with one.
      compressed[worker] = CompressedBytes(stream);
    }
    // Which thread deflated a chunk makes no difference to the result.
    EXPECT_EQ(compressed[0], compressed[1]) << "size " << size;
  }
}

TEST(OdsDeflateStream, IsWriteOnlyAndEndsOnce) {
  TOdsDeflateStream stream;
  stream.WriteString("abc");
  // Position and a seek to the end both report the byte count written so far.
  EXPECT_EQ(stream.Position(), 3);
  EXPECT_EQ(stream.Seek(0, TSeekOrigin::soEnd), 3);
  // Setting a position or reading must throw, because the stream can only append.
  EXPECT_THROW(stream.SetPosition(0), EStreamError);
  char buffer[4];
  EXPECT_THROW(stream.Read(buffer, 4), EReadError);
  stream.Finish();
  // A second Finish must be harmless. Only a write after Finish throws.
  stream.Finish();
  EXPECT_THROW(stream.WriteString("more"), EWriteError);
  // The bytes written before Finish must still come back whole.
  EXPECT_EQ(Inflate(stream), "abc");
}

TEST(OdsDeflateStream, AnUnfinishedStreamStopsItsWorkerCleanly) {
  // Destroyed in the middle of a document (an error on the way): no hang, no leak.
  TOdsDeflateStream stream(1, true);
  const std::string block(1 << 16, 'q');
  for (int i = 0; i < 80; ++i) stream.WriteString(block);
  // The body asserts nothing itself. The test fails only if the destructor hangs or crashes.
  SUCCEED();
}

// ----------------------------------------------------------------------------------- schema

// Gives every link the xlink:type="simple" the schema wants beside xlink:href (readers take links
// without it, so the writer leaves it out); everything else must validate as written.
std::string WithSimpleLinks(std::string Document) {
  // Searching again from at + 1 moves past the tag just changed. The attribute goes right after
  // "<text:a " (8 characters), as the tag's first attribute.
  for (size_t at = Document.find("<text:a "); at != std::string::npos; at = Document.find("<text:a ", at + 1))
    Document.insert(at + 8, "xlink:type=\"simple\" ");
  return Document;
}

TEST(OdsSchema, ContentStylesAndMetaValidateAgainstOpenDocument12) {
  TTempDir dir;
  auto workbook = FeatureWorkbook();
  // Sets the default style's background to white before saving.
  workbook->Styles()->DefaultStyle()->SetBGColor(clWhite);
  const std::string file = (dir / "features.ods").string();
  ASSERT_EQ(SaveWorkbookAsOds(*workbook, file, {}, {}, {}, "UTF-8", ""), 0);
  const std::vector<TZipEntry> entries = ReadZip(file);
  // Only these three are validated against the schema. Settings and the manifest are checked by
  // the byte-for-byte tests above.
  for (const char* name : {"content.xml", "styles.xml", "meta.xml"}) {
    const std::string document = WithSimpleLinks(FindZipEntry(entries, name)->Data);
    // An empty string from the validator means no errors.
    EXPECT_EQ(testsupport::ValidateAgainstSchema(testsupport::TSchema::OpenDocument12, document), "") << name;
  }
}

// One character a document cannot hold, in any text the package carries, used to make the whole
// file unreadable. Each becomes U+FFFD; every document still validates.
TEST(OdsSchema, CharactersADocumentCannotHoldBecomeReplacementCharacters) {
  const std::string r = writertest::kReplacement;
  TTempDir dir;
  // The formula holds the control character \x05, which XML 1.0 cannot hold. UnsafeTextWorkbook
  // places bad text in the other places the paths below check.
  auto workbook = writertest::UnsafeTextWorkbook("of:=\"q\x05\"");
  const std::string file = (dir / "unsafe.ods").string();
  ASSERT_EQ(SaveWorkbookAsOds(*workbook, file, {}, {}, {}, "UTF-8", ""), 0);
  const std::vector<TZipEntry> entries = ReadZip(file);
  ASSERT_EQ(entries.size(), 5u);
  for (const TZipEntry& entry : entries) {
    // All five entries must be safe text and well-formed, not just the content that is
    // schema-checked.
    EXPECT_TRUE(IsXmlSafeText(entry.Data)) << entry.Name;
    std::string why;
    EXPECT_TRUE(testsupport::WellFormedXml(entry.Data, &why)) << entry.Name << ": " << why;
  }
  const std::string content = FindZipEntry(entries, "content.xml")->Data;
  EXPECT_EQ(testsupport::ValidateAgainstSchema(testsupport::TSchema::OpenDocument12, WithSimpleLinks(content)), "");
  std::string errors;
  // ParseXml returns an empty handle on failure and fills errors, which the assert reports.
  const testsupport::TXmlDoc doc = testsupport::ParseXml(content, errors);
  ASSERT_TRUE(doc) << errors;
  const testsupport::TXmlNamespaces ns = {
      {"office", "urn:oasis:names:tc:opendocument:xmlns:office:1.0"},
      {"table", "urn:oasis:names:tc:opendocument:xmlns:table:1.0"},
      {"text", "urn:oasis:names:tc:opendocument:xmlns:text:1.0"},
      {"style", "urn:oasis:names:tc:opendocument:xmlns:style:1.0"},
      {"dc", "http://purl.org/dc/elements/1.1/"},
      {"xlink", "http://www.w3.org/1999/xlink"},
  };
  // Each path checks one place the text can appear: the sheet name, plain cell text, text that
  // looks like markup, a link's href and its text, an annotation's author and body, a formula
  // attribute, a float cell's text and a font name. In each, the bad character must appear as the
  // replacement character.
  const std::string paths[] = {
      "//table:table[@table:name='Bad" + r + "Sheet']",
      "//table:table-cell/text:p[.='A" + r + "B']",
      "//table:table-cell/text:p[.='Fl" + r + "g']",
      "//table:table-cell/text:p[.='<B>x" + r + "</B>']",
      "//table:table-cell/text:p/text:a[@xlink:href='http://e.org/" + r + "'][.='link" + r + "']",
      "//office:annotation[dc:creator='Ann" + r + "']/text:p[.='note" + r + "']",
      "//table:table-cell[@table:formula='of:=\"q" + r + "\"']",
      "//table:table-cell[@office:value-type='float']/text:p[.='1" + r + "']",
      "//style:style[@style:name='ce0']/style:text-properties[@style:font-name='Font" + r + "']",
  };
  // Exactly one match per path means the replacement text appears where expected, with no stray or
  // duplicate node.
  for (const std::string& path : paths) EXPECT_EQ(testsupport::CountNodes(doc.get(), path, ns), 1) << path;
}

}  // namespace
