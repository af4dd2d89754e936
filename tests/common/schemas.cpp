/*
 * Finds the schema files under the source tree, keeps each schema that parses for the rest of the
 * process, and validates documents against it with libxml2. SchemaPath maps an enumerator to its
 * file through RelativePath and checks that the file exists. Parsed holds a locked cache and calls
 * Parse on the first request for each schema. ValidateAgainstSchema parses the document, then runs
 * the RELAX NG or XML Schema validator that matches the cached entry. Messages from both parsers
 * and validators are collected into strings through CollectXmlError.
 */
#include "tests/common/schemas.h"

#include <libxml/relaxng.h>
#include <libxml/xmlschemas.h>

#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>

#include "tests/common/xmldoc.h"

namespace testsupport {

namespace {

struct TRelaxNGDeleter {
  void operator()(xmlRelaxNG* Schema) const { xmlRelaxNGFree(Schema); }
};
struct TXsdDeleter {
  void operator()(xmlSchema* Schema) const { xmlSchemaFree(Schema); }
};

// One parsed schema: RELAX NG or XML Schema.
struct TParsedSchema {
  // Parse sets exactly one of these: RelaxNG for OpenDocument12 and Xsd for the other two.
  // ValidateAgainstSchema chooses the validator by whichever one is non-null.
  std::unique_ptr<xmlRelaxNG, TRelaxNGDeleter> RelaxNG;
  std::unique_ptr<xmlSchema, TXsdDeleter> Xsd;
};

const char* RelativePath(TSchema Schema) {
  switch (Schema) {
    case TSchema::OpenDocument12: return "OpenDocument-v1.2-os-schema.rng";
    case TSchema::Kml22: return "kml22/ogckml22.xsd";
    case TSchema::Gpx11: return "gpx11/gpx.xsd";
  }
  // Reached only for a value outside the three enumerators, such as an integer cast to TSchema.
  throw std::logic_error("unknown schema");
}

TParsedSchema Parse(TSchema Schema) {
  const std::string path = SchemaPath(Schema).string();
  std::string errors;
  TParsedSchema parsed;
  if (Schema == TSchema::OpenDocument12) {
    xmlRelaxNGParserCtxtPtr parser = xmlRelaxNGNewParserCtxt(path.c_str());
    xmlRelaxNGSetParserStructuredErrors(parser, CollectXmlError, &errors);
    parsed.RelaxNG.reset(xmlRelaxNGParse(parser));
    xmlRelaxNGFreeParserCtxt(parser);
    // The parser context is already freed here, but errors holds every message it produced, so the
    // exception carries them.
    if (!parsed.RelaxNG) throw std::runtime_error("cannot parse the schema " + path + ": " + errors);
  } else {
    xmlSchemaParserCtxtPtr parser = xmlSchemaNewParserCtxt(path.c_str());
    xmlSchemaSetParserStructuredErrors(parser, CollectXmlError, &errors);
    parsed.Xsd.reset(xmlSchemaParse(parser));
    xmlSchemaFreeParserCtxt(parser);
    if (!parsed.Xsd) throw std::runtime_error("cannot parse the schema " + path + ": " + errors);
  }
  return parsed;
}

const TParsedSchema& Parsed(TSchema Schema) {
  static std::mutex mutex;
  static std::map<TSchema, TParsedSchema> cache;
  // The lock is held across Parse, so a second thread asking for any schema waits for the first
  // parse to finish instead of parsing the same schema twice.
  const std::lock_guard<std::mutex> lock(mutex);
  auto found = cache.find(Schema);
  // std::map never moves its elements on insertion, so the returned reference stays valid for the
  // process. A Parse that throws inserts nothing, and the next call tries again.
  if (found == cache.end()) found = cache.emplace(Schema, Parse(Schema)).first;
  return found->second;
}

}  // namespace

std::filesystem::path SchemaPath(TSchema Schema) {
  const std::filesystem::path path = std::filesystem::path(VENTOREL_SOURCE_DIR) / "tests" / "schemas" / RelativePath(Schema);
  if (!std::filesystem::is_regular_file(path)) throw std::runtime_error("schema not found: " + path.string());
  return path;
}

std::string ValidateAgainstSchema(TSchema Schema, const std::string& Document) {
  const TParsedSchema& schema = Parsed(Schema);
  std::string errors;
  const TXmlDoc doc = ParseXml(Document, errors);
  if (!doc) return "not well-formed: " + errors;
  // A successful parse leaves only warnings here; clearing them keeps the result for a valid
  // document empty.
  errors.clear();  // warnings of the parser
  int result = 0;
  if (schema.RelaxNG) {
    xmlRelaxNGValidCtxtPtr context = xmlRelaxNGNewValidCtxt(schema.RelaxNG.get());
    xmlRelaxNGSetValidStructuredErrors(context, CollectXmlError, &errors);
    result = xmlRelaxNGValidateDoc(context, doc.get());
    xmlRelaxNGFreeValidCtxt(context);
  } else {
    xmlSchemaValidCtxtPtr context = xmlSchemaNewValidCtxt(schema.Xsd.get());
    xmlSchemaSetValidStructuredErrors(context, CollectXmlError, &errors);
    result = xmlSchemaValidateDoc(context, doc.get());
    xmlSchemaFreeValidCtxt(context);
  }
  // Without this, a failing result with no message would read as valid. Any nonzero result,
  // including negative internal-error codes, gives a non-empty string.
  if (result != 0 && errors.empty()) errors = "invalid";
  return errors;
}

}  // namespace testsupport
