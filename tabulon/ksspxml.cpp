/*
 * Writes XML text into a growable byte buffer and hands it to a TStream on each flush, and escapes
 * text for XML. Each tag or text piece is measured first, reserved in one go with ReserveRaw,
 * filled with Put and PutEscaped, then committed by AppendPiece, which can pass it through the
 * optional converter. TKAttributes holds name/value pairs in reusable slots and is written with
 * the same measure-then-write pair, TextLength and WriteText. The writer keeps a stack of open
 * element names, so EndElement and Close can write matching, indented end tags. Indentation and
 * converter settings can change only while no stream is open.
 */
#include "tabulon/ksspxml.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// What each byte grows by when escaped: '"' and '\'' become six bytes, '<' and '>' four, '&' five.
// Zero for every byte that is copied unchanged.
constexpr std::array<uint8_t, 256> kEscapeGrowth = [] {
  // The array is value-initialised, so every byte not set below stays 0. PutEscaped copies a byte
  // unchanged exactly when its entry is 0.
  std::array<uint8_t, 256> growth{};
  growth['"'] = 5;
  growth['\''] = 5;
  growth['<'] = 3;
  growth['>'] = 3;
  growth['&'] = 4;
  return growth;
}();

// Callers pass only the five bytes with a nonzero entry in kEscapeGrowth, so the default case
// stands for '&'. Each entity is one byte longer than that byte's growth.
std::string_view EntityOf(char Ch) {
  switch (Ch) {
    case '"': return "&quot;";
    case '\'': return "&apos;";
    case '<': return "&lt;";
    case '>': return "&gt;";
    default: return "&amp;";
  }
}

// The offset of the first 16-byte block of Text that may hold a byte to escape; blocks before it
// hold none. Long texts (a KML path is megabytes of digits) are mostly plain, so they are
// checked a block at a time instead of byte by byte.
inline size_t PlainPrefix(std::string_view Text) {
  // Without SSE2 this stays 0 and the whole text goes through the byte loop. Texts under 16 bytes
  // and a final partial block are also left to that loop.
  size_t i = 0;
#if defined(__SSE2__)
  const __m128i quote = _mm_set1_epi8('"');
  const __m128i apos = _mm_set1_epi8('\'');
  const __m128i less = _mm_set1_epi8('<');
  const __m128i greater = _mm_set1_epi8('>');
  const __m128i amp = _mm_set1_epi8('&');
  for (; i + 16 <= Text.size(); i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Text.data() + i));
    const __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, quote), _mm_cmpeq_epi8(v, apos)),
                                     _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, less), _mm_cmpeq_epi8(v, greater)),
                                                  _mm_cmpeq_epi8(v, amp)));
    // A hit stops the loop with i at the start of that block, so the block's plain bytes before
    // the hit are counted again, as 0, by EscapeGrowth.
    if (_mm_movemask_epi8(hit) != 0) break;
  }
#endif
  return i;
}

// The number of bytes Text grows by when escaped (0: nothing to escape).
inline size_t EscapeGrowth(std::string_view Text) {
  size_t growth = 0;
  // Example: "a<b&c" gives 3 for '<' plus 4 for '&', so 7. Its escaped form "a&lt;b&amp;c" is 12
  // bytes, which is 5 + 7.
  for (size_t i = PlainPrefix(Text); i < Text.size(); ++i) growth += kEscapeGrowth[static_cast<uint8_t>(Text[i])];
  return growth;
}

