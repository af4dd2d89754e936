// EscapeXml and AppendAmpersand on any text. The first byte picks AlwaysEscapeAmp; the rest is
// the text, made into characters an XML document may hold (the escaper copies every other byte
// unchanged, so bytes outside that set would say nothing about escaping).
//
// Checks: the escaped text is well-formed both as element content and as an attribute value;
// with AlwaysEscapeAmp a reader gets the text back exactly; AppendAmpersand appends "&" exactly
// when a ';' comes before any delimiter and "&amp;" otherwise.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzzcheck.h"
#include "tabulon/ksspxml.h"

namespace {

bool IsDelimiter(char C) {
  return C == '\t' || C == '\n' || C == '\r' || C == ' ' || C == '"' || C == '&' || C == '\'' || C == '<' ||
         C == '>';
}

// What AppendAmpersand must append for the '&' at the 0-based index At.
std::string ExpectedAmpersand(const std::string& Text, size_t At) {
  for (size_t i = At + 1; i < Text.size(); ++i) {
    if (Text[i] == ';') return "&";
    if (IsDelimiter(Text[i])) break;
  }
  return "&amp;";
}

void CheckWellFormed(const std::string& Text, const std::string& Escaped, const char* Wrapper) {
  const std::string xml = Wrapper[0] == 'e' ? "<r>" + Escaped + "</r>" : "<r a=\"" + Escaped + "\" b='" + Escaped + "'/>";
  const std::string checked = fuzzcheck::Strict() ? xml : fuzzcheck::WithoutRejectedReferences(xml);
  std::string why;
  if (!fuzzcheck::WellFormed(checked, false, &why))
    fuzzcheck::Fail(std::string("escaped text is not well-formed as ") + Wrapper + ": " + why, Text, xml);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  if (Size == 0) return 0;
  const bool alwaysEscapeAmp = Data[0] & 1;
  const std::string text = fuzzcheck::XmlText(Data + 1, Size - 1);

  const std::string escaped = EscapeXml(text, alwaysEscapeAmp);
  CheckWellFormed(text, escaped, "element content");
  CheckWellFormed(text, escaped, "attribute value");
  if (alwaysEscapeAmp) {
    const std::string back = fuzzcheck::RootText("<r>" + escaped + "</r>");
    if (back != fuzzcheck::NormalizedNewlines(text))
      fuzzcheck::Fail("a reader does not get the escaped text back", text, escaped);
    std::string appended;
    AppendEscapedXml(appended, text);
    if (appended != escaped) fuzzcheck::Fail("AppendEscapedXml differs from EscapeXml(Text, true)", text, appended);
  }

  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '&') continue;
    std::string out = "x";
    AppendAmpersand(text, static_cast<int>(i + 1), out);
    if (out != "x" + ExpectedAmpersand(text, i))
      fuzzcheck::Fail("AppendAmpersand at " + std::to_string(i + 1) + " appended the wrong text", text, out);
  }
  return 0;
}
