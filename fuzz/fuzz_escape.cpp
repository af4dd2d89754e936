// EscapeXml, XmlSafeText and AppendAmpersand on any bytes. The first byte picks AlwaysEscapeAmp;
// the rest is the text as it comes, controls and bytes that are not UTF-8 included.
//
// Checks: the escaped text is well-formed both as element content and as an attribute value;
// with AlwaysEscapeAmp a reader gets back the text with every character a document cannot hold
// replaced (XmlSafeText), and a text that holds none comes back exactly; XmlSafeText gives text
// it leaves alone; AppendAmpersand keeps an ampersand bare exactly before a reference a reader
// resolves.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzzcheck.h"
#include "tabulon/xml/ksspxml.h"

namespace {

bool IsDelimiter(char C) {
  return C == '\t' || C == '\n' || C == '\r' || C == ' ' || C == '"' || C == '&' || C == '\'' || C == '<' ||
         C == '>';
}

// Checks what AppendAmpersand appended for the '&' at the 0-based index At: a bare '&' only where
// a reference a reader resolves follows (else the document is rejected), and "&amp;" only where
// none does (else its character would be written as the reference's text).
void CheckAmpersand(const std::string& Text, size_t At, const std::string& Appended) {
  size_t end = At + 1;
  while (end < Text.size() && Text[end] != ';' && !IsDelimiter(Text[end])) ++end;
  const bool reference = end < Text.size() && Text[end] == ';';
  const std::string candidate = reference ? Text.substr(At, end - At + 1) : std::string();
  const bool resolvable = reference && fuzzcheck::IsAcceptedReference(candidate);
  const bool ok = Appended == "&" ? resolvable : Appended == "&amp;" && !resolvable;
  if (!ok)
    fuzzcheck::Fail("AppendAmpersand at " + std::to_string(At + 1) + " appended " + Appended + " before " + candidate,
                    Text, Appended);
}

void CheckWellFormed(const std::string& Text, const std::string& Escaped, const char* Wrapper) {
  const std::string xml = Wrapper[0] == 'e' ? "<r>" + Escaped + "</r>" : "<r a=\"" + Escaped + "\" b='" + Escaped + "'/>";
  std::string why;
  if (!fuzzcheck::WellFormed(xml, false, &why))
    fuzzcheck::Fail(std::string("escaped text is not well-formed as ") + Wrapper + ": " + why, Text, xml);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  if (Size == 0) return 0;
  const bool alwaysEscapeAmp = Data[0] & 1;
  const std::string text(reinterpret_cast<const char*>(Data + 1), Size - 1);

  const std::string safe = XmlSafeText(text);
  if (!IsXmlSafeText(safe) || XmlSafeText(safe) != safe) fuzzcheck::Fail("XmlSafeText left something to replace", text, safe);
  if (fuzzcheck::XmlText(Data + 1, Size - 1) == text && safe != text)
    fuzzcheck::Fail("XmlSafeText changed a text a document may hold", text, safe);

  const std::string escaped = EscapeXml(text, alwaysEscapeAmp);
  CheckWellFormed(text, escaped, "element content");
  CheckWellFormed(text, escaped, "attribute value");
  if (alwaysEscapeAmp) {
    const std::string back = fuzzcheck::RootText("<r>" + escaped + "</r>");
    if (back != fuzzcheck::NormalizedNewlines(safe))
      fuzzcheck::Fail("a reader does not get the escaped text back", text, escaped);
    std::string appended;
    AppendEscapedXml(appended, text);
    if (appended != escaped) fuzzcheck::Fail("AppendEscapedXml differs from EscapeXml(Text, true)", text, appended);
  }

  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '&') continue;
    std::string out;
    AppendAmpersand(text, static_cast<int>(i + 1), out);
    CheckAmpersand(text, i, out);
  }
  return 0;
}