// Copies Text to Dest. Most pieces are a few bytes long (names, short values, a line break
// with its indentation), so those are copied inline with overlapping word moves instead of a
// call into the library's memcpy.
inline char* Put(char* Dest, std::string_view Text) {
  const char* src = Text.data();
  const size_t n = Text.size();
  // For n = 11 the head writes bytes 0..7 and the tail writes bytes 3..10, so bytes 3..7 get the
  // same values twice. Source and destination must not overlap, and Dest needs room for n bytes.
  if (n >= 8 && n <= 16) {
    uint64_t head, tail;
    std::memcpy(&head, src, 8);
    std::memcpy(&tail, src + n - 8, 8);
    std::memcpy(Dest, &head, 8);
    std::memcpy(Dest + n - 8, &tail, 8);
  } else if (n >= 4 && n < 8) {
    uint32_t head, tail;
    std::memcpy(&head, src, 4);
    std::memcpy(&tail, src + n - 4, 4);
    std::memcpy(Dest, &head, 4);
    std::memcpy(Dest + n - 4, &tail, 4);
  } else if (n > 0 && n < 4) {
    // The first, middle and last index together cover every byte: n = 3 writes 0, 1, 2; n = 2
    // writes 0, 1, 1; n = 1 writes index 0 three times.
    Dest[0] = src[0];
    Dest[n / 2] = src[n / 2];
    Dest[n - 1] = src[n - 1];
  } else if (n > 16) {
    std::memcpy(Dest, src, n);
  }
  return Dest + n;
}

inline char* Put(char* Dest, char Ch) {
  *Dest = Ch;
  return Dest + 1;
}

// Writes Text escaped; Growth is EscapeGrowth(Text).
char* PutEscaped(char* Dest, std::string_view Text, size_t Growth) {
  // Growth must equal EscapeGrowth(Text), and Dest must have room for Text.size() + Growth bytes.
  // A Growth of 0 means nothing needs escaping, so the text is copied whole.
  if (Growth == 0) return Put(Dest, Text);
  for (const char ch : Text) {
    if (kEscapeGrowth[static_cast<uint8_t>(ch)] == 0)
      *Dest++ = ch;
    else
      Dest = Put(Dest, EntityOf(ch));
  }
  return Dest;
}

// Characters that end the search for the ';' of a reference.
bool EndsReference(char Ch) {
  // Meeting one of these before a ';' means the '&' starts no reference, and AppendAmpersand
  // escapes it.
  switch (Ch) {
    case '\t': case '\n': case '\r': case ' ': case '"': case '&': case '\'': case '<': case '>':
      return true;
    default:
      return false;
  }
}

char NormalQuote(char QuoteChar) { return QuoteChar == '\'' ? '\'' : '"'; }

}  // namespace

// --------------------------------------------------------------- text functions

namespace {

bool IsXmlChar(uint64_t Code) {
  // This is the Char production of XML 1.0: tab, line feed, carriage return and the ranges that
  // leave out surrogates, U+FFFE and U+FFFF.
  return Code == 0x9 || Code == 0xA || Code == 0xD || (Code >= 0x20 && Code <= 0xD7FF) ||
         (Code >= 0xE000 && Code <= 0xFFFD) || (Code >= 0x10000 && Code <= 0x10FFFF);
}

// True for the references a reader resolves without a DTD: the five predefined entities and
// character references to characters XML allows. Anything else ("&;", "&bogus;", "&#0;") would
// make the whole document unreadable.
bool IsResolvableReference(std::string_view Name) {
  if (Name == "amp" || Name == "lt" || Name == "gt" || Name == "quot" || Name == "apos") return true;
  if (Name.size() < 2 || Name[0] != '#') return false;
  // Only a lower-case 'x' marks hex. "#X41" is read as decimal, fails on the 'X' and is rejected.
  const bool hex = Name[1] == 'x';
  const std::string_view digits = Name.substr(hex ? 2 : 1);
  // At most eight digits keep the code within 32 bits, so the uint64_t sum cannot overflow.
  // Example: "#x41" gives 0x41 and passes; "#0" gives 0 and fails IsXmlChar.
  if (digits.empty() || digits.size() > 8) return false;
  uint64_t code = 0;
  for (const char ch : digits) {
    int value;
    if (ch >= '0' && ch <= '9')
      value = ch - '0';
    else if (hex && ch >= 'a' && ch <= 'f')
      value = ch - 'a' + 10;
    else if (hex && ch >= 'A' && ch <= 'F')
      value = ch - 'A' + 10;
    else
      return false;
    code = code * (hex ? 16 : 10) + static_cast<uint64_t>(value);
  }
  return IsXmlChar(code);
}

}  // namespace

