/*
 * Parses XML with libxml2 through TDoc, decodes UTF-8 with Utf8Sequence and AllowedCodePoint for
 * XmlText and IsAcceptedReference, and checks JSON with nlohmann/json and CSV by scanning rows.
 * Fail prints inputs through Printable and aborts. Each XML check parses its document anew, and
 * the parse lives exactly as long as the TDoc in that call.
 */
#include "fuzz/fuzzcheck.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>

namespace fuzzcheck {

namespace {

// Nothing is fetched from the network and libxml2 prints nothing; errors are still recorded in the
// context, where WellFormed reads them.
constexpr int kParseOptions = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;

// Backslash is doubled so a printed "\x0A" always stands for one byte. Example: a tab gives
// "\x09". Past Limit the text stops and the full size follows, such as "...(900 bytes)".
std::string Printable(std::string_view Text, size_t Limit) {
  std::string out;
  for (size_t i = 0; i < Text.size() && i < Limit; ++i) {
    const unsigned char c = static_cast<unsigned char>(Text[i]);
    if (c == '\\') {
      out += "\\\\";
    } else if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else {
      // "\xFF" plus its terminator needs five of the eight bytes.
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    }
  }
  if (Text.size() > Limit) out += "...(" + std::to_string(Text.size()) + " bytes)";
  return out;
}

// The XML 1.0 Char set: TAB, LF, CR, U+0020 and up, minus surrogates and U+FFFE/U+FFFF, up to
// U+10FFFF.
bool AllowedCodePoint(uint32_t C) {
  if (C == 0x9 || C == 0xA || C == 0xD) return true;
  if (C < 0x20) return false;
  if (C >= 0xD800 && C <= 0xDFFF) return false;
  if (C == 0xFFFE || C == 0xFFFF) return false;
  return C <= 0x10FFFF;
}

// Length of the valid UTF-8 sequence at P (0 when invalid) and its code point.
size_t Utf8Sequence(const uint8_t* P, size_t Left, uint32_t& Code) {
  const uint8_t b = P[0];
  size_t length = 0;
  uint32_t min = 0;
  if (b < 0x80) {
    Code = b;
    return 1;
  } else if ((b & 0xE0) == 0xC0) {
    length = 2, Code = b & 0x1F, min = 0x80;
  } else if ((b & 0xF0) == 0xE0) {
    length = 3, Code = b & 0x0F, min = 0x800;
  } else if ((b & 0xF8) == 0xF0) {
    length = 4, Code = b & 0x07, min = 0x10000;
  } else {
    // Bytes 0x80 to 0xBF (a lone continuation byte) and 0xF8 to 0xFF cannot start a sequence.
    return 0;
  }
  // A sequence running past the end counts as invalid rather than being read beyond it.
  if (length > Left) return 0;
  for (size_t i = 1; i < length; ++i) {
    if ((P[i] & 0xC0) != 0x80) return 0;
    Code = (Code << 6) | (P[i] & 0x3F);
  }
  // Overlong forms are rejected. Example: C0 80 decodes to 0, below 0x80, and gives 0.
  return Code < min ? 0 : length;
}

// The context is kept past the parse so WellFormed can read its flags and lastError. Copying is
// deleted so each pointer is freed exactly once.
struct TDoc {
  xmlParserCtxtPtr Context = nullptr;
  xmlDocPtr Doc = nullptr;
  explicit TDoc(std::string_view Text) {
    Context = xmlNewParserCtxt();
    if (Context)
      Doc = xmlCtxtReadMemory(Context, Text.data(), static_cast<int>(Text.size()), "fuzz.xml", nullptr,
                              kParseOptions);
  }
  ~TDoc() {
    if (Doc) xmlFreeDoc(Doc);
    if (Context) xmlFreeParserCtxt(Context);
  }
  TDoc(const TDoc&) = delete;
  TDoc& operator=(const TDoc&) = delete;
};

}  // namespace

void Fail(std::string_view What, std::string_view Input, std::string_view Output) {
  std::fprintf(stderr, "\n==== fuzz check failed: %.*s\ninput : %s\noutput: %s\n", static_cast<int>(What.size()),
               What.data(), Printable(Input, 600).c_str(), Printable(Output, 2000).c_str());
  std::abort();
}

std::string XmlText(const uint8_t* Data, size_t Size) {
  std::string out;
  out.reserve(Size);
  size_t i = 0;
  while (i < Size) {
    uint32_t code = 0;
    const size_t length = Utf8Sequence(Data + i, Size - i, code);
    if (length == 0 || !AllowedCodePoint(code)) {
      out += '?';
      ++i;
      continue;
    }
    out.append(reinterpret_cast<const char*>(Data + i), length);
    i += length;
  }
  return out;
}

bool WellFormed(std::string_view Document, bool CheckNamespaces, std::string* Why) {
  TDoc doc(Document);
  // A context that cannot be allocated reports failure without filling Why.
  if (!doc.Context) return false;
  const bool ok = doc.Doc && doc.Context->wellFormed && (!CheckNamespaces || doc.Context->nsWellFormed);
  if (!ok && Why) {
    const xmlError& error = doc.Context->lastError;
    *Why = "libxml2 error " + std::to_string(error.code) + " at line " + std::to_string(error.line) + ": " +
           (error.message ? error.message : "(no message)");
  }
  return ok;
}

// An empty result means both "did not parse" and "root holds no text".
std::string RootText(std::string_view Document) {
  TDoc doc(Document);
  if (!doc.Doc) return {};
  xmlChar* content = xmlNodeGetContent(xmlDocGetRootElement(doc.Doc));
  std::string text = content ? reinterpret_cast<const char*>(content) : "";
  xmlFree(content);
  return text;
}

std::string RootAttribute(std::string_view Document, const char* Name) {
  TDoc doc(Document);
  if (!doc.Doc) return {};
  xmlChar* value = xmlGetProp(xmlDocGetRootElement(doc.Doc), reinterpret_cast<const xmlChar*>(Name));
  std::string text = value ? reinterpret_cast<const char*>(value) : "";
  xmlFree(value);
  return text;
}

// Example: "a\r\nb\rc" becomes "a\nb\nc"; a CR LF pair gives a single LF.
std::string NormalizedNewlines(std::string_view Text) {
  std::string out;
  out.reserve(Text.size());
  for (size_t i = 0; i < Text.size(); ++i) {
    if (Text[i] == '\r') {
      out += '\n';
      if (i + 1 < Text.size() && Text[i + 1] == '\n') ++i;
    } else {
      out += Text[i];
    }
  }
  return out;
}

bool IsAcceptedReference(std::string_view Reference) {
  // Reference is "&...;".
  if (Reference.size() < 3 || Reference.front() != '&' || Reference.back() != ';') return false;
  const std::string_view name = Reference.substr(1, Reference.size() - 2);
  if (name == "amp" || name == "lt" || name == "gt" || name == "quot" || name == "apos") return true;
  // Only a lowercase 'x' marks hex, so "&#X41;" fails on the 'X' digit.
  if (name.size() < 2 || name[0] != '#') return false;
  const bool hex = name[1] == 'x';
  const std::string_view digits = name.substr(hex ? 2 : 1);
  if (digits.empty()) return false;
  uint64_t code = 0;
  for (const char c : digits) {
    int digit = -1;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (hex && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    else if (hex && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    if (digit < 0) return false;
    code = code * (hex ? 16 : 10) + static_cast<uint64_t>(digit);
    // Stopping past U+10FFFF keeps a long run of digits from overflowing code. Leading zeros, as
    // in "&#00065;", are accepted.
    if (code > 0x10FFFF) return false;
  }
  return AllowedCodePoint(static_cast<uint32_t>(code));
}

bool ParsesAsJson(std::string_view Text, std::string* Why) {
  try {
    (void)nlohmann::json::parse(Text);
    return true;
  } catch (const nlohmann::json::exception& e) {
    if (Why) *Why = e.what();
    return false;
  }
}

std::optional<int64_t> JsonInteger(std::string_view Text, const std::string& Pointer) {
  // With exceptions off, a parse failure yields a discarded value instead of throwing.
  const nlohmann::json value = nlohmann::json::parse(Text, nullptr, false);
  if (value.is_discarded()) return std::nullopt;
  // A Pointer that is not a valid JSON pointer, for example one not starting with '/', throws
  // here.
  const nlohmann::json::json_pointer pointer(Pointer);
  if (!value.contains(pointer) || !value.at(pointer).is_number_integer()) return std::nullopt;
  return value.at(pointer).get<int64_t>();
}

// Example: "a,b\r\nc,d\r\n" with Rows 2 and Fields 2 gives an empty string. An empty row counts as
// one field, and an empty Csv passes only with Rows 0.
std::string CsvShapeProblem(std::string_view Csv, size_t Rows, size_t Fields) {
  size_t row = 0;
  while (!Csv.empty()) {
    const size_t end = Csv.find("\r\n");
    if (end == std::string_view::npos) return "row " + std::to_string(row) + " has no CR LF";
    const std::string_view text = Csv.substr(0, end);
    if (text.find_first_of("\r\n\"") != std::string_view::npos)
      return "row " + std::to_string(row) + " holds a CR, an LF or a quote";
    // Fields are counted as commas plus one, which holds because quotes were rejected above.
    const size_t fields = static_cast<size_t>(std::count(text.begin(), text.end(), ',')) + 1;
    if (fields != Fields)
      return "row " + std::to_string(row) + " has " + std::to_string(fields) + " fields, not " + std::to_string(Fields);
    Csv.remove_prefix(end + 2);
    ++row;
  }
  if (row != Rows) return std::to_string(row) + " rows, not " + std::to_string(Rows);
  return {};
}

}  // namespace fuzzcheck
