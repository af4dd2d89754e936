/*
 * Implements the escaping helpers, the ordered attribute list and the buffered XML writer declared
 * in the header. Escaping runs in two passes: EscapedBound sums an upper bound of the output, the
 * caller reserves that room, PutEscaped fills it and the caller trims to the real end, with
 * CleanPrefix letting both skip plain 16-byte blocks. Control and non-ASCII bytes go through
 * XmlUnsafeUnit, which cuts them into UTF-8 units and decides for each unit whether it stays or
 * becomes U+FFFD. The writer builds every piece the same way: ReserveRaw gives room behind the
 * buffered bytes, Put* functions write there, AppendPiece takes the piece in (converted when a
 * converter is set) and FlushIfFull writes the buffer out at the limit. Open elements sit on a
 * stack of reused slots counted by FDepth, which EndElement and Close pop.
 */
#include "tabulon/xml/ksspxml.h"

#include <algorithm>

#include "base/charclass.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// ------------------------------------------------------------------------ XML text

namespace {

// The offset of the first 16-byte block of Text that may hold a byte of kCharNeedsEscape (a
// markup character, a control byte or a non-ASCII byte); blocks before it hold none. Long texts
// (a KML path is megabytes of digits) are mostly plain, so they are checked a block at a time
// instead of byte by byte; the bytes from the offset on are looked at one by one with the table.
inline size_t CleanPrefix(std::string_view Text) {
  size_t i = 0;
#if defined(__SSE2__)
  const __m128i quote = _mm_set1_epi8('"');
  const __m128i apos = _mm_set1_epi8('\'');
  const __m128i less = _mm_set1_epi8('<');
  const __m128i greater = _mm_set1_epi8('>');
  const __m128i amp = _mm_set1_epi8('&');
  // Signed bytes below 0x20: the C0 controls and, as negative numbers, every byte from 0x80 up.
  const __m128i space = _mm_set1_epi8(0x20);
  // Only whole 16-byte blocks are tested here; a tail shorter than 16 bytes is always left to the
  // caller's byte loop, and without SSE2 the result is 0 so every byte is checked one by one.
  for (; i + 16 <= Text.size(); i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Text.data() + i));
    const __m128i markup = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, quote), _mm_cmpeq_epi8(v, apos)),
                                        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, less), _mm_cmpeq_epi8(v, greater)),
                                                     _mm_cmpeq_epi8(v, amp)));
    // The first block holding any flagged byte stops the scan with i at that block's start, so the
    // flagged bytes inside it are still seen by the byte loop.
    if (_mm_movemask_epi8(_mm_or_si128(markup, _mm_cmplt_epi8(v, space))) != 0) break;
  }
#endif
  return i;
}

std::string_view EntityOf(char Ch) {
  switch (Ch) {
    case '"': return "&quot;";
    case '\'': return "&apos;";
    case '<': return "&lt;";
    case '>': return "&gt;";
    // Any other byte, '&' among them, gets "&amp;"; both callers pass only bytes of kCharEscape.
    default: return "&amp;";
  }
}

// The length (at least 1) of the UTF-8 unit at the start of Text, a byte of kCharXmlUnsafe: a
// well-formed sequence, or the longest start of one that could still have become well-formed
// (RFC 3629: no overlong forms, no surrogates, nothing above U+10FFFF), which is replaced as a
// whole. Safe tells whether the unit may stand in a document as it is.
size_t XmlUnsafeUnit(std::string_view Text, bool& Safe) {
  const auto lead = static_cast<unsigned char>(Text[0]);
  Safe = false;
  // Reached only for ASCII bytes of kCharXmlUnsafe; each is a unit of one byte and is never kept.
  if (lead < 0x80) return 1;  // a control XML forbids
  size_t length = 0;
  char32_t code = 0;
  // low..high is the range the second byte must fall in: E0 and F0 raise it to rule out overlong
  // forms, ED lowers it to rule out surrogates and F4 lowers it to stop above U+10FFFF.
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code = lead & 0x0Fu;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code = lead & 0x07u;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    // C0, C1, F5..FF and a stray continuation byte (80..BF) start no sequence and are replaced
    // alone: "\xFF\xFF" gives two units of one byte.
    return 1;
  }
  for (size_t i = 1; i < length; ++i) {
    // A sequence cut short at the end of Text is one unit of the bytes present: "\xE2\x82" returns
    // 2 with Safe false.
    if (i >= Text.size()) return i;
    const auto next = static_cast<unsigned char>(Text[i]);
    // A byte out of range ends the unit before it and starts the next one: in the surrogate
    // "\xED\xA0\x80" 0xA0 exceeds 0x9F, so this returns 1, then 0xA0 and 0x80 each make a unit,
    // three U+FFFD in all.
    if (next < low || next > high) return i;
    code = (code << 6) | (next & 0x3Fu);
    // Only the second byte has a narrowed range; every later one is a plain continuation byte.
    low = 0x80;
    high = 0xBF;
  }
  // A well-formed sequence can still be a character XML forbids: "\xEF\xBF\xBE" decodes to U+FFFE,
  // so its three bytes become one U+FFFD.
  Safe = IsXmlChar(code);
  return length;
}