// Example: in "a&lt;b" the '&' is at position 2. The scan starts at index 2, finds ';' at index 4
// and checks "lt", so only '&' is appended and the caller copies "lt;" itself. If the text ends or
// an ending character comes before any ';', "&amp;" is written.
void AppendAmpersand(const std::string& Text, int Pos, std::string& Output) {
  // The characters after the 1-based position Pos start at the 0-based index Pos.
  const size_t start = static_cast<size_t>(std::max(Pos, 0));
  for (size_t i = start; i < Text.size(); ++i) {
    if (Text[i] == ';') {
      if (IsResolvableReference(std::string_view(Text).substr(start, i - start))) {
        Output += '&';
        return;
      }
      break;
    }
    if (EndsReference(Text[i])) break;
  }
  Output += "&amp;";
}

// With AlwaysEscapeAmp every '&' becomes "&amp;". Otherwise an '&' that already starts a
// resolvable reference is kept, so "&lt;" passes unchanged while "&bogus;" becomes "&amp;bogus;".
std::string EscapeXml(const std::string& Text, bool AlwaysEscapeAmp) {
  std::string result;
  if (AlwaysEscapeAmp) {
    AppendEscapedXml(result, Text);
    return result;
  }
  result.reserve(Text.size());
  for (size_t i = 0; i < Text.size(); ++i) {
    const char ch = Text[i];
    // i + 1 turns the 0-based index of the '&' into the 1-based position that AppendAmpersand
    // expects.
    if (ch == '&')
      AppendAmpersand(Text, static_cast<int>(i + 1), result);
    else if (kEscapeGrowth[static_cast<uint8_t>(ch)] != 0)
      result += EntityOf(ch);
    else
      result += ch;
  }
  return result;
}

void AppendEscapedXml(std::string& Out, std::string_view Text) {
  const size_t growth = EscapeGrowth(Text);
  if (growth == 0) {
    Out.append(Text);
    return;
  }
  const size_t start = Out.size();
  // The resize adds exactly Text.size() + growth bytes, which PutEscaped then fills completely.
  Out.resize(start + Text.size() + growth);
  PutEscaped(Out.data() + start, Text, growth);
}

// ------------------------------------------------------------------ TKAttributes

TKAttributes::~TKAttributes() { Clear(); }

void TKAttributes::Assign(const TPersistent* Source) {
  const auto* source = dynamic_cast<const TKAttributes*>(Source);
  if (!source) {
    TPersistent::Assign(Source);
    return;
  }
  // Without this check, Clear would set FCount to 0 before the loop reads source->FCount, and the
  // list would come out empty.
  if (source == this) return;
  Clear();
  for (int i = 0; i < source->FCount; ++i) {
    const TKAttrArray& pair = source->FItems[static_cast<size_t>(i)];
    // ReplaceExisting is false, so duplicate names are copied as they are, keeping the source's
    // order and count.
    Add(pair[0], pair[1], false);
  }
}

// Only the count drops. Slots past FCount keep their strings, and Add and Insert assign into them
// again.
void TKAttributes::Clear() { FCount = 0; }

