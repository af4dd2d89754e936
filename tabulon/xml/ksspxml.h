// ksspxml: a small forward-only XML writer, the ordered attribute list it renders and the
// escaping functions shared with the rich-text conversion.
//
// The writer turns each call into one piece of text (a tag, a text, an end tag with its line
// break and indentation), passes the piece through an optional converter, collects the pieces in
// a buffer and writes the buffer to a stream whenever it reaches BufferLimit() bytes. It checks
// no well-formedness: names are written as given, EndElement closes the innermost open element,
// and each call says whether values and texts are escaped.
//
// Typical use (one space of indentation per level, CR LF before every piece but the first):
//
//   TKsspXMLWriter W;
//   W.SetIndentWidth(1);
//   W.OpenStream(&Stream);                     // or OpenFile(Name); both return false on failure
//   W.WritePI("xml", {{"version", "1.0"}, {"encoding", "UTF-8"}}, false, true);
//                                              // <?xml version="1.0" encoding="UTF-8"?>
//   W.OpenElement("root", {{"id", "7"}});      // CR LF <root id="7">
//   W.TextElement("child", "a < b");           // CR LF ' ' <child>a &lt; b</child>
//   W.Close();                                 // CR LF </root> CR LF, then the buffer is written
//
// Attributes are best stated at the call, as above (TKAttrList). The writer also keeps one list
// of its own, Attributes(), which the overloads without an attribute argument write: fill it,
// make the call, clear it before the next element that must not repeat them.
//
// Escaped texts (attribute values and element texts written with Escape) come out as text an XML
// 1.0 document declared as UTF-8 may hold: markup characters become references, and characters
// XML forbids (C0 controls other than TAB, LF and CR, U+FFFE, U+FFFF) and bytes that are not
// well-formed UTF-8 become U+FFFD. Texts written without Escape are the caller's XML and go out as
// they stand.
//
// To replace a file atomically, open a TSafeFileStream, hand it to OpenStream, Close the writer
// and then Commit the stream.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/bytecopy.h"
#include "base/contract.h"
#include "base/streams.h"
#include "tabulon/core/persistent.h"

// Optional text-to-text conversion of output pieces (for example a code-page conversion).
// An empty function means no conversion.
using TKTextConverter = std::function<std::string(const std::string&)>;

// One attribute: [0] the name, [1] the value.
using TKAttrArray = std::array<std::string, 2>;

// ---------------------------------------------------------------------------- XML text

// True for a character XML 1.0 allows in a document: TAB, LF, CR, U+0020..U+D7FF,
// U+E000..U+FFFD and U+10000..U+10FFFF.
bool IsXmlChar(char32_t Code);

// U+FFFD REPLACEMENT CHARACTER in UTF-8: what stands for a character a document cannot hold.
inline constexpr std::string_view kXmlReplacementChar = "\xEF\xBF\xBD";

// Text as characters an XML 1.0 document declared as UTF-8 may hold: every character XML forbids
// (C0 controls other than TAB, LF and CR; U+FFFE; U+FFFF) becomes U+FFFD, and so does every
// ill-formed UTF-8 sequence (an overlong form, a surrogate, a value above U+10FFFF, a stray
// continuation byte, a sequence cut short), one U+FFFD for each longest start of a sequence that
// could still have become well-formed ("\xE2\x82" gives one, "\xFF\xFF" two). Everything else,
// markup characters included, stays as it is. A text of ASCII letters, digits and punctuation is
// copied in one piece.
void AppendXmlSafeText(std::string& Out, std::string_view Text);
std::string XmlSafeText(std::string_view Text);
// True when XmlSafeText(Text) == Text.
bool IsXmlSafeText(std::string_view Text);

// Replaces '"', '\'', '<' and '>' by their references. An ampersand becomes "&amp;" when
// AlwaysEscapeAmp; otherwise AppendAmpersand decides whether it starts a reference that stays.
// Characters a document cannot hold become U+FFFD as in XmlSafeText; everything else (TAB, CR,
// LF, well-formed UTF-8) is copied unchanged.
std::string EscapeXml(const std::string& Text, bool AlwaysEscapeAmp);

// Appends to Output either a bare '&' (the ampersand at the 1-based position Pos of Text starts a
// reference a reader resolves: a ';' comes before any TAB, LF, CR, space, '"', '&', '\'', '<' or
// '>', and the name between is amp, lt, gt, quot, apos or a character reference to a character
// XML allows, with any number of leading zeros) or "&amp;" (anything else).
void AppendAmpersand(const std::string& Text, int Pos, std::string& Output);

