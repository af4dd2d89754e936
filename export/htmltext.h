// The pieces of the self-contained HTML pages that ventorel writes (the flight page, and pages that
// gather flights): escaped text, the document's head with a policy that lets nothing load from
// elsewhere, and data for the page's script.
#pragma once

#include <span>
#include <string>
#include <string_view>

// Text (UTF-8) as HTML character data or a quoted attribute value: &, <, >, " and ' as
// references, and the characters HTML does not allow in a document (controls other than tab, LF
// and CR, DEL, the C1 controls, noncharacters) as U+FFFD. Bytes that are not UTF-8 pass as they
// are: give names through OneLineFileName (export/valuetext.h) first.
void AppendHtmlText(std::string& Out, std::string_view Text);
std::string HtmlText(std::string_view Text);

struct THtmlHead {
  std::string_view Title;                          // plain text, escaped here
  std::span<const std::string_view> Styles;        // CSS texts, one <style> each
  std::span<const std::string_view> ScriptHashes;  // "sha256-<base64>" of each inline script
};

// "<!DOCTYPE html>" up to and including "<body>": the language (English), the character set
// (UTF-8), a viewport for phones, and a Content-Security-Policy that loads nothing from anywhere
// (no script, style, font, image, frame or connection) but the page's own styles and the inline
// scripts of ScriptHashes.
void AppendHtmlHead(std::string& Out, const THtmlHead& Head);
// "</body></html>" and the final line end.
void AppendHtmlEnd(std::string& Out);

// An inline script element around Script, which must hold no "</script" (its hash is in the head).
void AppendInlineScript(std::string& Out, std::string_view Script);
// A data block for the page's script, <script type="application/json" id="Id">: Json with every
// "<" written as \u003c, so that nothing in it ends the element or opens a comment.
void AppendJsonData(std::string& Out, std::string_view Id, std::string_view Json);
