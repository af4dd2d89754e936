// The published schemas kept in tests/schemas, and validation against them with libxml2. Tests
// read them from the repository only; a schema that is missing or does not parse throws, so that
// the test that needs it fails instead of passing unchecked.
#pragma once

#include <filesystem>
#include <string>

namespace testsupport {

enum class TSchema {
  OpenDocument12,  // RELAX NG, for content.xml, styles.xml and meta.xml
  Kml22,           // XML Schema with its Atom and xAL imports
  Gpx11,           // XML Schema
};

// The schema's main file; throws std::runtime_error when it is not there.
std::filesystem::path SchemaPath(TSchema Schema);

// "" when Document is valid against Schema, else the parser's or the validator's messages.
// Throws std::runtime_error when the schema cannot be read or parsed. Parsed schemas are kept
// for the rest of the process (the OpenDocument one takes a noticeable time to parse).
std::string ValidateAgainstSchema(TSchema Schema, const std::string& Document);

}  // namespace testsupport