// Appends EscapeXml(Text, true) to Out; copies Text in one piece when it holds nothing to escape.
void AppendEscapedXml(std::string& Out, std::string_view Text);

// ------------------------------------------------------------ pieces built in place

// For builders of pieces in a buffer of their own (TKsspXMLWriter::ReserveRaw, the cell pieces of
// the spreadsheet writers): each Put* writes at Dest and returns the end of what it wrote.


// The most bytes escaping makes of one byte ("&quot;"; U+FFFD takes three for one): a bound on
// the room an escaped text takes that needs no look at the text.
constexpr size_t kEscapedBytesPerByte = 6;

// The room EscapeXml(Text, true) may take at most; Text.size() exactly when the text holds nothing
// to escape or to replace (PutEscaped then copies it as it stands).
size_t EscapedBound(std::string_view Text);
// Writes EscapeXml(Text, true); Dest has room for EscapedBound(Text) bytes.
char* PutEscaped(char* Dest, std::string_view Text);

// One attribute as the writer renders it: ' ' Name '=' Quote Value Quote, the value escaped when
// Escape. AttributeBound is the room it may take. Inline: the cells of a save put millions.
inline size_t AttributeBound(std::string_view Name, std::string_view Value, bool Escape) {
  return 4 + Name.size() + (Escape ? EscapedBound(Value) : Value.size());
}
inline char* PutAttribute(char* Dest, std::string_view Name, std::string_view Value, char Quote, bool Escape) {
  *Dest++ = ' ';
  Dest = PutBytes(Dest, Name);
  *Dest++ = '=';
  *Dest++ = Quote;
  Dest = Escape ? PutEscaped(Dest, Value) : PutBytes(Dest, Value);
  *Dest++ = Quote;
  return Dest;
}

// ------------------------------------------------------------------------- attributes

// An ordered list of attribute name/value pairs that owns its texts.
class TKAttributes : public TPersistent {
 public:
  TKAttributes() = default;
  ~TKAttributes() override;

  const char* ClassName() const override { return "TKAttributes"; }
  // Copies the pairs of another TKAttributes (pairs with an empty name are not copied);
  // any other source throws EConvertError.
  void Assign(const TPersistent* Source) override;

  int Count() const { return FCount; }
  void Clear();

  // An empty Name does nothing. With ReplaceExisting, the first pair named Name (exact,
  // case-sensitive) takes Value and nothing is appended; otherwise the pair is appended.
  void Add(std::string_view Name, std::string_view Value, bool ReplaceExisting = false);
  void AddPair(const TKAttrArray& Pair, bool ReplaceExisting = false);
  void AddPairs(std::span<const TKAttrArray> Pairs, bool ReplaceExisting = false);
  void AddPairs(std::initializer_list<TKAttrArray> Pairs, bool ReplaceExisting = false);

  // With ReplaceExisting and a pair named Name present: that pair takes Value. Otherwise, for
  // 0 <= Index < Count() the pair (Name may be empty) is inserted before the pair at Index; on an
  // empty list it goes to Add; any other Index (negative, or >= Count()) does nothing.
  void Insert(int Index, std::string_view Name, std::string_view Value, bool ReplaceExisting = false);

  // The pair at Index; two empty strings outside 0..Count()-1.
  TKAttrArray GetPair(int Index) const;
  // Replaces the value of the pair at Index; ignored outside 0..Count()-1.
  void SetValue(int Index, std::string_view Value);

  // The attribute text: for each pair, ' ' name '=' quote value quote, values escaped when Escape,
  // pairs with an empty value left out unless KeepEmpty. A QuoteChar other than '"' or '\''
  // renders as '"'. A non-empty result always begins with a space.
  virtual std::string AsText(char QuoteChar, bool Escape, bool KeepEmpty) const;
  virtual std::string AsText(char QuoteChar, bool Escape) const;  // KeepEmpty true
  virtual std::string AsText(char QuoteChar) const;               // Escape true
  virtual std::string AsText(bool Escape) const;                  // QuoteChar '"'
  virtual std::string AsText() const;                             // '"', Escape true

  // Appends AsText(QuoteChar, Escape, KeepEmpty) to Out without building a temporary.
  void AppendText(std::string& Out, char QuoteChar, bool Escape, bool KeepEmpty = true) const;

  // Calls Visit(Name, Value) for each pair in list order.
  template <class TVisit>
  void ForEachPair(TVisit&& Visit) const {
    for (int i = 0; i < FCount; ++i) {
      const TKAttrArray& pair = FItems[static_cast<size_t>(i)];
      Visit(std::string_view(pair[0]), std::string_view(pair[1]));
    }
  }