// The unit at Text[At], a byte of kCharXmlUnsafe, as the document holds it: itself or U+FFFD.
// At moves past it.
std::string_view XmlSafeUnit(std::string_view Text, size_t& At) {
  bool safe = false;
  const size_t length = XmlUnsafeUnit(Text.substr(At), safe);
  // A kept unit is a view into Text and the replacement a view of a constant, so the result lives
  // as long as Text.
  const std::string_view unit = safe ? Text.substr(At, length) : kXmlReplacementChar;
  At += length;
  return unit;
}

// The unit at Text[At], a byte of kCharNeedsEscape, escaped: an entity, U+FFFD or the unit.
std::string_view EscapedUnit(std::string_view Text, size_t& At) {
  // The post-increment moves At past the one markup byte; every other byte takes the UTF-8 path,
  // which moves At by a whole unit.
  if (HasCharClass(Text[At], kCharEscape)) return EntityOf(Text[At++]);
  return XmlSafeUnit(Text, At);
}

// Characters that end the search for the ';' of a reference.
bool EndsReference(char Ch) { return HasCharClass(Ch, kCharReferenceEnd); }

// True for the references a reader resolves without a DTD: the five predefined entities and
// character references to characters XML allows. Anything else ("&;", "&bogus;", "&#0;") would
// make the whole document unreadable. Leading zeros do not count: "&#0000000065;" is an 'A'.
bool IsResolvableReference(std::string_view Name) {
  if (Name == "amp" || Name == "lt" || Name == "gt" || Name == "quot" || Name == "apos") return true;
  if (Name.size() < 2 || Name[0] != '#') return false;
  // Only a lowercase 'x' marks hex: in "#X41" the digits "X41" fail the digit check below, so the
  // reference is refused.
  const bool hex = Name[1] == 'x';
  std::string_view digits = Name.substr(hex ? 2 : 1);
  if (digits.empty()) return false;
  const TCharClass digitClass = hex ? kCharHexDigit : kCharDigit;
  if (!std::all_of(digits.begin(), digits.end(), [&](char Ch) { return HasCharClass(Ch, digitClass); }))
    return false;
  // With only zeros ("#0000") npos is clamped to the size, the digits become empty, code stays 0
  // and IsXmlChar(0) refuses it.
  digits.remove_prefix(std::min(digits.find_first_not_of('0'), digits.size()));
  // U+10FFFF has six hex and seven decimal digits: anything longer is no character, and stopping
  // here keeps the value far from overflowing.
  if (digits.size() > 7) return false;
  char32_t code = 0;
  // HexDigitValue serves both bases because the digits were checked for their base above. Example:
  // "#x41" gives 4 * 16 + 1 = 65, an 'A', which IsXmlChar accepts.
  for (const char ch : digits) code = code * (hex ? 16 : 10) + static_cast<char32_t>(HexDigitValue(ch));
  return IsXmlChar(code);
}

// Any other QuoteChar falls back to '"', so a value is never enclosed in a character that is not a
// quote.
char NormalQuote(char QuoteChar) { return QuoteChar == '\'' ? '\'' : '"'; }

}  // namespace

bool IsXmlChar(char32_t Code) {
  return Code == 0x9 || Code == 0xA || Code == 0xD || (Code >= 0x20 && Code <= 0xD7FF) ||
         (Code >= 0xE000 && Code <= 0xFFFD) || (Code >= 0x10000 && Code <= 0x10FFFF);
}

