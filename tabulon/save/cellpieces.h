// Building the cells of a row as ready pieces of text for the XML writer: the hot path of both
// spreadsheet writers, which write millions of cells of a few elements each.
#pragma once

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/charclass.h"
#include "base/contract.h"
#include "tabulon/xml/ksspxml.h"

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
    TItem& item = NextItem();
    item.Name = Name;
    item.Value = Value;
    item.Plain = Plain;
  }
  void AddNumber(std::string_view Name, int64_t Value) {
    TItem& item = NextItem();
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
  TItem& NextItem() {
    VENTOREL_ASSERT(FCount < kCapacity);
    return FItems[FCount++];
  }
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
  // Cell levels: the cell (0), its data and comment (1), the comment's data (2).
  static constexpr int kLevels = 3;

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
    const std::string_view lineBreak = Break ? this->Break(Level) : std::string_view();
    size_t bound = lineBreak.size() + 1 + Name.size() + 2;
    for (int i = 0; i < Attrs.FCount; ++i) {
      // ' ' name '=' quote value quote; no look at the value for its exact room.
      const TCellAttributes::TItem& item = Attrs.FItems[i];
      bound += 4 + item.Name.size() + (Escape && !item.Plain ? kEscapedBytesPerByte : 1) * item.Value.size();
    }
    char* out = Reserve(bound);
    out = PutBytes(out, lineBreak);
    *out++ = '<';
    out = PutBytes(out, Name);
    for (int i = 0; i < Attrs.FCount; ++i) {
      const TCellAttributes::TItem& item = Attrs.FItems[i];
      out = PutAttribute(out, item.Name, item.Value, FQuote, Escape && !item.Plain);
    }
    if (Empty) *out++ = '/';
    *out++ = '>';
    Done(out);
  }
  // The small pieces below are forced inline: a cell calls them several times with fixed names,
  // and the copies of those names fold to a few moves only where they are inlined.
  //
  // A text that is XML already.
  [[gnu::always_inline]] void Text(std::string_view Text) { Done(PutBytes(Reserve(Text.size()), Text)); }
  // A text escaped as the writer escapes element texts; Classes is CharClassesOf(Text).
  void EscapedText(std::string_view Text, TCharClass Classes) {
    if (!(Classes & kCharNeedsEscape)) return this->Text(Text);
    Done(PutEscaped(Reserve(EscapedBound(Text)), Text));
  }
  // "</", Name, ">", after a break when the element spans lines.
  [[gnu::always_inline]] void EndTag(int Level, std::string_view Name, bool Break) {
    const std::string_view lineBreak = Break ? this->Break(Level) : std::string_view();
    char* out = Reserve(lineBreak.size() + Name.size() + 3);
    out = PutBytes(out, lineBreak);
    *out++ = '<';
    *out++ = '/';
    out = PutBytes(out, Name);
    *out++ = '>';
    Done(out);
  }
  // The line break and indentation before a piece at Level.
  std::string_view Break(int Level) const {
    VENTOREL_ASSERT(Level >= 0 && Level < kLevels);
    return FBreaks[Level];
  }
  // True when every piece goes through the writer's converter on its own.
  bool PerPiece() const { return FPerPiece; }
  // The quote around attribute values.
  char Quote() const { return FQuote; }

  // A piece built by the caller: room for Bound bytes, then Done with the end of what was
  // written there (at most Bound bytes on). Nothing else may reach the writer in between.
  char* Reserve(size_t Bound) {
    if (!FPerPiece) return FWriter.ReserveRaw(Bound);
    if (FBuffer.size() < Bound) FBuffer.resize(std::max(Bound, 2 * FBuffer.size() + 256));
#if VENTOREL_CONTRACTS_ON
    FReserved = Bound;
#endif
    return FBuffer.data();
  }
  void Done(char* End) {
    if (!FPerPiece) return FWriter.CommitRaw(End);
    VENTOREL_ASSERT(End >= FBuffer.data() && End <= FBuffer.data() + FReserved);
    // Every piece, an empty text too, reaches the converter on its own.
    FWriter.WriteVerbatim(std::string_view(FBuffer.data(), static_cast<size_t>(End - FBuffer.data())), true, false);
  }

 private:
  TKsspXMLWriter& FWriter;
  const bool FPerPiece;
  const char FQuote;
  int FDepth = -1;
  std::string FBreaks[kLevels];
  std::string FBuffer;  // a piece on its way to the converter
#if VENTOREL_CONTRACTS_ON
  size_t FReserved = 0;  // the room the last Reserve gave
#endif
};