 private:
  // With a pair named Name present: the first of them takes Value, and the result is true.
  bool ReplaceValue(std::string_view Name, std::string_view Value);

  // Slots 0..FCount-1 are in use; the slots beyond are kept so that refilling a cleared list
  // reuses their string storage.
  std::vector<TKAttrArray> FItems;
  int FCount = 0;
};

// One attribute stated at a writer call: views of a name and a value that live at least until
// the call returns (literals, the model's strings, temporaries of the call's own expression).
// A pair with an empty name is left out, so TKAttr::If states an attribute that is written only
// under a condition.
struct TKAttr {
  constexpr TKAttr(std::string_view AName, std::string_view AValue) : Name(AName), Value(AValue) {}
  // A TKAttrArray converts, so lists of pairs fit wherever a TKAttrList is taken.
  TKAttr(const TKAttrArray& Pair) : Name(Pair[0]), Value(Pair[1]) {}
  static constexpr TKAttr If(bool Condition, std::string_view AName, std::string_view AValue) {
    return {Condition ? AName : std::string_view(), AValue};
  }

  std::string_view Name;
  std::string_view Value;
};

// The attributes of one writer call, in the order written: W.OpenElement("Row", {{"ss:Index",
// "3"}, TKAttr::If(Hidden, "ss:Hidden", "1")}). Pairs with an empty name are left out, and a
// later pair of a name that came before gives its value to the first one and is not written
// itself (as TKAttributes::Add with ReplaceExisting collects them). A view: build it in the call.
class TKAttrList {
 public:
  TKAttrList() = default;
  TKAttrList(std::initializer_list<TKAttr> Pairs) : FPairs(Pairs.begin(), Pairs.size()) {}
  explicit TKAttrList(std::span<const TKAttr> Pairs) : FPairs(Pairs) {}

  // Calls Visit(Name, Value) for each attribute written, in order.
  template <class TVisit>
  void ForEachPair(TVisit&& Visit) const {
    for (size_t i = 0; i < FPairs.size(); ++i) {
      const std::string_view name = FPairs[i].Name;
      if (name.empty() || NamedBefore(i)) continue;
      Visit(name, LastValueOf(i));
    }
  }
  // True when at least one attribute is written.
  bool HasAny() const;

 private:
  bool NamedBefore(size_t Index) const {
    for (size_t i = 0; i < Index; ++i)
      if (FPairs[i].Name == FPairs[Index].Name) return true;
    return false;
  }
  std::string_view LastValueOf(size_t Index) const {
    for (size_t i = FPairs.size() - 1; i > Index; --i)
      if (FPairs[i].Name == FPairs[Index].Name) return FPairs[i].Value;
    return FPairs[Index].Value;
  }

  std::span<const TKAttr> FPairs;
};

// ------------------------------------------------------------------------------ writer

// One open element of the writer's stack.
struct TKOpenElement {
  std::string Name;
  bool BreakBeforeEnd = false;
};

class TKsspXMLWriter {
 public:
  TKsspXMLWriter();
  // Closes the writer when it is still active; errors of that last Close are swallowed.
  virtual ~TKsspXMLWriter();

  TKsspXMLWriter(const TKsspXMLWriter&) = delete;
  TKsspXMLWriter& operator=(const TKsspXMLWriter&) = delete;

  char QuoteChar() const { return FQuoteChar; }
  // The list used by every overload without an attribute argument. The writer never clears it.
  TKAttributes& Attributes() { return FAttributes; }
  const TKAttributes& Attributes() const { return FAttributes; }
  // The open elements, outermost first.
  std::span<const TKOpenElement> OpenElements() const {
    return {FOpenElements.data(), static_cast<size_t>(FDepth)};
  }
  int Depth() const { return FDepth; }
  int BufferLimit() const { return FBufferLimit; }
  bool Active() const { return FActive; }
  // True while the stream was created by OpenFile (and is freed by Close).
  bool OwnsStream() const { return FOwnedStream != nullptr; }
  TStream* Stream() const { return FStream; }
  const TKTextConverter& Converter() const { return FConverter; }
  bool LineBreaks() const { return FLineBreaks; }
  const std::string& LineBreakText() const { return FLineBreakText; }
  char IndentChar() const { return FIndentChar; }
  int IndentWidth() const { return FIndentWidth; }
  const std::string& IndentUnit() const { return FIndentUnit; }
  // Output collected but not yet written to the stream.
  std::string_view Buffer() const { return {FBuffer.data(), FLength}; }

