// Building the cells of a row as ready pieces of text for the XML writer: the hot path of both
// spreadsheet writers, which write millions of cells of a few elements each.
#pragma once

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "tabulon/ksspxml.h"

// What a cell text holds that changes how it is written, one bit each: a character the writer
// escapes (" ' < > &), a line end (CR, LF). One table lookup per byte instead of a search per
// character of a set, on texts that are a few bytes long millions of times.
constexpr uint8_t kTextEscapes = 1;
constexpr uint8_t kTextLineEnds = 2;
inline constexpr auto kTextMarkTable = [] {
  std::array<uint8_t, 256> marks{};
  for (const unsigned char ch : std::string_view("\"'<>&")) marks[ch] = kTextEscapes;
  marks['\r'] = marks['\n'] = kTextLineEnds;
  return marks;
}();
inline uint8_t TextMarks(std::string_view Text) {
  uint8_t marks = 0;
  for (const char ch : Text) marks |= kTextMarkTable[static_cast<unsigned char>(ch)];
  return marks;
}

// The attributes of one element of a cell: names are literals, values are views of texts that
// outlive the element (the cell's own strings, style IDs, literals) or numbers kept inline, so
// that collecting them copies nothing.
class TCellAttributes {
 public:
  static constexpr int kCapacity = 8;

  void Clear() { FCount = 0; }
  int Count() const { return FCount; }
  // Plain: the value has nothing to escape (numbers, style IDs, fixed texts).
  void Add(std::string_view Name, std::string_view Value, bool Plain) {
    TItem& item = FItems[FCount++];
    item.Name = Name;
    item.Value = Value;
    item.Plain = Plain;
  }
  void AddNumber(std::string_view Name, int64_t Value) {
    TItem& item = FItems[FCount++];
    const auto result = std::to_chars(item.Digits, item.Digits + sizeof item.Digits, Value);
    item.Name = Name;
    item.Value = std::string_view(item.Digits, static_cast<size_t>(result.ptr - item.Digits));
    item.Plain = true;
  }

 private:
  friend class TCellPieces;
  struct TItem {
    std::string_view Name;
    std::string_view Value;
    bool Plain = true;
    char Digits[24];
  };
  TItem FItems[kCapacity];
  int FCount = 0;
};

// The pieces of a row's cells, in exactly the forms the XML writer's element calls give them: a
// line break and indentation before each tag, attributes as ' ' name '="' value '"' with values
// escaped where the call escapes them. Without a converter the pieces are built in place in the
// writer's own buffer, which spares the writer's per-element bookkeeping and a copy on the
// hottest path of a save; with a converter every piece goes to the writer on its own, so that the
// converter sees the same pieces the element calls would give it.
class TCellPieces {
 public:
  explicit TCellPieces(TKsspXMLWriter& Writer)
      : FWriter(Writer), FPerPiece(static_cast<bool>(Writer.Converter())),
        FQuote(Writer.QuoteChar() == '\'' ? '\'' : '"') {}

  // Cells lie at the writer's current depth (inside the open row); Level counts from there.
  void StartRow() {
    const int depth = FWriter.Depth();
    if (depth == FDepth) return;
    FDepth = depth;
    for (int level = 0; level < kLevels; ++level) {
      FBreaks[level].clear();
      if (!FWriter.LineBreaks()) continue;
      FBreaks[level] = FWriter.LineBreakText();
      for (int i = 0; i < depth + level; ++i) FBreaks[level] += FWriter.IndentUnit();
    }
  }

