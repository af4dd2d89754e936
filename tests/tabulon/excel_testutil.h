// Helpers of the Excel 2003 XML writer tests: workbooks with a fixed creation time, writing a
// document into memory, cutting it into lines and elements, and parsing it with libxml2.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/streams.h"
#include "tabulon/excelxml/excelxml.h"
#include "tabulon/model/workbook.h"
#include "tests/common/xmldoc.h"
#include "tests/tabulon/writer_testutil.h"

namespace exceltest {

using testsupport::ParseXml;
using testsupport::TXmlDoc;
using writertest::FixedCreated;
using writertest::Lines;
using writertest::NewWorkbook;

struct TWritten {
  int Result = -1;
  std::string Text;
};

inline TWritten Write(TTABULON& Workbook, const TKESaveIntArray& Numbers = {}, const TKESaveStrArray& Names = {},
                      const TKTextConverter& Converter = {}, const std::string& CodePage = "UTF-8",
                      const std::string& BOM = "") {
  TMemoryStream stream;
  TWritten written;
  written.Result = WriteExcelXml(Workbook, stream, Numbers, Names, Converter, CodePage, BOM);
  written.Text = stream.DataString();
  return written;
}

// The document of a save with the application's arguments (all sheets, UTF-8, no BOM).
inline std::string Document(TTABULON& Workbook) { return Write(Workbook).Text; }

// The lines from the first one that starts with First up to and including the next one equal to
// Last (the whole rest when there is none), joined with "\n"; empty when no line starts with First.
inline std::string Block(std::string_view Text, std::string_view First, std::string_view Last) {
  const std::vector<std::string> lines = Lines(Text);
  std::string block;
  bool inside = false;
  for (const std::string& line : lines) {
    if (!inside && line.rfind(First, 0) == 0) inside = true;
    if (!inside) continue;
    if (!block.empty()) block += '\n';
    block += line;
    if (line == Last) break;
  }
  return block;
}

// The first line that starts with Prefix; empty when there is none.
inline std::string LineStarting(std::string_view Text, std::string_view Prefix) {
  for (const std::string& line : Lines(Text))
    if (line.rfind(Prefix, 0) == 0) return line;
  return {};
}

// The "Table" element of the first worksheet (or of the worksheet named Name).
inline std::string TableOf(std::string_view Text) { return Block(Text, "  <Table ", "  </Table>"); }
inline std::string WorksheetOptionsOf(std::string_view Text) {
  return Block(Text, "  <WorksheetOptions ", "  </WorksheetOptions>");
}
inline std::string StyleOf(std::string_view Text, std::string_view ID) {
  return Block(Text, "  <Style ss:ID=\"" + std::string(ID) + "\"", "  </Style>");
}

// The number of nodes that XPath finds in Doc, with the prefixes ss, o, x and html bound to the
// format's namespaces; -1 when the expression fails.
inline int CountNodes(xmlDoc* Doc, const char* XPath) {
  static const testsupport::TXmlNamespaces kNamespaces = {
      {"ss", "urn:schemas-microsoft-com:office:spreadsheet"},
      {"o", "urn:schemas-microsoft-com:office:office"},
      {"x", "urn:schemas-microsoft-com:office:excel"},
      {"html", kExcelHtmlNamespace},
  };
  return testsupport::CountNodes(Doc, XPath, kNamespaces);
}

}  // namespace exceltest