  // Setters work only while inactive. Width <= 0 is ignored (a width cannot return to 0);
  // Ch must be ' ' or '\t'.
  void SetIndentWidth(int Width);
  void SetIndentChar(char Ch);
  void SetConverter(TKTextConverter Conv);

  // Starts writing to Stream (not owned). False when already active or Stream is null.
  bool OpenStream(TStream* Stream);
  // Creates (or replaces) the file and writes to it. False when already active or the file
  // cannot be created; never throws.
  bool OpenFile(const std::string& FileName);
  // Closes every open element, appends a final line break, flushes, frees an owned stream and
  // becomes inactive. A failing stream write propagates and leaves the writer active.
  void Close();
  // Writes the whole buffer to the stream in one write and empties it.
  void Flush();

  // BreakBefore: a line break and indentation before the piece. BreakBeforeEnd: the element's
  // end tag (and for WriteElement the text) starts on a new line. Escape: attribute values (and
  // WriteElement's text) are escaped. Attributes come from Attrs (null: none), from a list stated
  // at the call (TKAttrList), or, in the overloads without either, from the own Attributes().
  void StartElement(std::string_view Name, const TKAttributes* Attrs, bool BreakBefore, bool BreakBeforeEnd,
                    bool Escape);
  void StartElement(std::string_view Name, bool BreakBefore, bool BreakBeforeEnd, bool Escape);
  void StartElement(std::string_view Name, TKAttrList Attrs, bool BreakBefore, bool BreakBeforeEnd, bool Escape);
  void StartElement(std::string_view Name, const TKAttributes* Attrs, bool, bool) = delete;  // missing flag
  void EndElement();

  void WriteElement(std::string_view Name, std::string_view Text, const TKAttributes* Attrs, bool BreakBefore,
                    bool BreakBeforeEnd, bool Escape);
  void WriteElement(std::string_view Name, std::string_view Text, bool BreakBefore, bool BreakBeforeEnd,
                    bool Escape);
  void WriteElement(std::string_view Name, std::string_view Text, TKAttrList Attrs, bool BreakBefore,
                    bool BreakBeforeEnd, bool Escape);
  // Own Attributes; BreakBefore true, BreakBeforeEnd false, Escape true.
  void WriteElement(std::string_view Name, std::string_view Text);
  void WriteElement(std::string_view Name, std::string_view Text, const TKAttributes* Attrs, bool,
                    bool) = delete;  // missing flag

  void WriteEmptyElement(std::string_view Name, const TKAttributes* Attrs, bool BreakBefore, bool Escape);
  void WriteEmptyElement(std::string_view Name, bool BreakBefore, bool Escape);
  void WriteEmptyElement(std::string_view Name, TKAttrList Attrs, bool BreakBefore, bool Escape);
  // Own Attributes; BreakBefore true, Escape true.
  void WriteEmptyElement(std::string_view Name);
  void WriteEmptyElement(std::string_view Name, const TKAttributes* Attrs, bool) = delete;  // missing flag

  void WritePI(std::string_view Name, const TKAttributes* Attrs, bool BreakBefore, bool Escape);
  void WritePI(std::string_view Name, bool BreakBefore, bool Escape);
  void WritePI(std::string_view Name, TKAttrList Attrs, bool BreakBefore, bool Escape);
  void WritePI(std::string_view Name, const TKAttributes* Attrs, bool) = delete;  // missing flag

  // The element forms of documents laid out one element per line, attribute values and texts
  // escaped: OpenElement is StartElement with BreakBefore and BreakBeforeEnd (its end tag, from
  // EndElement, stands on a line of its own); EmptyElement is WriteEmptyElement with BreakBefore;
  // TextElement is WriteElement with BreakBefore, on one line.
  void OpenElement(std::string_view Name, TKAttrList Attrs = {}) { StartElement(Name, Attrs, true, true, true); }
  void EmptyElement(std::string_view Name, TKAttrList Attrs = {}) { WriteEmptyElement(Name, Attrs, true, true); }
  void TextElement(std::string_view Name, std::string_view Text, TKAttrList Attrs = {}) {
    WriteElement(Name, Text, Attrs, true, false, true);
  }
  // EmptyElement, left out when no attribute of Attrs is written (every one a condition not met).
  void EmptyElementIfAny(std::string_view Name, TKAttrList Attrs) {
    if (Attrs.HasAny()) EmptyElement(Name, Attrs);
  }

