// Cell texts and comments as XML character data for the spreadsheet writers: plain text escaped,
// balanced markup tags of rich text ("<B>..</B>", "<Font html:Color='#FF0000'>..</Font>") kept.
#pragma once

#include <string>

// Turns a cell text or comment into XML character data. Balanced markup tags such as
// "<B>..</B>" or "<Font html:Color='#FF0000'>..</Font>" are kept as they are (HasMarkup is then
// true); everything else is escaped: CR LF and lone LF become "&#10;", a lone CR stays, quotes
// and '>' become references, '&' is kept only where it begins a reference, and a tag that is
// malformed, self-closing or unbalanced is written escaped. Characters an XML document cannot
// hold become U+FFFD first, as XmlSafeText (tabulon/xml/ksspxml.h) replaces them, kept tags included.
// Never fails, never reads outside Text. A text without any of < > & " ' CR LF, control
// characters and non-ASCII bytes comes back unchanged.
std::string RichTextToXML(const std::string& Text, bool& HasMarkup);
// The same, appending to Output (lets a writer reuse one buffer for every cell).
void AppendRichTextToXML(const std::string& Text, std::string& Output, bool& HasMarkup);