void TKAttributes::Add(std::string_view Name, std::string_view Value, bool ReplaceExisting) {
  if (Name.empty()) return;
  // Only the first pair with that name gets the new value, and it keeps its position.
  if (ReplaceExisting) {
    for (int i = 0; i < FCount; ++i) {
      TKAttrArray& pair = FItems[static_cast<size_t>(i)];
      if (pair[0] == Name) {
        pair[1].assign(Value);
        return;
      }
    }
  }
  // A slot left behind by Clear is reused before the vector grows.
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
  if (ReplaceExisting) {
    for (int i = 0; i < FCount; ++i) {
      TKAttrArray& pair = FItems[static_cast<size_t>(i)];
      if (pair[0] == Name) {
        pair[1].assign(Value);
        return;
      }
    }
  }
  // Only an Index in 0..FCount-1 inserts. On an empty list any Index appends through Add;
  // otherwise an Index out of range adds nothing.
  if (Index >= 0 && Index < FCount) {
    if (static_cast<size_t>(FCount) == FItems.size()) FItems.emplace_back();
    // Bring the spare slot at FCount down to Index, moving Index..FCount-1 up by one.
    const auto first = FItems.begin() + Index;
    // Example: FCount 3 and Index 1 turn the slots a, b, c, spare into a, spare, b, c; the spare
    // slot is then overwritten.
    std::rotate(first, FItems.begin() + FCount, FItems.begin() + FCount + 1);
    (*first)[0].assign(Name);
    (*first)[1].assign(Value);
    ++FCount;
  } else if (FCount == 0) {
    Add(Name, Value, ReplaceExisting);
  }
}

TKAttrArray TKAttributes::GetPair(int Index) const {
  // An index outside 0..FCount-1 gives a value-initialised pair.
  if (Index < 0 || Index >= FCount) return {};
  return FItems[static_cast<size_t>(Index)];
}

void TKAttributes::SetValue(int Index, std::string_view Value) {
  if (Index < 0 || Index >= FCount) return;
  FItems[static_cast<size_t>(Index)][1].assign(Value);
}

// This must count exactly what WriteText writes for the same Escape and KeepEmpty, because the
// buffer is sized by it. Example: name "id" with value "5" gives 4 + 2 + 1 = 7 bytes for `
// id="5"`.
size_t TKAttributes::TextLength(bool Escape, bool KeepEmpty) const {
  size_t length = 0;
  for (int i = 0; i < FCount; ++i) {
    const TKAttrArray& pair = FItems[static_cast<size_t>(i)];
    if (pair[1].empty() && !KeepEmpty) continue;
    // ' ' name '=' quote value quote
    length += 4 + pair[0].size() + pair[1].size();
    if (Escape) length += EscapeGrowth(pair[1]);
  }
  return length;
}

// Names are written as given and only values are escaped. Both quote characters are in the escape
// table, so an escaped value cannot end the attribute early.
char* TKAttributes::WriteText(char* Dest, char QuoteChar, bool Escape, bool KeepEmpty) const {
  const char quote = NormalQuote(QuoteChar);
  for (int i = 0; i < FCount; ++i) {
    const TKAttrArray& pair = FItems[static_cast<size_t>(i)];
    if (pair[1].empty() && !KeepEmpty) continue;
    Dest = Put(Dest, ' ');
    Dest = Put(Dest, pair[0]);
    Dest = Put(Dest, '=');
    Dest = Put(Dest, quote);
    Dest = Escape ? PutEscaped(Dest, pair[1], EscapeGrowth(pair[1])) : Put(Dest, pair[1]);
    Dest = Put(Dest, quote);
  }
  return Dest;
}

void TKAttributes::AppendText(std::string& Out, char QuoteChar, bool Escape, bool KeepEmpty) const {
  const size_t start = Out.size();
  Out.resize(start + TextLength(Escape, KeepEmpty));
  WriteText(Out.data() + start, QuoteChar, Escape, KeepEmpty);
}

std::string TKAttributes::AsText(char QuoteChar, bool Escape, bool KeepEmpty) const {
  std::string text;
  AppendText(text, QuoteChar, Escape, KeepEmpty);
  return text;
}

// The shorter overloads fill in KeepEmpty true, then Escape true, then the quote '"'.
std::string TKAttributes::AsText(char QuoteChar, bool Escape) const { return AsText(QuoteChar, Escape, true); }
std::string TKAttributes::AsText(char QuoteChar) const { return AsText(QuoteChar, true); }
std::string TKAttributes::AsText(bool Escape) const { return AsText('"', Escape); }
std::string TKAttributes::AsText() const { return AsText('"', true); }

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
  // FBreakCache is built from FIndentUnit while a stream is open, so a change then would mix old
  // and new units. A width of 0 or less is ignored.
  if (Width <= 0 || FActive) return;
  FIndentWidth = Width;
  FIndentUnit.assign(static_cast<size_t>(Width), FIndentChar);
}