  // "<![CDATA[" Text "]]>"; with EscapeTerminator every "]]>" inside Text becomes "]]&gt;".
  void WriteCDataSection(std::string_view Text, bool EscapeTerminator, bool BreakBefore);
  // Text as it stands, after a bare line break (no indentation) when BreakBefore; through the
  // converter only when UseConverter (a byte-order mark goes out unconverted).
  void WriteVerbatim(std::string_view Text, bool UseConverter, bool BreakBefore);

  // For builders of ready pieces (the cells of the spreadsheet writers): ReserveRaw gives room
  // for Bound bytes at the end of the buffer, valid until the next call of the writer; CommitRaw
  // then takes the bytes up to End, which must lie within that room. The bytes go out as they
  // are, past the converter, so only for a writer without one; nothing happens to the open
  // elements. Both are checked in debug and sanitizer builds.
  char* ReserveRaw(size_t Bound) {
    VENTOREL_ASSERT(FActive);
    if (FBuffer.size() - FLength < Bound) [[unlikely]]
      GrowBuffer(Bound);
#if VENTOREL_CONTRACTS_ON
    FReservedEnd = FLength + Bound;
#endif
    return FBuffer.data() + FLength;
  }
  void CommitRaw(const char* End) {
    VENTOREL_ASSERT(End >= FBuffer.data() + FLength && End <= FBuffer.data() + FReservedEnd);
    FLength = static_cast<size_t>(End - FBuffer.data());
    FlushIfFull();
  }

 private:
  bool OpenStreamAs(TStream* Stream, std::unique_ptr<TStream> Owned);
  // A piece is built in place behind the buffered bytes: ReserveRaw makes room for Bound bytes
  // (GrowBuffer enlarges the buffer when it must) and returns where the piece starts; AppendPiece
  // takes the Length bytes written there into the buffer (through the converter when one is set
  // and UseConverter); FlushIfFull flushes at the limit.
  void GrowBuffer(size_t Bound);
  void AppendPiece(size_t Length, bool UseConverter);
  void FlushIfFull() {
    if (FLength >= static_cast<size_t>(FBufferLimit)) [[unlikely]]
      Flush();
  }
  // The line break and indentation before a piece at nesting level Levels, or an empty text when
  // BreakBefore or LineBreaks is false.
  std::string_view BreakText(bool BreakBefore, int Levels);
  // Builds and appends Open Name ATTRS Close, preceded by the break for the current depth; Attrs
  // is a TKAttributes or a TKAttrList (anything with ForEachPair).
  template <class TAttrs>
  void TagPiece(std::string_view Open, std::string_view Name, const TAttrs* Attrs, std::string_view Close,
                bool BreakBefore, bool Escape);
  // A tag that opens nothing (an empty element, a processing instruction), flushed at the limit.
  template <class TAttrs>
  void StandaloneTag(std::string_view Open, std::string_view Name, const TAttrs* Attrs, std::string_view Close,
                     bool BreakBefore, bool Escape);
  // StartElement and WriteElement for either kind of attributes.
  template <class TAttrs>
  void StartElementWith(std::string_view Name, const TAttrs* Attrs, bool BreakBefore, bool BreakBeforeEnd,
                        bool Escape);
  template <class TAttrs>
  void WriteElementWith(std::string_view Name, std::string_view Text, const TAttrs* Attrs, bool BreakBefore,
                        bool BreakBeforeEnd, bool Escape);
  // The element text of WriteElement: a bare break when the element spans lines, then Text.
  void ElementText(std::string_view Text, bool BreakBeforeEnd, bool Escape);

  char FQuoteChar = '"';
  TKAttributes FAttributes;
  std::vector<TKOpenElement> FOpenElements;  // slots beyond FDepth are kept for reuse
  int FDepth = 0;
  std::vector<char> FBuffer;  // its size is the capacity; FLength bytes are in use
  size_t FLength = 0;
#if VENTOREL_CONTRACTS_ON
  size_t FReservedEnd = 0;  // the end of the room the last ReserveRaw gave
#endif
  int FBufferLimit = 4096;
  bool FActive = false;
  TStream* FStream = nullptr;
  std::unique_ptr<TStream> FOwnedStream;  // set while the stream came from OpenFile
  TKTextConverter FConverter;
  bool FLineBreaks = true;
  std::string FLineBreakText = "\r\n";
  char FIndentChar = ' ';
  int FIndentWidth = 0;
  std::string FIndentUnit;
  std::string FBreakCache;  // LineBreakText followed by IndentUnit repeated, grown on demand
};