void AppendXmlSafeText(std::string& Out, std::string_view Text) {
  size_t run = 0;  // start of the bytes not yet copied
  // Bytes outside kCharXmlUnsafe only advance i; they are copied later in one append with the rest
  // of their run.
  for (size_t i = 0; i < Text.size();) {
    if (!HasCharClass(Text[i], kCharXmlUnsafe)) {
      ++i;
      continue;
    }
    Out.append(Text.substr(run, i - run));
    // XmlSafeUnit moves i past the whole unit, so the next run starts right after it.
    Out.append(XmlSafeUnit(Text, i));
    run = i;
  }
  // The last run: all of Text when nothing was unsafe, nothing for an empty Text.
  Out.append(Text.substr(run));
}

std::string XmlSafeText(std::string_view Text) {
  std::string out;
  // The input size is the exact result size when nothing is replaced; a replaced single byte grows
  // to three, so this is only a starting capacity.
  out.reserve(Text.size());
  AppendXmlSafeText(out, Text);
  return out;
}

bool IsXmlSafeText(std::string_view Text) {
  for (size_t i = 0; i < Text.size();) {
    if (!HasCharClass(Text[i], kCharXmlUnsafe)) {
      ++i;
      continue;
    }
    bool safe = false;
    // Units are cut exactly as AppendXmlSafeText cuts them, so the answer agrees with it: any unit
    // that would be replaced makes the text unsafe.
    i += XmlUnsafeUnit(Text.substr(i), safe);
    if (!safe) return false;
  }
  return true;
}

void AppendAmpersand(const std::string& Text, int Pos, std::string& Output) {
  // The characters after the 1-based position Pos start at the 0-based index Pos.
  const size_t start = static_cast<size_t>(std::max(Pos, 0));
  for (size_t i = start; i < Text.size(); ++i) {
    if (Text[i] == ';') {
      if (IsResolvableReference(std::string_view(Text).substr(start, i - start))) {
        Output += '&';
        return;
      }
      // Only the first ';' counts: a name that does not resolve there is not retried at a later
      // one.
      break;
    }
    if (EndsReference(Text[i])) break;
  }
  // Reached when the search hits an ending character ("a & b" at the space), runs off the end with
  // no ';', or the name does not resolve.
  Output += "&amp;";
}

std::string EscapeXml(const std::string& Text, bool AlwaysEscapeAmp) {
  std::string result;
  // Escaping every ampersand needs no look-ahead, so this path measures and fills in place.
  if (AlwaysEscapeAmp) {
    AppendEscapedXml(result, Text);
    return result;
  }
  result.reserve(Text.size());
  for (size_t i = 0; i < Text.size();) {
    const char ch = Text[i];
    if (ch == '&') {
      // Only the '&' is consumed; the name and its ';' go through the following iterations like
      // any other byte.
      AppendAmpersand(Text, static_cast<int>(i + 1), result);
      ++i;
    } else if (HasCharClass(ch, kCharNeedsEscape)) {
      // EscapedUnit advances i itself, by one byte for markup or by a whole UTF-8 unit.
      result += EscapedUnit(Text, i);
    } else {
      result += ch;
      ++i;
    }
  }
  return result;
}

void AppendEscapedXml(std::string& Out, std::string_view Text) {
  // Example: "a<b" gives 3 + 3 = 6, since "&lt;" replaces one byte with four, and the fill writes
  // exactly "a&lt;b".
  const size_t bound = EscapedBound(Text);
  // Equal only when no byte needs escaping, so such a text is appended without the fill.
  if (bound == Text.size()) {
    Out.append(Text);
    return;
  }
  const size_t start = Out.size();
  Out.resize(start + bound);
  char* const end = PutEscaped(Out.data() + start, Text);
  // The bound may exceed what was written: a well-formed "é" is two bytes counted as six and
  // written as two, so Out is trimmed to the real end.
  Out.resize(static_cast<size_t>(end - Out.data()));
}

// ------------------------------------------------------------------ pieces in place

size_t EscapedBound(std::string_view Text) {
  size_t bound = Text.size();
  // The scan starts after the clean blocks, which add nothing beyond their own size.
  for (size_t i = CleanPrefix(Text); i < Text.size(); ++i) {
    const TCharClass classes = CharClass(Text[i]);
    if (!(classes & kCharNeedsEscape)) continue;
    // An entity replaces one byte; U+FFFD (three bytes) replaces at least one.
    bound += classes & kCharEscape ? EntityOf(Text[i]).size() - 1 : kXmlReplacementChar.size() - 1;
  }
  return bound;
}

