// Faults the fuzz targets found, each kept as the input that showed it.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "base/streams.h"
#include "export/flyreport.h"
#include "tabulon/excelxml/excelxml.h"
#include "tabulon/formula/formula.h"
#include "tabulon/ods/odscontent.h"
#include "tabulon/richtext/richtext.h"
#include "tabulon/save/savehelpers.h"
#include "tabulon/tabulon.h"
#include "tabulon/xml/ksspxml.h"
#include "tests/robust/robustfixture.h"

namespace robust {
namespace {

// fuzz_flylog input: byte 0 is the length of the file name that follows, the rest is the log.
std::string FuzzInput(std::initializer_list<uint8_t> Bytes) { return std::string(Bytes.begin(), Bytes.end()); }

// The Excel 2003 XML document and content.xml of the report of Log under FileName.
struct TReportDocuments {
  std::string Excel;
  std::string Content;
};

TReportDocuments ReportDocuments(const std::string& Log, const std::string& FileName) {
  TTABULON report(nullptr);
  BuildReportFromBytes(Log, report, FileName);
  TReportDocuments documents;
  TMemoryStream excel;
  WriteExcelXml(report, excel, {0}, {}, TKTextConverter(), "UTF-8", "");
  documents.Excel = excel.DataString();
  TKESaveIntArray indexes;
  TKESaveStrArray names;
  int32_t count = 0;
  PrepareSheetSelection(report, {0}, {}, indexes, names, count);
  TMemoryStream content;
  WriteOdsContent(report, &content, indexes, names, TKTextConverter(), "UTF-8", "");
  documents.Content = content.DataString();
  return documents;
}

// fuzz_columnindex, inputs "\0FXSHRXW" and "\0AJJxxmm": every seven-letter name was refused as beyond 32 bits,
// although AAAAAAA (321272407) to FXSHRXW (2147483647) are within them. The check of the place
// value after the last letter rejected it.
TEST(FuzzFindings, ColumnIndexOfSevenLetterNames) {
  const struct {
    const char* Name;
    bool ZeroBased;
    int32_t Index;
  } cases[] = {
      {"FXSHRXW", false, 2147483647}, {"FXSHRXW", true, 2147483646}, {"AAAAAAA", false, 321272407},
      {"aaaaaaa", true, 321272406},   {"AJJxxmm", false, 432737695}, {"FXSHRXX", false, -1},
      {"ZZZZZZZ", false, -1},         {"AAAAAAAA", false, -1},        {"ZZZZZZ", false, 321272406},
  };
  for (const auto& c : cases) EXPECT_EQ(ColumnIndex(c.Name, c.ZeroBased), c.Index) << c.Name << (c.ZeroBased ? " zero-based" : "");
}

// fuzz_escape input "\0T&;", fuzz_richtext input "&;", fuzz_flylog input "\x01&;" (a log named
// "&;"): an ampersand with a ';' before the next delimiter was kept as the start of a reference
// whatever stood between, so "&;", "&bogus;" or a file name like "R&D;flight.r" reached the
// document as references that no XML reader accepts (undefined entity, or no name at all), and
// the whole document was rejected; LibreOffice read the Excel file with "&D" dropped from the
// name. Only the references a reader resolves without a DTD may stay: amp, lt, gt, quot, apos and
// character references to allowed characters.
TEST(FuzzFindings, AmpersandsKeptOnlyForReferencesAReaderResolves) {
  const std::string rejected[] = {"&;", "T&;", "&bogus;", "R&D;flight.r", "&am?p;", "&1;", "&#;", "&#0;", "&#xD800;", "&#xZZ;"};
  for (const std::string& text : rejected) {
    bool markup = false;
    std::string why;
    EXPECT_TRUE(WellFormedXml("<r>" + EscapeXml(text, false) + "</r>", &why)) << "EscapeXml: " << text << ": " << why;
    EXPECT_TRUE(WellFormedXml("<r>" + RichTextToXML(text, markup) + "</r>", &why)) << "RichTextToXML: " << text << ": " << why;
    std::string out;
    AppendAmpersand(text, static_cast<int>(text.find('&')) + 1, out);
    EXPECT_EQ(out, "&amp;") << "AppendAmpersand: " << text;
  }
  const std::string kept[] = {"&amp;", "&lt;", "&gt;", "&quot;", "&apos;", "&#65;", "&#x42;"};
  for (const std::string& text : kept) {
    bool markup = false;
    EXPECT_EQ(EscapeXml(text, false), text);
    EXPECT_EQ(RichTextToXML(text, markup), text);
  }
  const std::string input = FuzzInput({0x02, '&', ';'});
  const TReportDocuments documents = ReportDocuments(input.substr(3), input.substr(1, 2));
  std::string why;
  EXPECT_TRUE(WellFormedXml(documents.Excel, &why)) << why;
  EXPECT_TRUE(WellFormedXml(ReportDocuments(SampleLog(5), "R&D;flight.r").Excel, &why)) << why;
}

// A log file name was written into the report's header cell as it stood. On Linux a name may
// hold control characters or bytes that are not UTF-8 (a Latin-1 name from an old stick), and the
// command-line tools pass names on unconverted: both documents, which declare UTF-8, were then
// rejected by every strict reader ("PCDATA invalid Char value 1", "Input is not proper UTF-8").
TEST(FuzzFindings, FileNamesThatAreNotXmlTextGiveWellFormedReports) {
  const std::string names[] = {"flight\x01.r", "tab\tand\x1B escape.r", "Fl\xFCg.r", "cut \xE2\x82.r", "\xEF\xBF\xBE.r"};
  for (const std::string& name : names) {
    const TReportDocuments documents = ReportDocuments(SampleLog(5), name);
    std::string why;
    EXPECT_TRUE(WellFormedXml(documents.Excel, &why)) << "Excel 2003 XML, name " << ::testing::PrintToString(name) << ": " << why;
    EXPECT_TRUE(WellFormedXml(documents.Content, &why)) << "content.xml, name " << ::testing::PrintToString(name) << ": " << why;
  }
}

}  // namespace
}  // namespace robust