void TKsspXMLWriter::SetIndentChar(char Ch) {
  if (FActive || (Ch != '\t' && Ch != ' ')) return;
  FIndentChar = Ch;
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
  // The raw pointer is taken before the unique_ptr moves into OpenStreamAs, which keeps the stream
  // until Close.
  TStream* stream = file.get();
  return OpenStreamAs(stream, std::move(file));
}

bool TKsspXMLWriter::OpenStreamAs(TStream* Stream, std::unique_ptr<TStream> Owned) {
  if (FActive || !Stream) return false;
  FLength = 0;
  // The buffer is kept at least twice FBufferLimit and is not shrunk between documents.
  if (FBuffer.size() < 2 * static_cast<size_t>(FBufferLimit)) FBuffer.resize(2 * static_cast<size_t>(FBufferLimit));
  FDepth = 0;
  // The cache starts again as a bare line break, and BreakText adds indent units to it when
  // needed.
  FBreakCache = FLineBreakText;
  FStream = Stream;
  FOwnedStream = std::move(Owned);
  FOwnsStream = FOwnedStream != nullptr;
  FActive = true;
  return true;
}

void TKsspXMLWriter::Close() {
  if (!FActive) return;
  while (FDepth > 0) EndElement();
  if (FLineBreaks) {
    char* dest = ReserveRaw(FLineBreakText.size());
    Put(dest, FLineBreakText);
    AppendPiece(FLineBreakText.size(), true);
    FlushIfFull();
  }
  Flush();
  // Only an owned stream is freed; a stream given to OpenStream stays with the caller.
  FOwnedStream.reset();
  FOwnsStream = false;
  FStream = nullptr;
  FActive = false;
}

void TKsspXMLWriter::Flush() {
  if (!FActive || !FStream || FLength == 0) return;
  // The whole used part of the buffer goes out in one write, and FLength is cleared only after
  // Write returns.
  FStream->Write(FBuffer.data(), static_cast<int64_t>(FLength));
  FLength = 0;
}

// The buffer grows to at least Bound bytes beyond the used part and at least doubles, which keeps
// the cost of repeated growth amortised linear.
void TKsspXMLWriter::GrowBuffer(size_t Bound) { FBuffer.resize(std::max(FLength + Bound, 2 * FBuffer.size())); }

inline void TKsspXMLWriter::AppendPiece(size_t Length, bool UseConverter) {
  if (!UseConverter || !FConverter) [[likely]] {
    FLength += Length;
    return;
  }
  // The raw piece is copied out first. Its converted form is then written over it at the same
  // offset, since FLength has not yet moved past it, and only the converted length is committed.
  const std::string converted = FConverter(std::string(FBuffer.data() + FLength, Length));
  Put(ReserveRaw(converted.size()), converted);
  FLength += converted.size();
}

inline std::string_view TKsspXMLWriter::BreakText(bool BreakBefore, int Levels) {
  if (!BreakBefore || !FLineBreaks) return {};
  // Example: with break "\n" and a two-space unit, Levels 3 needs 1 + 6 = 7 bytes, so the cache
  // grows to "\n" plus six spaces. The view is valid only until the cache grows again.
  const size_t length = FLineBreakText.size() + static_cast<size_t>(std::max(Levels, 0)) * FIndentUnit.size();
  if (FBreakCache.size() < length) [[unlikely]] {
    while (FBreakCache.size() < length) FBreakCache += FIndentUnit;
  }
  return {FBreakCache.data(), length};
}

