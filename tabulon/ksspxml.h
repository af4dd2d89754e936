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
//   W.Attributes().Add("version", "1.0");
//   W.Attributes().Add("encoding", "UTF-8");
//   W.WritePI("xml", false, true);             // <?xml version="1.0" encoding="UTF-8"?>
//   W.Attributes().Clear();
//   W.StartElement("root", true, true, true);  // CR LF <root>
//   W.WriteElement("child", "a < b");          // CR LF ' ' <child>a &lt; b</child>
//   W.Close();                                 // CR LF </root> CR LF, then the buffer is written
//
// To replace a file atomically, open a TSafeFileStream, hand it to OpenStream, Close the writer
// and then Commit the stream.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/persistent.h"
#include "base/streams.h"

// Optional text-to-text conversion of output pieces (for example a code-page conversion).
// An empty function means no conversion.
using TKTextConverter = std::function<std::string(const std::string&)>;

// One attribute: [0] the name, [1] the value.
using TKAttrArray = std::array<std::string, 2>;

// Replaces '"', '\'', '<' and '>' by their references. An ampersand becomes "&amp;" when
// AlwaysEscapeAmp; otherwise AppendAmpersand decides whether it starts a reference that stays.
// Everything else (control characters, bytes 128..255) is copied unchanged.
std::string EscapeXml(const std::string& Text, bool AlwaysEscapeAmp);

// Appends to Output either a bare '&' (the ampersand at the 1-based position Pos of Text starts a
// reference a reader resolves: a ';' comes before any TAB, LF, CR, space, '"', '&', '\'', '<' or
// '>', and the name between is amp, lt, gt, quot, apos or a character reference to a character
// XML allows) or "&amp;" (anything else).
void AppendAmpersand(const std::string& Text, int Pos, std::string& Output);

// Appends EscapeXml(Text, true) to Out; copies Text in one piece when it holds nothing to escape.
void AppendEscapedXml(std::string& Out, std::string_view Text);

// An ordered list of attribute name/value pairs.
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

 private:
  friend class TKsspXMLWriter;
  // The exact length of the attribute text, and the text written to Dest (returns its end).
  size_t TextLength(bool Escape, bool KeepEmpty) const;
  char* WriteText(char* Dest, char QuoteChar, bool Escape, bool KeepEmpty) const;

  // Slots 0..FCount-1 are in use; the slots beyond are kept so that refilling a cleared list
  // reuses their string storage.
  std::vector<TKAttrArray> FItems;
  int FCount = 0;
};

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
  bool OwnsStream() const { return FOwnsStream; }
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
  // WriteElement's text) are escaped. A null Attrs means no attributes.
  void StartElement(std::string_view Name, const TKAttributes* Attrs, bool BreakBefore, bool BreakBeforeEnd,
                    bool Escape);
  void StartElement(std::string_view Name, bool BreakBefore, bool BreakBeforeEnd, bool Escape);
  // Pairs are collected with ReplaceExisting (a later pair of the same name replaces the value of
  // an earlier one); the own Attributes stay untouched.
  void StartElement(std::string_view Name, std::initializer_list<TKAttrArray> Pairs, bool BreakBefore,
                    bool BreakBeforeEnd, bool Escape);
  void StartElement(std::string_view Name, const TKAttributes* Attrs, bool, bool) = delete;  // missing flag
  void EndElement();

  void WriteElement(std::string_view Name, std::string_view Text, const TKAttributes* Attrs, bool BreakBefore,
                    bool BreakBeforeEnd, bool Escape);
  void WriteElement(std::string_view Name, std::string_view Text, bool BreakBefore, bool BreakBeforeEnd,
                    bool Escape);
  // Own Attributes; BreakBefore true, BreakBeforeEnd false, Escape true.
  void WriteElement(std::string_view Name, std::string_view Text);
  void WriteElement(std::string_view Name, std::string_view Text, const TKAttributes* Attrs, bool,
                    bool) = delete;  // missing flag

  void WriteEmptyElement(std::string_view Name, const TKAttributes* Attrs, bool BreakBefore, bool Escape);
  void WriteEmptyElement(std::string_view Name, bool BreakBefore, bool Escape);
  // Own Attributes; BreakBefore true, Escape true.
  void WriteEmptyElement(std::string_view Name);
  void WriteEmptyElement(std::string_view Name, const TKAttributes* Attrs, bool) = delete;  // missing flag

  void WritePI(std::string_view Name, const TKAttributes* Attrs, bool BreakBefore, bool Escape);
  void WritePI(std::string_view Name, bool BreakBefore, bool Escape);
  void WritePI(std::string_view Name, const TKAttributes* Attrs, bool) = delete;  // missing flag

  // "<![CDATA[" Text "]]>"; with EscapeTerminator every "]]>" inside Text becomes "]]&gt;".
  void WriteCDataSection(std::string_view Text, bool EscapeTerminator, bool BreakBefore);
  // Text as it stands, after a bare line break (no indentation) when BreakBefore; through the
  // converter only when UseConverter (a byte-order mark goes out unconverted).
  void WriteVerbatim(std::string_view Text, bool UseConverter, bool BreakBefore);

  // For builders of ready pieces (the cells of the spreadsheet writers): room for Bound bytes at
  // the end of the buffer, then CommitRaw with the end of what was written there. The bytes go
  // out as they are, past the converter, so only for a writer without one; nothing happens to
  // the open elements.
  char* ReserveRaw(size_t Bound) {
    if (FBuffer.size() - FLength < Bound) [[unlikely]]
      GrowBuffer(Bound);
    return FBuffer.data() + FLength;
  }
  void CommitRaw(const char* End) {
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
  // Builds and appends Open Name ATTRS Close, preceded by the break for the current depth.
  void TagPiece(std::string_view Open, std::string_view Name, const TKAttributes* Attrs, std::string_view Close,
                bool BreakBefore, bool Escape);

  char FQuoteChar = '"';
  TKAttributes FAttributes;
  std::vector<TKOpenElement> FOpenElements;  // slots beyond FDepth are kept for reuse
  int FDepth = 0;
  std::vector<char> FBuffer;  // its size is the capacity; FLength bytes are in use
  size_t FLength = 0;
  int FBufferLimit = 4096;
  bool FActive = false;
  TStream* FStream = nullptr;
  std::unique_ptr<TStream> FOwnedStream;
  bool FOwnsStream = false;
  TKTextConverter FConverter;
  bool FLineBreaks = true;
  std::string FLineBreakText = "\r\n";
  char FIndentChar = ' ';
  int FIndentWidth = 0;
  std::string FIndentUnit;
  std::string FBreakCache;  // LineBreakText followed by IndentUnit repeated, grown on demand
  TKAttributes FPairScratch;
};