char* PutEscaped(char* Dest, std::string_view Text) {
  size_t i = CleanPrefix(Text);
  // The clean prefix goes out in one copy; from the first flagged block on, bytes are copied or
  // escaped one unit at a time.
  Dest = PutBytes(Dest, Text.substr(0, i));
  while (i < Text.size()) {
    if (HasCharClass(Text[i], kCharNeedsEscape))
      Dest = PutBytes(Dest, EscapedUnit(Text, i));
    else
      *Dest++ = Text[i++];
  }
  return Dest;
}

// ------------------------------------------------------------------ TKAttributes

TKAttributes::~TKAttributes() { Clear(); }

void TKAttributes::Assign(const TPersistent* Source) {
  const auto* source = dynamic_cast<const TKAttributes*>(Source);
  if (!source) {
    TPersistent::Assign(Source);
    return;
  }
  // Without this check Clear would empty the source before its pairs were read.
  if (source == this) return;
  Clear();
  source->ForEachPair([this](std::string_view Name, std::string_view Value) { Add(Name, Value, false); });
}

void TKAttributes::Clear() { FCount = 0; }

bool TKAttributes::ReplaceValue(std::string_view Name, std::string_view Value) {
  // Only slots 0..FCount-1 are searched, so names left in the spare slots after Clear never match.
  for (int i = 0; i < FCount; ++i) {
    TKAttrArray& pair = FItems[static_cast<size_t>(i)];
    if (pair[0] == Name) {
      pair[1].assign(Value);
      return true;
    }
  }
  return false;
}

void TKAttributes::Add(std::string_view Name, std::string_view Value, bool ReplaceExisting) {
  // An empty Name returns before any replacement, even with ReplaceExisting.
  if (Name.empty() || (ReplaceExisting && ReplaceValue(Name, Value))) return;
  // A spare slot left by Clear is refilled in place, reusing the storage of its strings.
  if (static_cast<size_t>(FCount) < FItems.size()) {
    TKAttrArray& pair = FItems[static_cast<size_t>(FCount)];
    pair[0].assign(Name);
    pair[1].assign(Value);
  } else {
    FItems.push_back(TKAttrArray{std::string(Name), std::string(Value)});
  }
  ++FCount;
}

void TKAttributes::AddPair(const TKAttrArray& Pair, bool ReplaceExisting) { Add(Pair[0], Pair[1], ReplaceExisting); }

void TKAttributes::AddPairs(std::span<const TKAttrArray> Pairs, bool ReplaceExisting) {
  for (const TKAttrArray& pair : Pairs) AddPair(pair, ReplaceExisting);
}

void TKAttributes::AddPairs(std::initializer_list<TKAttrArray> Pairs, bool ReplaceExisting) {
  AddPairs(std::span<const TKAttrArray>(Pairs.begin(), Pairs.size()), ReplaceExisting);
}

void TKAttributes::Insert(int Index, std::string_view Name, std::string_view Value, bool ReplaceExisting) {
  // Unlike Add, no empty-Name check comes first, so an empty name can be inserted here.
  if (ReplaceExisting && ReplaceValue(Name, Value)) return;
  if (Index >= 0 && Index < FCount) {
    // Guarantees a spare slot at FCount for the rotation to bring down.
    if (static_cast<size_t>(FCount) == FItems.size()) FItems.emplace_back();
    // Bring the spare slot at FCount down to Index, moving Index..FCount-1 up by one.
    const auto first = FItems.begin() + Index;
    // Example: FCount 3, slots [a, b, c, spare], Index 1: rotating [1, 3, 4) gives [a, spare, b,
    // c], and slot 1 is then overwritten.
    std::rotate(first, FItems.begin() + FCount, FItems.begin() + FCount + 1);
    (*first)[0].assign(Name);
    (*first)[1].assign(Value);
    ++FCount;
  } else if (FCount == 0) {
    Add(Name, Value, ReplaceExisting);
  }
}

TKAttrArray TKAttributes::GetPair(int Index) const {
  if (Index < 0 || Index >= FCount) return {};
  // A copy of the pair, not a reference into the slots.
  return FItems[static_cast<size_t>(Index)];
}

