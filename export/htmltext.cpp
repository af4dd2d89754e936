/*
 * Escapes UTF-8 text for HTML and builds the fixed pieces of a self-contained page. AppendHtmlText
 * reads the text one UTF-8 sequence at a time: the five markup characters become references,
 * well-formed sequences for forbidden characters become U+FFFD, and single bytes that start no
 * valid sequence are copied unchanged. A page is AppendHtmlHead, then body content such as inline
 * scripts and JSON data blocks, then AppendHtmlEnd.
 */
#include "export/htmltext.h"

#include <cstdint>

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// The length of the UTF-8 sequence starting with Lead (1 for a byte that starts none).
size_t SequenceLength(unsigned char Lead) {
  // Continuation bytes, the leads 0xC0, 0xC1 and every byte from 0xF5 up fall through to 1.
  if (Lead >= 0xF0 && Lead <= 0xF4) return 4;
  if (Lead >= 0xE0 && Lead <= 0xEF) return 3;
  if (Lead >= 0xC2 && Lead <= 0xDF) return 2;
  return 1;
}

bool IsContinuation(unsigned char Byte) { return (Byte & 0xC0) == 0x80; }

uint32_t CodePoint(std::string_view Sequence) {
  const auto byte = [&](size_t i) { return static_cast<uint32_t>(static_cast<unsigned char>(Sequence[i])); };
  switch (Sequence.size()) {
    case 2: return (byte(0) & 0x1F) << 6 | (byte(1) & 0x3F);
    case 3: return (byte(0) & 0x0F) << 12 | (byte(1) & 0x3F) << 6 | (byte(2) & 0x3F);
    default: return (byte(0) & 0x07) << 18 | (byte(1) & 0x3F) << 12 | (byte(2) & 0x3F) << 6 | (byte(3) & 0x3F);
  }
}

// Characters an HTML document must not hold: controls but tab, LF, FF and CR; DEL and the C1
// controls; the noncharacters U+FDD0..U+FDEF and U+xFFFE, U+xFFFF of every plane.
bool IsForbidden(uint32_t C) {
  if (C < 0x20) return C != '\t' && C != '\n' && C != '\f' && C != '\r';
  if (C >= 0x7F && C <= 0x9F) return true;
  if (C >= 0xFDD0 && C <= 0xFDEF) return true;
  // Masking off the lowest bit catches both noncharacters of each plane: 0x1FFFF & 0xFFFE gives
  // 0xFFFE.
  return (C & 0xFFFE) == 0xFFFE;
}

}  // namespace

void AppendHtmlText(std::string& Out, std::string_view Text) {
  for (size_t i = 0; i < Text.size();) {
    const unsigned char lead = static_cast<unsigned char>(Text[i]);
    switch (lead) {
      case '&': Out += "&amp;"; ++i; continue;
      case '<': Out += "&lt;"; ++i; continue;
      case '>': Out += "&gt;"; ++i; continue;
      case '"': Out += "&quot;"; ++i; continue;
      case '\'': Out += "&#39;"; ++i; continue;
      default: break;
    }
    size_t length = SequenceLength(lead);
    // A sequence cut short by the end of the text counts as one byte, so a trailing 0xE2 is never
    // read past.
    if (i + length > Text.size()) length = 1;
    for (size_t k = 1; k < length; ++k)
      if (!IsContinuation(static_cast<unsigned char>(Text[i + k]))) length = 1;
    const std::string_view sequence = Text.substr(i, length);
    // A byte below 0x80 is its own code point, so controls such as 0x01 still reach IsForbidden.
    const uint32_t code = length == 1 ? lead : CodePoint(sequence);
    if (length == 1 && lead >= 0x80) {
      Out += sequence;  // not UTF-8: the caller's to clean
    } else if (IsForbidden(code)) {
      Out += kReplacement;
    } else {
      Out += sequence;
    }
    i += length;
  }
}

std::string HtmlText(std::string_view Text) {
  std::string out;
  AppendHtmlText(out, Text);
  return out;
}

void AppendHtmlHead(std::string& Out, const THtmlHead& Head) {
  Out +=
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
      "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src 'unsafe-inline'; "
      "base-uri 'none'; form-action 'none'; script-src";
  // With no hashes the policy allows no script at all.
  if (Head.ScriptHashes.empty()) Out += " 'none'";
  for (const std::string_view hash : Head.ScriptHashes) {
    Out += " '";
    Out += hash;
    Out += '\'';
  }
  Out += "\">\n<title>";
  AppendHtmlText(Out, Head.Title);
  Out += "</title>\n";
  for (const std::string_view style : Head.Styles) {
    Out += "<style>";
    Out += style;
    Out += "</style>\n";
  }
  Out += "</head>\n<body>\n";
}

void AppendHtmlEnd(std::string& Out) { Out += "</body>\n</html>\n"; }

void AppendInlineScript(std::string& Out, std::string_view Script) {
  Out += "<script>";
  Out += Script;
  Out += "</script>\n";
}

void AppendJsonData(std::string& Out, std::string_view Id, std::string_view Json) {
  Out += "<script type=\"application/json\" id=\"";
  // The id sits in a quoted attribute, so it is escaped like text.
  AppendHtmlText(Out, Id);
  Out += "\">";
  for (const char c : Json) {
    // In a JSON string the escape decodes to '<' again, while the raw text can no longer hold
    // "</script" or "<!--".
    if (c == '<') {
      Out += "\\u003c";
    } else {
      Out += c;
    }
  }
  Out += "</script>\n";
}
