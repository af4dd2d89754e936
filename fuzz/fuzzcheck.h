// Checks shared by the fuzz targets: turning arbitrary bytes into text an XML document may hold,
// well-formedness of produced documents with libxml2, JSON with nlohmann/json, the shape of a CSV
// text, and reporting a failed check.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace fuzzcheck {

// Prints what failed, the input and the output (escaped, cut to a readable length) and aborts, so
// that libFuzzer keeps the input as a crash.
[[noreturn]] void Fail(std::string_view What, std::string_view Input, std::string_view Output);

// The bytes as valid UTF-8 holding only characters XML 1.0 allows (TAB, LF, CR, U+0020 and up,
// no surrogates, no U+FFFE/U+FFFF). Every byte that cannot start such a character becomes '?', so
// mutations of the input still move the text.
std::string XmlText(const uint8_t* Data, size_t Size);

// True when Document parses as well-formed XML (no network, no messages). With CheckNamespaces
// every prefix must also be declared. Why gets libxml2's message otherwise.
bool WellFormed(std::string_view Document, bool CheckNamespaces, std::string* Why = nullptr);

// The character data of the root element of a well-formed document (all text nodes, references
// resolved); empty when it does not parse.
std::string RootText(std::string_view Document);

// The value of attribute Name of the root element; empty when missing or not parseable.
std::string RootAttribute(std::string_view Document, const char* Name);

// Text as an XML reader reports it: CR LF and lone CR become LF.
std::string NormalizedNewlines(std::string_view Text);

// Reference is "&...;". True when it is one a reader resolves without a DTD: amp, lt, gt, quot,
// apos, or a character reference to a character XML allows.
bool IsAcceptedReference(std::string_view Reference);

// True when Text parses as one JSON value (RFC 8259, strings valid UTF-8); Why gets the parser's
// message otherwise.
bool ParsesAsJson(std::string_view Text, std::string* Why = nullptr);

// The integer at Pointer (a JSON pointer such as "/0/records") of the JSON Text; nullopt when Text
// does not parse or holds no integer there.
std::optional<int64_t> JsonInteger(std::string_view Text, const std::string& Pointer);

// What keeps Csv from being exactly Rows rows of Fields unquoted fields each, every row ended by
// CR LF and no CR or LF elsewhere; empty when it is that.
std::string CsvShapeProblem(std::string_view Csv, size_t Rows, size_t Fields);

}  // namespace fuzzcheck
