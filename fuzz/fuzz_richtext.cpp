// RichTextToXML on any cell text, controls and bytes that are not UTF-8 included.
//
// Checks: the result is well-formed character data inside an element that declares the html
// prefix rich cell data uses; AppendRichTextToXML appends the same text; a text without markup
// and without '&' comes back to a reader as XmlSafeText made it (line breaks as the reader reports
// them); a text a document may hold without any of < > & " ' CR LF is returned unchanged.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzzcheck.h"
#include "tabulon/excelxml/excelxml.h"
#include "tabulon/richtext/richtext.h"
#include "tabulon/xml/ksspxml.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::string text(reinterpret_cast<const char*>(Data), Size);
  bool hasMarkup = false;
  const std::string converted = RichTextToXML(text, hasMarkup);

  const std::string xml = std::string("<Data xmlns:html=\"") + kExcelHtmlNamespace + "\">" + converted + "</Data>";
  std::string why;
  if (!fuzzcheck::WellFormed(xml, false, &why))
    fuzzcheck::Fail("RichTextToXML gave text that is not well-formed: " + why, text, converted);

  std::string appended = "prefix";
  bool appendedMarkup = false;
  AppendRichTextToXML(text, appended, appendedMarkup);
  if (appended != "prefix" + converted || appendedMarkup != hasMarkup)
    fuzzcheck::Fail("AppendRichTextToXML differs from RichTextToXML", text, appended);

  if (text.find_first_of("<>&\"'\r\n") == std::string::npos && fuzzcheck::XmlText(Data, Size) == text &&
      (converted != text || hasMarkup))
    fuzzcheck::Fail("a plain text was changed", text, converted);
  if (!hasMarkup && text.find('&') == std::string::npos &&
      fuzzcheck::RootText(xml) != fuzzcheck::NormalizedNewlines(XmlSafeText(text)))
    fuzzcheck::Fail("a reader does not get a text without markup back", text, converted);
  return 0;
}
