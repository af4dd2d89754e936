// Helpers of the Excel 2003 XML writer tests: workbooks with a fixed creation time, writing a
// document into memory, cutting it into lines and elements, and parsing it with libxml2.
#pragma once

#include <libxml/parser.h>
#include <libxml/xmlversion.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tabulon/datetime.h"
#include "tabulon/excelxml.h"
#include "tabulon/streams.h"
#include "tabulon/workbook.h"

namespace exceltest {

// 4 March 2012, 05:06:07.890: the document says 2012-03-04T05:06:07Z.
inline TDateTime FixedCreated() { return EncodeDate(2012, 3, 4) + EncodeTime(5, 6, 7, 890); }

// A workbook with SheetCount sheets of Cols x Rows cells and a fixed creation time.
inline std::unique_ptr<TTABULON> NewWorkbook(int SheetCount = 1, int Cols = 0, int Rows = 0) {
  auto workbook = std::make_unique<TTABULON>(nullptr);
  workbook->DocumentProperties()->SetCreated(FixedCreated());
  workbook->Sheets()->SetCount(SheetCount);
  for (int i = 0; i < SheetCount; ++i) {
    workbook->Sheets()->Sheet(i)->SetColCount(Cols);
    workbook->Sheets()->Sheet(i)->SetRowCount(Rows);
  }
  return workbook;
}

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

inline std::vector<std::string> Lines(std::string_view Text) {
  std::vector<std::string> lines;
  size_t from = 0;
  for (size_t at = Text.find("\r\n"); at != std::string_view::npos; at = Text.find("\r\n", from)) {
    lines.emplace_back(Text.substr(from, at - from));
    from = at + 2;
  }
  lines.emplace_back(Text.substr(from));
  return lines;
}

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

// Parses Text as XML (no network, no entity loading). Returns the document, or null with the
// parser's messages in Errors.
struct TXmlDocDeleter {
  void operator()(xmlDoc* Doc) const { xmlFreeDoc(Doc); }
};
using TXmlDoc = std::unique_ptr<xmlDoc, TXmlDocDeleter>;

#if LIBXML_VERSION >= 21200
inline void CollectXmlError(void* Context, const xmlError* Error) {
#else
inline void CollectXmlError(void* Context, xmlError* Error) {
#endif
  if (Error && Error->message) static_cast<std::string*>(Context)->append(Error->message);
}

inline TXmlDoc ParseXml(const std::string& Text, std::string& Errors) {
  xmlSetStructuredErrorFunc(&Errors, &CollectXmlError);
  TXmlDoc doc(xmlReadMemory(Text.data(), static_cast<int>(Text.size()), "document.xml", nullptr,
                            XML_PARSE_NONET | XML_PARSE_NOWARNING));
  xmlSetStructuredErrorFunc(nullptr, nullptr);
  return doc;
}

// The number of nodes that XPath finds in Doc, with the prefixes ss, o, x and html bound to the
// format's namespaces; -1 when the expression fails.
inline int CountNodes(xmlDoc* Doc, const char* XPath) {
  xmlXPathContext* context = xmlXPathNewContext(Doc);
  xmlXPathRegisterNs(context, BAD_CAST "ss", BAD_CAST "urn:schemas-microsoft-com:office:spreadsheet");
  xmlXPathRegisterNs(context, BAD_CAST "o", BAD_CAST "urn:schemas-microsoft-com:office:office");
  xmlXPathRegisterNs(context, BAD_CAST "x", BAD_CAST "urn:schemas-microsoft-com:office:excel");
  xmlXPathRegisterNs(context, BAD_CAST "html", BAD_CAST kExcelHtmlNamespace);
  xmlXPathObject* result = xmlXPathEvalExpression(BAD_CAST XPath, context);
  int count = -1;
  if (result) {
    if (result->type == XPATH_NODESET)
      count = result->nodesetval ? result->nodesetval->nodeNr : 0;
    else if (result->type == XPATH_NUMBER)
      count = static_cast<int>(result->floatval);
    xmlXPathFreeObject(result);
  }
  xmlXPathFreeContext(context);
  return count;
}

}  // namespace exceltest
