#include "tests/common/xmldoc.h"

#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include <functional>

namespace testsupport {

namespace {

constexpr int kParseOptions = XML_PARSE_NONET | XML_PARSE_NOWARNING | XML_PARSE_HUGE;

// Runs Read on a fresh parser context with the messages going to Errors; keeps the document only
// when it is well-formed in both senses.
TXmlDoc Parse(const std::function<xmlDoc*(xmlParserCtxt*)>& Read, std::string& Errors) {
  xmlParserCtxt* context = xmlNewParserCtxt();
  if (!context) {
    Errors += "cannot create a parser";
    return nullptr;
  }
  xmlSetStructuredErrorFunc(&Errors, &CollectXmlError);
  TXmlDoc doc(Read(context));
  xmlSetStructuredErrorFunc(nullptr, nullptr);
  if (doc && !(context->wellFormed && context->nsWellFormed)) doc.reset();
  if (!doc && Errors.empty()) Errors = "not well-formed";
  xmlFreeParserCtxt(context);
  return doc;
}

struct TXPathResult {
  xmlXPathContext* Context = nullptr;
  xmlXPathObject* Object = nullptr;
  TXPathResult(xmlDoc* Doc, const std::string& XPath, const TXmlNamespaces& Namespaces, xmlNode* Node) {
    Context = xmlXPathNewContext(Doc);
    if (!Context) return;
    for (const auto& [prefix, uri] : Namespaces)
      xmlXPathRegisterNs(Context, BAD_CAST prefix.c_str(), BAD_CAST uri.c_str());
    if (Node) Context->node = Node;
    Object = xmlXPathEvalExpression(BAD_CAST XPath.c_str(), Context);
  }
  ~TXPathResult() {
    xmlXPathFreeObject(Object);
    xmlXPathFreeContext(Context);
  }
  TXPathResult(const TXPathResult&) = delete;
  TXPathResult& operator=(const TXPathResult&) = delete;
};

std::string Take(xmlChar* Value) {
  if (!Value) return {};
  std::string text = reinterpret_cast<const char*>(Value);
  xmlFree(Value);
  return text;
}

}  // namespace

#if LIBXML_VERSION >= 21200
void CollectXmlError(void* Errors, const xmlError* Error) {
#else
void CollectXmlError(void* Errors, xmlError* Error) {
#endif
  if (!Errors || !Error) return;
  std::string& text = *static_cast<std::string*>(Errors);
  text += "line " + std::to_string(Error->line) + ": " + (Error->message ? Error->message : "(no message)\n");
}

TXmlDoc ParseXml(const std::string& Text, std::string& Errors) {
  return Parse(
      [&Text](xmlParserCtxt* Context) {
        return xmlCtxtReadMemory(Context, Text.data(), static_cast<int>(Text.size()), "document.xml", nullptr,
                                 kParseOptions);
      },
      Errors);
}

TXmlDoc ParseXmlFile(const std::filesystem::path& File, std::string& Errors) {
  return Parse(
      [&File](xmlParserCtxt* Context) { return xmlCtxtReadFile(Context, File.c_str(), nullptr, kParseOptions); },
      Errors);
}

bool WellFormedXml(const std::string& Document, std::string* Why) {
  std::string errors;
  const bool ok = ParseXml(Document, errors) != nullptr;
  if (!ok && Why) *Why = errors;
  return ok;
}

bool IsElement(const xmlNode* Node, const char* Name, const char* Namespace) {
  if (!Node || Node->type != XML_ELEMENT_NODE || xmlStrcmp(Node->name, BAD_CAST Name) != 0) return false;
  if (!Namespace) return !Node->ns;
  return Node->ns && xmlStrcmp(Node->ns->href, BAD_CAST Namespace) == 0;
}

std::string Attr(const xmlNode* Node, const char* Name, const char* Namespace) {
  return Take(Namespace ? xmlGetNsProp(Node, BAD_CAST Name, BAD_CAST Namespace) : xmlGetNoNsProp(Node, BAD_CAST Name));
}

std::string NodeText(const xmlNode* Node) { return Take(xmlNodeGetContent(Node)); }

std::vector<xmlNode*> FindNodes(xmlDoc* Doc, const std::string& XPath, const TXmlNamespaces& Namespaces,
                                xmlNode* Context) {
  const TXPathResult result(Doc, XPath, Namespaces, Context);
  std::vector<xmlNode*> nodes;
  if (result.Object && result.Object->type == XPATH_NODESET && result.Object->nodesetval)
    for (int i = 0; i < result.Object->nodesetval->nodeNr; ++i) nodes.push_back(result.Object->nodesetval->nodeTab[i]);
  return nodes;
}

int CountNodes(xmlDoc* Doc, const std::string& XPath, const TXmlNamespaces& Namespaces) {
  const TXPathResult result(Doc, XPath, Namespaces, nullptr);
  if (!result.Object) return -1;
  if (result.Object->type == XPATH_NODESET)
    return result.Object->nodesetval ? result.Object->nodesetval->nodeNr : 0;
  if (result.Object->type == XPATH_NUMBER) return static_cast<int>(result.Object->floatval);
  return -1;
}

}  // namespace testsupport