void TKAttributes::SetValue(int Index, std::string_view Value) {
  if (Index < 0 || Index >= FCount) return;
  FItems[static_cast<size_t>(Index)][1].assign(Value);
}

void TKAttributes::AppendText(std::string& Out, char QuoteChar, bool Escape, bool KeepEmpty) const {
  const char quote = NormalQuote(QuoteChar);
  size_t bound = 0;
  // Both passes apply the same KeepEmpty filter, so the room reserved covers every pair the second
  // pass writes. Example: id = 7 with Escape takes 4 + 2 + 1 = 7 bytes, exactly ' id="7"'.
  ForEachPair([&](std::string_view Name, std::string_view Value) {
    if (KeepEmpty || !Value.empty()) bound += AttributeBound(Name, Value, Escape);
  });
  const size_t start = Out.size();
  Out.resize(start + bound);
  char* dest = Out.data() + start;
  ForEachPair([&](std::string_view Name, std::string_view Value) {
    if (KeepEmpty || !Value.empty()) dest = PutAttribute(dest, Name, Value, quote, Escape);
  });
  // Escaped values may take less than their bound, so Out is trimmed to the real end.
  Out.resize(static_cast<size_t>(dest - Out.data()));
}

std::string TKAttributes::AsText(char QuoteChar, bool Escape, bool KeepEmpty) const {
  std::string text;
  AppendText(text, QuoteChar, Escape, KeepEmpty);
  return text;
}

std::string TKAttributes::AsText(char QuoteChar, bool Escape) const { return AsText(QuoteChar, Escape, true); }
std::string TKAttributes::AsText(char QuoteChar) const { return AsText(QuoteChar, true); }
std::string TKAttributes::AsText(bool Escape) const { return AsText('"', Escape); }
std::string TKAttributes::AsText() const { return AsText('"', true); }

// -------------------------------------------------------------------- TKAttrList

bool TKAttrList::HasAny() const {
  // ForEachPair writes the first pair of each non-empty name, so one non-empty name is enough for
  // something to be written.
  return std::any_of(FPairs.begin(), FPairs.end(), [](const TKAttr& Pair) { return !Pair.Name.empty(); });
}

// ---------------------------------------------------------------- TKsspXMLWriter

TKsspXMLWriter::TKsspXMLWriter() = default;

TKsspXMLWriter::~TKsspXMLWriter() {
  if (!FActive) return;
  try {
    Close();
  } catch (...) {
    // A destructor cannot report the failing stream; the error was already raised once by the
    // write that failed, and an owned stream is freed with the writer regardless.
  }
}

void TKsspXMLWriter::SetIndentWidth(int Width) {
  if (Width <= 0 || FActive) return;
  FIndentWidth = Width;
  // The unit is rebuilt from the current char; a change is refused while active because
  // FBreakCache holds breaks built from the old unit.
  FIndentUnit.assign(static_cast<size_t>(Width), FIndentChar);
}

void TKsspXMLWriter::SetIndentChar(char Ch) {
  if (FActive || (Ch != '\t' && Ch != ' ')) return;
  FIndentChar = Ch;
  // With width 0 the unit stays empty, so lines break without indentation.
  FIndentUnit.assign(static_cast<size_t>(FIndentWidth), FIndentChar);
}

void TKsspXMLWriter::SetConverter(TKTextConverter Conv) {
  if (FActive) return;
  FConverter = std::move(Conv);
}

bool TKsspXMLWriter::OpenStream(TStream* Stream) { return OpenStreamAs(Stream, nullptr); }

bool TKsspXMLWriter::OpenFile(const std::string& FileName) {
  if (FActive) return false;
  std::unique_ptr<TStream> file;
  try {
    file = std::make_unique<TFileStream>(FileName, TFileMode::fmCreate);
  } catch (const std::exception&) {
    return false;
  }
  // The raw pointer is taken before the call because after the move file is empty, and argument
  // evaluation order would not otherwise guarantee which comes first.
  TStream* stream = file.get();
  return OpenStreamAs(stream, std::move(file));
}