void TKsspXMLWriter::TagPiece(std::string_view Open, std::string_view Name, const TKAttributes* Attrs,
                              std::string_view Close, bool BreakBefore, bool Escape) {
  const std::string_view lineBreak = BreakText(BreakBefore, FDepth);
  // Attributes are always written with KeepEmpty true here, so an empty value still appears.
  // Example: "<", "row" and ">" with no break and no attributes reserve 5 bytes.
  const size_t attrsLength = Attrs ? Attrs->TextLength(Escape, true) : 0;
  char* const start = ReserveRaw(lineBreak.size() + Open.size() + Name.size() + attrsLength + Close.size());
  char* dest = Put(start, lineBreak);
  dest = Put(dest, Open);
  dest = Put(dest, Name);
  if (Attrs) dest = Attrs->WriteText(dest, FQuoteChar, Escape, true);
  dest = Put(dest, Close);
  AppendPiece(static_cast<size_t>(dest - start), true);
}

void TKsspXMLWriter::StartElement(std::string_view Name, const TKAttributes* Attrs, bool BreakBefore,
                                  bool BreakBeforeEnd, bool Escape) {
  if (!FActive) return;
  TagPiece("<", Name, Attrs, ">", BreakBefore, Escape);
  // The stack follows the buffer: the tag is in it even when the flush below fails.
  if (static_cast<size_t>(FDepth) < FOpenElements.size()) {
    TKOpenElement& element = FOpenElements[static_cast<size_t>(FDepth)];
    element.Name.assign(Name);
    element.BreakBeforeEnd = BreakBeforeEnd;
  } else {
    // Slots below the stack's size are reused, so the stack only ever grows.
    FOpenElements.push_back(TKOpenElement{std::string(Name), BreakBeforeEnd});
  }
  ++FDepth;
  FlushIfFull();
}

void TKsspXMLWriter::StartElement(std::string_view Name, bool BreakBefore, bool BreakBeforeEnd, bool Escape) {
  StartElement(Name, &FAttributes, BreakBefore, BreakBeforeEnd, Escape);
}

void TKsspXMLWriter::StartElement(std::string_view Name, std::initializer_list<TKAttrArray> Pairs,
                                  bool BreakBefore, bool BreakBeforeEnd, bool Escape) {
  if (!FActive) return;
  FPairScratch.Clear();
  // With ReplaceExisting true, a name given twice keeps its first position and its last value.
  FPairScratch.AddPairs(Pairs, true);
  StartElement(Name, &FPairScratch, BreakBefore, BreakBeforeEnd, Escape);
}

void TKsspXMLWriter::EndElement() {
  if (!FActive || FDepth == 0) return;
  const TKOpenElement& element = FOpenElements[static_cast<size_t>(FDepth - 1)];
  // Indented to the level of the start tag: the elements around this one.
  const std::string_view lineBreak = BreakText(element.BreakBeforeEnd, FDepth - 1);
  // The 3 covers "</" and ">".
  char* const start = ReserveRaw(lineBreak.size() + element.Name.size() + 3);
  char* dest = Put(start, lineBreak);
  dest = Put(dest, "</");
  dest = Put(dest, element.Name);
  dest = Put(dest, '>');
  AppendPiece(static_cast<size_t>(dest - start), true);
  --FDepth;
  FlushIfFull();
}

void TKsspXMLWriter::WriteElement(std::string_view Name, std::string_view Text, const TKAttributes* Attrs,
                                  bool BreakBefore, bool BreakBeforeEnd, bool Escape) {
  if (!FActive) return;
  // With line breaks on and BreakBeforeEnd set, the output is the start tag, then a bare line
  // break and the text, then an indented break and the end tag.
  StartElement(Name, Attrs, BreakBefore, BreakBeforeEnd, Escape);
  // The text: a bare line break (no indentation) when the element spans lines.
  const std::string_view lineBreak =
      BreakBeforeEnd && FLineBreaks ? std::string_view(FLineBreakText) : std::string_view();
  // With Escape false the growth is 0 and the text is copied unchanged. The same flag decides
  // whether the start tag's attribute values are escaped.
  const size_t growth = Escape ? EscapeGrowth(Text) : 0;
  char* const start = ReserveRaw(lineBreak.size() + Text.size() + growth);
  char* dest = Put(start, lineBreak);
  dest = PutEscaped(dest, Text, growth);
  AppendPiece(static_cast<size_t>(dest - start), true);
  FlushIfFull();
  EndElement();
}

