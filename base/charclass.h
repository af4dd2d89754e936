// One table of byte classes for every character test of the code base: escaping, the
// classification of cell texts, rich-text and formula parsing, number texts. Each byte has a set
// of flags; a test is one table load and a mask, and a loop that looks for any of several classes
// ORs the flags of its bytes. Bytes from 0x80 up are UTF-8 lead and continuation bytes: they are
// name characters for XML (the names the writers check are ASCII or UTF-8) and kCharNonAscii.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

using TCharClass = uint16_t;

// What a writer must look at before a text can stand in an XML document.
//
// " ' < > &: replaced by a reference when a text or an attribute value is escaped.
constexpr TCharClass kCharEscape = 1 << 0;
// CR and LF.
constexpr TCharClass kCharLineEnd = 1 << 1;
// C0 controls other than TAB, LF and CR: XML 1.0 allows them nowhere in a document.
constexpr TCharClass kCharForbiddenControl = 1 << 2;
// 0x80..0xFF: part of a UTF-8 sequence, which may be ill-formed or a character XML forbids.
constexpr TCharClass kCharNonAscii = 1 << 3;
// Bytes that may have to be replaced before a text can stand in a UTF-8 document.
constexpr TCharClass kCharXmlUnsafe = kCharForbiddenControl | kCharNonAscii;
// Bytes an escaped text (an attribute value, an element text) cannot copy as they stand.
constexpr TCharClass kCharNeedsEscape = kCharEscape | kCharXmlUnsafe;
// Everything a writer must look at in a cell text before it copies the text as it stands.
constexpr TCharClass kCharNeedsXmlCare = kCharNeedsEscape | kCharLineEnd;

// Numbers.
//
// 0-9.
constexpr TCharClass kCharDigit = 1 << 4;
// 0-9, A-F, a-f.
constexpr TCharClass kCharHexDigit = 1 << 5;
// A-Z and a-z.
constexpr TCharClass kCharLetter = 1 << 6;

// XML names and the markup around them.
//
// Bytes that may start an XML name: letters, '_', ':' and every non-ASCII byte.
constexpr TCharClass kCharNameStart = 1 << 7;
// Bytes that may continue an XML name: name starts, digits, '-' and '.'.
constexpr TCharClass kCharName = 1 << 8;
// XML white space: space, TAB, CR, LF.
constexpr TCharClass kCharXmlSpace = 1 << 9;
// Bytes up to and including the space (codes 0..32): blank for the cell text readers.
constexpr TCharClass kCharBlank = 1 << 10;
// What ends the search for the ';' of an entity or character reference: XML white space and
// " & ' < >.
constexpr TCharClass kCharReferenceEnd = 1 << 11;

inline constexpr std::array<TCharClass, 256> kCharClasses = [] {
  std::array<TCharClass, 256> table{};
  for (const unsigned char ch : std::string_view("\"'<>&")) table[ch] |= kCharEscape | kCharReferenceEnd;
  table['\r'] |= kCharLineEnd;
  table['\n'] |= kCharLineEnd;
  for (int ch = 0; ch < 0x20; ++ch)
    if (ch != '\t' && ch != '\n' && ch != '\r') table[ch] |= kCharForbiddenControl;
  for (int ch = 0; ch <= 32; ++ch) table[ch] |= kCharBlank;
  for (const unsigned char ch : std::string_view(" \t\r\n")) table[ch] |= kCharXmlSpace | kCharReferenceEnd;
  for (int ch = 0x80; ch <= 0xFF; ++ch) table[ch] |= kCharNonAscii | kCharNameStart | kCharName;
  for (int ch = '0'; ch <= '9'; ++ch) table[ch] |= kCharDigit | kCharHexDigit | kCharName;
  for (int ch = 'A'; ch <= 'Z'; ++ch) table[ch] |= kCharLetter | kCharNameStart | kCharName;
  for (int ch = 'a'; ch <= 'z'; ++ch) table[ch] |= kCharLetter | kCharNameStart | kCharName;
  for (int ch = 'A'; ch <= 'F'; ++ch) table[ch] |= kCharHexDigit;
  for (int ch = 'a'; ch <= 'f'; ++ch) table[ch] |= kCharHexDigit;
  for (const unsigned char ch : std::string_view("_:")) table[ch] |= kCharNameStart | kCharName;
  for (const unsigned char ch : std::string_view("-.")) table[ch] |= kCharName;
  return table;
}();

constexpr TCharClass CharClass(char Ch) { return kCharClasses[static_cast<unsigned char>(Ch)]; }
constexpr bool HasCharClass(char Ch, TCharClass Classes) { return (CharClass(Ch) & Classes) != 0; }

constexpr bool IsDigitChar(char Ch) { return HasCharClass(Ch, kCharDigit); }
constexpr bool IsHexDigitChar(char Ch) { return HasCharClass(Ch, kCharHexDigit); }
constexpr bool IsLetterChar(char Ch) { return HasCharClass(Ch, kCharLetter); }

// The value of a hexadecimal digit (IsHexDigitChar(Ch) must hold): '7' 7, 'b' and 'B' 11.
constexpr int HexDigitValue(char Ch) { return IsDigitChar(Ch) ? Ch - '0' : (Ch | 0x20) - 'a' + 10; }

// The classes found in Text, ORed together: one pass tells which kinds of care a text needs. No
// early exit: on the short texts of the hot paths a branch per byte costs more than the loads.
constexpr TCharClass CharClassesOf(std::string_view Text) {
  unsigned classes = 0;  // a full register: no narrowing on every byte of the hot loop
  const char* p = Text.data();
  const char* const end = p + Text.size();
  // Two bytes a step, no vector code: texts here are a few bytes long.
  for (; end - p >= 2; p += 2) classes |= CharClass(p[0]) | CharClass(p[1]);
  if (p != end) classes |= CharClass(*p);
  return static_cast<TCharClass>(classes);
}