bool TKsspXMLWriter::OpenStreamAs(TStream* Stream, std::unique_ptr<TStream> Owned) {
  if (FActive || !Stream) return false;
  FLength = 0;
  // Twice the limit: FlushIfFull leaves fewer than BufferLimit bytes buffered, so at least that
  // much room remains for the next piece before GrowBuffer is needed. The buffer is never shrunk.
  if (FBuffer.size() < 2 * static_cast<size_t>(FBufferLimit)) FBuffer.resize(2 * static_cast<size_t>(FBufferLimit));
  FDepth = 0;
  // The cache restarts from the bare line break because the indent unit may have changed while
  // inactive.
  FBreakCache = FLineBreakText;
  FStream = Stream;
  FOwnedStream = std::move(Owned);
  FActive = true;
  return true;
}

void TKsspXMLWriter::Close() {
  if (!FActive) return;
  while (FDepth > 0) EndElement();
  if (FLineBreaks) {
    // The final line break is built in place and passed through the converter like any piece.
    char* dest = ReserveRaw(FLineBreakText.size());
    PutBytes(dest, FLineBreakText);
    AppendPiece(FLineBreakText.size(), true);
    FlushIfFull();
  }
  Flush();
  // The owned stream is freed only after Flush returned, so the buffered bytes reach it first.
  FOwnedStream.reset();
  FStream = nullptr;
  FActive = false;
}

void TKsspXMLWriter::Flush() {
  if (!FActive || !FStream || FLength == 0) return;
  // FLength is reset only after Write returns, so a throwing write leaves the bytes buffered.
  FStream->Write(FBuffer.data(), static_cast<int64_t>(FLength));
  FLength = 0;
}

// At least doubling keeps repeated growth cheap; resize keeps the FLength bytes already buffered.
// Example: size 8192, FLength 8000, Bound 500 gives max(8500, 16384) = 16384.
void TKsspXMLWriter::GrowBuffer(size_t Bound) { FBuffer.resize(std::max(FLength + Bound, 2 * FBuffer.size())); }

inline void TKsspXMLWriter::AppendPiece(size_t Length, bool UseConverter) {
  if (!UseConverter || !FConverter) [[likely]] {
    FLength += Length;
    return;
  }
  // The piece is copied out before ReserveRaw, which may reallocate the buffer; the converted text
  // is then written over the original at the same offset.
  const std::string converted = FConverter(std::string(FBuffer.data() + FLength, Length));
  PutBytes(ReserveRaw(converted.size()), converted);
  FLength += converted.size();
}

inline std::string_view TKsspXMLWriter::BreakText(bool BreakBefore, int Levels) {
  if (!BreakBefore || !FLineBreaks) return {};
  // Negative Levels count as 0. Example: "\r\n" and a one-space unit at level 2 give 2 + 2 = 4.
  const size_t length = FLineBreakText.size() + static_cast<size_t>(std::max(Levels, 0)) * FIndentUnit.size();
  if (FBreakCache.size() < length) [[unlikely]] {
    while (FBreakCache.size() < length) FBreakCache += FIndentUnit;
  }
  return {FBreakCache.data(), length};
}

template <class TAttrs>
void TKsspXMLWriter::TagPiece(std::string_view Open, std::string_view Name, const TAttrs* Attrs,
                              std::string_view Close, bool BreakBefore, bool Escape) {
  const std::string_view lineBreak = BreakText(BreakBefore, FDepth);
  // The attribute bounds must cover every attribute the second pass writes; both passes walk the
  // same ForEachPair.
  size_t bound = lineBreak.size() + Open.size() + Name.size() + Close.size();
  if (Attrs)
    Attrs->ForEachPair([&](std::string_view N, std::string_view V) { bound += AttributeBound(N, V, Escape); });
  char* const start = ReserveRaw(bound);
  char* dest = PutBytes(start, lineBreak);
  dest = PutBytes(dest, Open);
  dest = PutBytes(dest, Name);
  if (Attrs)
    Attrs->ForEachPair([&](std::string_view N, std::string_view V) { dest = PutAttribute(dest, N, V, FQuoteChar, Escape); });
  dest = PutBytes(dest, Close);
  AppendPiece(static_cast<size_t>(dest - start), true);
}

template <class TAttrs>
void TKsspXMLWriter::StartElementWith(std::string_view Name, const TAttrs* Attrs, bool BreakBefore,
                                      bool BreakBeforeEnd, bool Escape) {
  if (!FActive) return;
  TagPiece("<", Name, Attrs, ">", BreakBefore, Escape);
  // The stack follows the buffer: the tag is in it even when the flush below fails.
  if (static_cast<size_t>(FDepth) < FOpenElements.size()) {
    TKOpenElement& element = FOpenElements[static_cast<size_t>(FDepth)];
    element.Name.assign(Name);
    element.BreakBeforeEnd = BreakBeforeEnd;
  } else {
    FOpenElements.push_back(TKOpenElement{std::string(Name), BreakBeforeEnd});
  }
  ++FDepth;
  FlushIfFull();
}