void TKsspXMLWriter::WriteElement(std::string_view Name, std::string_view Text, bool BreakBefore,
                                  bool BreakBeforeEnd, bool Escape) {
  WriteElement(Name, Text, &FAttributes, BreakBefore, BreakBeforeEnd, Escape);
}

void TKsspXMLWriter::WriteElement(std::string_view Name, std::string_view Text) {
  // The defaults are a break before the start tag, the end tag on the same line and escaping on.
  WriteElement(Name, Text, &FAttributes, true, false, true);
}

void TKsspXMLWriter::WriteEmptyElement(std::string_view Name, const TKAttributes* Attrs, bool BreakBefore,
                                       bool Escape) {
  if (!FActive) return;
  TagPiece("<", Name, Attrs, "/>", BreakBefore, Escape);
  FlushIfFull();
}

void TKsspXMLWriter::WriteEmptyElement(std::string_view Name, bool BreakBefore, bool Escape) {
  WriteEmptyElement(Name, &FAttributes, BreakBefore, Escape);
}

void TKsspXMLWriter::WriteEmptyElement(std::string_view Name) { WriteEmptyElement(Name, &FAttributes, true, true); }

void TKsspXMLWriter::WritePI(std::string_view Name, const TKAttributes* Attrs, bool BreakBefore, bool Escape) {
  if (!FActive) return;
  // The attributes become the instruction's pseudo-attributes, as in <?xml version="1.0"?>.
  TagPiece("<?", Name, Attrs, "?>", BreakBefore, Escape);
  FlushIfFull();
}

void TKsspXMLWriter::WritePI(std::string_view Name, bool BreakBefore, bool Escape) {
  WritePI(Name, &FAttributes, BreakBefore, Escape);
}

void TKsspXMLWriter::WriteCDataSection(std::string_view Text, bool EscapeTerminator, bool BreakBefore) {
  if (!FActive) return;
  static constexpr std::string_view kTerminator = "]]>";
  const std::string_view lineBreak = BreakText(BreakBefore, FDepth);
  // Each escaped terminator grows by three bytes, so the text at most doubles.
  const size_t textBound = EscapeTerminator ? 2 * Text.size() : Text.size();
  // The 9 bytes are for "<![CDATA[" and the 3 for the closing "]]>". Example: "a]]>b" becomes
  // "<![CDATA[a]]&gt;b]]>", using 8 of the 10 bytes reserved for the text.
  char* const start = ReserveRaw(lineBreak.size() + 9 + textBound + 3);
  char* dest = Put(start, lineBreak);
  dest = Put(dest, "<![CDATA[");
  if (EscapeTerminator) {
    // One pass from the left finds every "]]>": a replacement ends in "&gt;" and so never
    // completes a new terminator with the bytes around it.
    size_t from = 0;
    for (size_t at = Text.find(kTerminator); at != std::string_view::npos; at = Text.find(kTerminator, from)) {
      dest = Put(dest, Text.substr(from, at - from));
      dest = Put(dest, "]]&gt;");
      from = at + kTerminator.size();
    }
    dest = Put(dest, Text.substr(from));
  } else {
    dest = Put(dest, Text);
  }
  dest = Put(dest, kTerminator);
  AppendPiece(static_cast<size_t>(dest - start), true);
  FlushIfFull();
}

void TKsspXMLWriter::WriteVerbatim(std::string_view Text, bool UseConverter, bool BreakBefore) {
  if (!FActive) return;
  const std::string_view lineBreak =
      BreakBefore && FLineBreaks ? std::string_view(FLineBreakText) : std::string_view();
  char* const start = ReserveRaw(lineBreak.size() + Text.size());
  char* dest = Put(start, lineBreak);
  dest = Put(dest, Text);
  // With UseConverter false the text stays exactly as given, even when a converter is set.
  AppendPiece(static_cast<size_t>(dest - start), UseConverter);
  FlushIfFull();
}
