// Reading XML documents in tests with libxml2: strict parsing with the parser's messages,
// well-formedness, elements and attributes by namespace, and XPath with bound prefixes.
#pragma once

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlversion.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace testsupport {

struct TXmlDocDeleter {
  void operator()(xmlDoc* Doc) const { xmlFreeDoc(Doc); }
};
using TXmlDoc = std::unique_ptr<xmlDoc, TXmlDocDeleter>;

// Prefix -> namespace URI, for XPath expressions.
using TXmlNamespaces = std::map<std::string, std::string>;

// A libxml2 structured error handler (xmlStructuredErrorFunc) that appends "line N: message" to
// the std::string its context points to; for parsers and validators alike.
#if LIBXML_VERSION >= 21200
void CollectXmlError(void* Errors, const xmlError* Error);
#else
void CollectXmlError(void* Errors, xmlError* Error);
#endif

// Parses Text without network access or entity loading and without size limits. A document that
// is not well-formed or uses an undeclared namespace prefix gives null; the parser's messages
// are appended to Errors.
TXmlDoc ParseXml(const std::string& Text, std::string& Errors);
// The same for a file; gzip-compressed files are read as well.
TXmlDoc ParseXmlFile(const std::filesystem::path& File, std::string& Errors);

// Well-formed, namespace prefixes included; the parser's messages in Why otherwise.
bool WellFormedXml(const std::string& Document, std::string* Why = nullptr);

// An element named Name in namespace Namespace (null: in no namespace).
bool IsElement(const xmlNode* Node, const char* Name, const char* Namespace);
// The value of attribute Name in namespace Namespace (null: in no namespace); empty when missing.
std::string Attr(const xmlNode* Node, const char* Name, const char* Namespace = nullptr);
// The text content of a node and everything below it.
std::string NodeText(const xmlNode* Node);

// The nodes XPath selects in Doc, relative to Context when given, with Namespaces bound.
std::vector<xmlNode*> FindNodes(xmlDoc* Doc, const std::string& XPath, const TXmlNamespaces& Namespaces,
                                xmlNode* Context = nullptr);
// The number of nodes XPath selects, or the value of a numeric expression such as count(...);
// -1 when the expression fails.
int CountNodes(xmlDoc* Doc, const std::string& XPath, const TXmlNamespaces& Namespaces);

}  // namespace testsupport