  // Break (unless Break is false), "<", Name, the attributes, then "/>" for an empty element or
  // ">".
  void Tag(int Level, std::string_view Name, const TCellAttributes& Attrs, bool Escape, bool Empty,
           bool Break = true) {
    const std::string_view lineBreak = Break ? std::string_view(FBreaks[Level]) : std::string_view();
    size_t bound = lineBreak.size() + 1 + Name.size() + 2;
    for (int i = 0; i < Attrs.FCount; ++i) {
      const TCellAttributes::TItem& item = Attrs.FItems[i];
      // An escaped character takes at most six bytes ("&quot;").
      bound += 4 + item.Name.size() + (Escape && !item.Plain ? 6 : 1) * item.Value.size();
    }
    char* out = Reserve(bound);
    out = Put(out, lineBreak);
    *out++ = '<';
    out = Put(out, Name);
    for (int i = 0; i < Attrs.FCount; ++i) {
      const TCellAttributes::TItem& item = Attrs.FItems[i];
      *out++ = ' ';
      out = Put(out, item.Name);
      *out++ = '=';
      *out++ = FQuote;
      if (Escape && !item.Plain && (TextMarks(item.Value) & kTextEscapes)) {
        // Rare: formulas, links and authors with markup characters, escaped by the writer's own
        // rules.
        FEscaped.clear();
        AppendEscapedXml(FEscaped, item.Value);
        out = Put(out, FEscaped);
      } else {
        out = Put(out, item.Value);
      }
      *out++ = FQuote;
    }
    if (Empty) *out++ = '/';
    *out++ = '>';
    Done(out);
  }
  // A text that is XML already.
  void Text(std::string_view Text) { Done(Put(Reserve(Text.size()), Text)); }
  // A text escaped as the writer escapes element texts; Marks is TextMarks(Text).
  void EscapedText(std::string_view Text, uint8_t Marks) {
    if (!(Marks & kTextEscapes)) return this->Text(Text);
    FEscaped.clear();
    AppendEscapedXml(FEscaped, Text);
    this->Text(FEscaped);
  }
  // "</", Name, ">", after a break when the element spans lines.
  void EndTag(int Level, std::string_view Name, bool Break) {
    const std::string_view lineBreak = Break ? std::string_view(FBreaks[Level]) : std::string_view();
    char* out = Reserve(lineBreak.size() + Name.size() + 3);
    out = Put(out, lineBreak);
    *out++ = '<';
    *out++ = '/';
    out = Put(out, Name);
    *out++ = '>';
    Done(out);
  }
  // The line break and indentation before a piece at Level.
  std::string_view Break(int Level) const { return FBreaks[Level]; }
  // True when every piece goes through the writer's converter on its own.
  bool PerPiece() const { return FPerPiece; }
  // The quote around attribute values.
  char Quote() const { return FQuote; }

  // Copies Text to Dest and returns the end. Most texts here are a few bytes long: copying them
  // with fixed-size moves costs less than a call of memcpy. Writes stay within Dest .. Dest + size.
  static char* Put(char* Dest, std::string_view Text) {
    const size_t n = Text.size();
    const char* src = Text.data();
    if (n >= 8 && n <= 16) {
      MoveEnds<uint64_t>(Dest, src, n);
    } else if (n >= 4 && n < 8) {
      MoveEnds<uint32_t>(Dest, src, n);
    } else if (n < 4) {
      for (size_t i = 0; i < n; ++i) Dest[i] = src[i];
    } else {
      std::memcpy(Dest, src, n);
    }
    return Dest + n;
  }
  // A piece built by the caller: room for Bound bytes, then Done with the end of what was
  // written there.
  char* Reserve(size_t Bound) {
    if (!FPerPiece) return FWriter.ReserveRaw(Bound);
    if (FBuffer.size() < Bound) FBuffer.resize(std::max(Bound, 2 * FBuffer.size() + 256));
    return FBuffer.data();
  }
  void Done(char* End) {
    if (!FPerPiece) return FWriter.CommitRaw(End);
    // Every piece, an empty text too, reaches the converter on its own.
    FWriter.WriteVerbatim(std::string_view(FBuffer.data(), static_cast<size_t>(End - FBuffer.data())), true, false);
  }

 private:
  static constexpr int kLevels = 3;  // cell, its data and comment, the comment's data

  // N bytes (sizeof(TWord) <= N <= 2 * sizeof(TWord)) as two word moves from both ends, which
  // overlap in the middle.
  template <class TWord>
  static void MoveEnds(char* Dest, const char* Src, size_t N) {
    TWord head;
    TWord tail;
    std::memcpy(&head, Src, sizeof head);
    std::memcpy(&tail, Src + N - sizeof tail, sizeof tail);
    std::memcpy(Dest, &head, sizeof head);
    std::memcpy(Dest + N - sizeof tail, &tail, sizeof tail);
  }

  TKsspXMLWriter& FWriter;
  const bool FPerPiece;
  const char FQuote;
  int FDepth = -1;
  std::string FBreaks[kLevels];
  std::string FBuffer;  // a piece on its way to the converter
  std::string FEscaped;
};