void TKsspXMLWriter::StartElement(std::string_view Name, const TKAttributes* Attrs, bool BreakBefore,
                                  bool BreakBeforeEnd, bool Escape) {
  StartElementWith(Name, Attrs, BreakBefore, BreakBeforeEnd, Escape);
}

void TKsspXMLWriter::StartElement(std::string_view Name, bool BreakBefore, bool BreakBeforeEnd, bool Escape) {
  StartElementWith(Name, &FAttributes, BreakBefore, BreakBeforeEnd, Escape);
}

void TKsspXMLWriter::StartElement(std::string_view Name, TKAttrList Attrs, bool BreakBefore, bool BreakBeforeEnd,
                                  bool Escape) {
  StartElementWith(Name, &Attrs, BreakBefore, BreakBeforeEnd, Escape);
}

void TKsspXMLWriter::EndElement() {
  if (!FActive || FDepth == 0) return;
  const TKOpenElement& element = FOpenElements[static_cast<size_t>(FDepth - 1)];
  // Indented to the level of the start tag: the elements around this one.
  const std::string_view lineBreak = BreakText(element.BreakBeforeEnd, FDepth - 1);
  // Three bytes for "</" and ">".
  char* const start = ReserveRaw(lineBreak.size() + element.Name.size() + 3);
  char* dest = PutBytes(start, lineBreak);
  dest = PutBytes(dest, "</");
  dest = PutBytes(dest, element.Name);
  *dest++ = '>';
  AppendPiece(static_cast<size_t>(dest - start), true);
  // Depth drops before the flush, so a failing flush leaves the element already closed, matching
  // the buffer.
  --FDepth;
  FlushIfFull();
}

void TKsspXMLWriter::ElementText(std::string_view Text, bool BreakBeforeEnd, bool Escape) {
  // A bare line break without indentation; FActive is checked by the only caller,
  // WriteElementWith.
  const std::string_view lineBreak =
      BreakBeforeEnd && FLineBreaks ? std::string_view(FLineBreakText) : std::string_view();
  char* const start = ReserveRaw(lineBreak.size() + (Escape ? EscapedBound(Text) : Text.size()));
  char* dest = PutBytes(start, lineBreak);
  dest = Escape ? PutEscaped(dest, Text) : PutBytes(dest, Text);
  AppendPiece(static_cast<size_t>(dest - start), true);
  FlushIfFull();
}

template <class TAttrs>
void TKsspXMLWriter::WriteElementWith(std::string_view Name, std::string_view Text, const TAttrs* Attrs,
                                      bool BreakBefore, bool BreakBeforeEnd, bool Escape) {
  if (!FActive) return;
  // One Escape flag governs both the attribute values and the text; with BreakBeforeEnd the text
  // starts on a new unindented line and the end tag on its own indented line.
  StartElementWith(Name, Attrs, BreakBefore, BreakBeforeEnd, Escape);
  ElementText(Text, BreakBeforeEnd, Escape);
  EndElement();
}

void TKsspXMLWriter::WriteElement(std::string_view Name, std::string_view Text, const TKAttributes* Attrs,
                                  bool BreakBefore, bool BreakBeforeEnd, bool Escape) {
  WriteElementWith(Name, Text, Attrs, BreakBefore, BreakBeforeEnd, Escape);
}

void TKsspXMLWriter::WriteElement(std::string_view Name, std::string_view Text, bool BreakBefore,
                                  bool BreakBeforeEnd, bool Escape) {
  WriteElementWith(Name, Text, &FAttributes, BreakBefore, BreakBeforeEnd, Escape);
}

void TKsspXMLWriter::WriteElement(std::string_view Name, std::string_view Text, TKAttrList Attrs,
                                  bool BreakBefore, bool BreakBeforeEnd, bool Escape) {
  WriteElementWith(Name, Text, &Attrs, BreakBefore, BreakBeforeEnd, Escape);
}

void TKsspXMLWriter::WriteElement(std::string_view Name, std::string_view Text) {
  WriteElementWith(Name, Text, &FAttributes, true, false, true);
}

template <class TAttrs>
void TKsspXMLWriter::StandaloneTag(std::string_view Open, std::string_view Name, const TAttrs* Attrs,
                                   std::string_view Close, bool BreakBefore, bool Escape) {
  if (!FActive) return;
  // Nothing is pushed on the open-element stack, so EndElement never closes these tags.
  TagPiece(Open, Name, Attrs, Close, BreakBefore, Escape);
  FlushIfFull();
}

void TKsspXMLWriter::WriteEmptyElement(std::string_view Name, const TKAttributes* Attrs, bool BreakBefore,
                                       bool Escape) {
  StandaloneTag("<", Name, Attrs, "/>", BreakBefore, Escape);
}

void TKsspXMLWriter::WriteEmptyElement(std::string_view Name, bool BreakBefore, bool Escape) {
  StandaloneTag("<", Name, &FAttributes, "/>", BreakBefore, Escape);
}

void TKsspXMLWriter::WriteEmptyElement(std::string_view Name, TKAttrList Attrs, bool BreakBefore, bool Escape) {
  StandaloneTag("<", Name, &Attrs, "/>", BreakBefore, Escape);
}

void TKsspXMLWriter::WriteEmptyElement(std::string_view Name) { StandaloneTag("<", Name, &FAttributes, "/>", true, true); }

void TKsspXMLWriter::WritePI(std::string_view Name, const TKAttributes* Attrs, bool BreakBefore, bool Escape) {
  StandaloneTag("<?", Name, Attrs, "?>", BreakBefore, Escape);
}

void TKsspXMLWriter::WritePI(std::string_view Name, bool BreakBefore, bool Escape) {
  StandaloneTag("<?", Name, &FAttributes, "?>", BreakBefore, Escape);
}

void TKsspXMLWriter::WritePI(std::string_view Name, TKAttrList Attrs, bool BreakBefore, bool Escape) {
  StandaloneTag("<?", Name, &Attrs, "?>", BreakBefore, Escape);
}

void TKsspXMLWriter::WriteCDataSection(std::string_view Text, bool EscapeTerminator, bool BreakBefore) {
  if (!FActive) return;
  static constexpr std::string_view kTerminator = "]]>";
  const std::string_view lineBreak = BreakText(BreakBefore, FDepth);
  // Each escaped terminator grows by three bytes, so the text at most doubles.
  const size_t textBound = EscapeTerminator ? 2 * Text.size() : Text.size();
  // Nine bytes for "<![CDATA[" and three for "]]>". Example: "a]]>b" with EscapeTerminator writes
  // "<![CDATA[a]]&gt;b]]>".
  char* const start = ReserveRaw(lineBreak.size() + 9 + textBound + 3);
  char* dest = PutBytes(start, lineBreak);
  dest = PutBytes(dest, "<![CDATA[");
  if (EscapeTerminator) {
    // One pass from the left finds every "]]>": a replacement ends in "&gt;" and so never
    // completes a new terminator with the bytes around it.
    size_t from = 0;
    for (size_t at = Text.find(kTerminator); at != std::string_view::npos; at = Text.find(kTerminator, from)) {
      dest = PutBytes(dest, Text.substr(from, at - from));
      dest = PutBytes(dest, "]]&gt;");
      from = at + kTerminator.size();
    }
    dest = PutBytes(dest, Text.substr(from));
  } else {
    dest = PutBytes(dest, Text);
  }
  dest = PutBytes(dest, kTerminator);
  // The CDATA piece goes through the converter like any tag.
  AppendPiece(static_cast<size_t>(dest - start), true);
  FlushIfFull();
}

void TKsspXMLWriter::WriteVerbatim(std::string_view Text, bool UseConverter, bool BreakBefore) {
  if (!FActive) return;
  // Unlike BreakText, this line break carries no indentation.
  const std::string_view lineBreak =
      BreakBefore && FLineBreaks ? std::string_view(FLineBreakText) : std::string_view();
  char* const start = ReserveRaw(lineBreak.size() + Text.size());
  char* dest = PutBytes(start, lineBreak);
  dest = PutBytes(dest, Text);
  // With UseConverter false the bytes go out as given even when a converter is set.
  AppendPiece(static_cast<size_t>(dest - start), UseConverter);
  FlushIfFull();
}
