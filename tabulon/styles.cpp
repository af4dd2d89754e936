/*
 * Turns style enumeration values and colours into the texts the XML writers use, implements
 * copying (Assign) and comparing (IsEqual) for border sides, borders, alignments, styles and the
 * style list, and converts cell texts into XML character data. TKStyles owns its styles and a
 * default style; new items start as copies of that default, and lookups outside the list fall back
 * to it. The rich text conversion works in two passes. The first pass cuts the text into '<'..'>'
 * pieces, parses each one, checks that it is well formed, and pairs opening and closing tags by
 * name on a stack. The second pass writes the paired tags as they stand, writes every other tag
 * escaped, and escapes the plain text between the tags.
 */
#include "tabulon/styles.h"

#include <algorithm>
#include <array>
#include <iterator>

#include "tabulon/ksspxml.h"

// ---------------------------------------------------------------------------------------------
// Enumeration texts

namespace {

// Each text sits at the index of its enumeration value, so the order must follow the enumeration
// exactly.
constexpr const char* kBorderTypeTexts[] = {"None",       "Continuous",   "Dot",          "Dash",
                                            "DashDot",    "DashDotDot",   "SlantDashDot", "Double"};
constexpr const char* kHorizontalTexts[] = {"Automatic", "Left",    "Center",
                                            "Right",     "Fill",    "Justify",
                                            "CenterAcrossSelection", "Distributed",
                                            "JustifyDistributed"};
constexpr const char* kVerticalTexts[] = {"Automatic", "Top",         "Bottom",
                                          "Center",    "Justify",     "Distributed",
                                          "JustifyDistributed"};
constexpr const char* kCellPatternTexts[] = {
    "None",           "Solid",          "Gray75",         "Gray50",
    "Gray25",         "Gray125",        "Gray0625",       "HorzStripe",
    "VertStripe",     "ReverseDiagStripe", "DiagStripe",  "DiagCross",
    "ThickDiagCross", "ThinHorzStripe", "ThinVertStripe", "ThinReverseDiagStripe",
    "ThinDiagStripe", "ThinHorzCross",  "ThinDiagCross"};
constexpr const char* kCellTypeTexts[] = {"Number", "DateTime", "Boolean", "String", "Error"};

// These checks stop the build when an enumerator is added at the end without a text. They do not
// catch texts that are out of order.
static_assert(std::size(kBorderTypeTexts) == KEDouble + 1);
static_assert(std::size(kHorizontalTexts) == KHJustifyDistributed + 1);
static_assert(std::size(kVerticalTexts) == KVJustifyDistributed + 1);
static_assert(std::size(kCellPatternTexts) == KPThinDiagCross + 1);
static_assert(std::size(kCellTypeTexts) == KCError + 1);

// TextOf gives the empty text for any value past the array instead of reading beyond it. For
// example, TextOf(kCellTypeTexts, 5) gives "". A negative enumeration value turns into a large
// unsigned number and also gives "".
template <size_t N>
const char* TextOf(const char* const (&Texts)[N], unsigned Value) {
  return Value < N ? Texts[Value] : "";
}

}  // namespace

const char* BorderTypeToText(TKBorderType Value) { return TextOf(kBorderTypeTexts, Value); }
const char* HorizontalAlignmentToText(TKHorizontalAlignment Value) {
  return TextOf(kHorizontalTexts, Value);
}
const char* VerticalAlignmentToText(TKVerticalAlignment Value) {
  return TextOf(kVerticalTexts, Value);
}
const char* CellPatternToText(TKCellPattern Value) { return TextOf(kCellPatternTexts, Value); }
const char* CellTypeToText(TKCellType Value) { return TextOf(kCellTypeTexts, Value); }

// Each byte becomes two upper-case hex digits, starting with the lowest byte, which holds red. An
// RGB value of 0x0000FF traces to "FF" at positions 0 and 1 and "00" elsewhere, giving "FF0000".
std::string ColorToHex(TColor Color) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  const TColor rgb = ColorToRGB(Color);
  std::string result(6, '0');
  for (int i = 0; i < 3; ++i) {  // red is the lowest byte and comes first
    const unsigned byte = (rgb >> (8 * i)) & 0xFFu;
    result[static_cast<size_t>(2 * i)] = kDigits[byte >> 4];
    result[static_cast<size_t>(2 * i + 1)] = kDigits[byte & 0xFu];
  }
  return result;
}

// ---------------------------------------------------------------------------------------------
// TKBorderStyle

void TKBorderStyle::Assign(const TPersistent* Source) {
  // The values are copied through the setters, so a setter's limits (such as the clamp in
  // SetWeight) also apply to copies. Sources of any other class go to TPersistent::Assign.
  if (auto src = dynamic_cast<const TKBorderStyle*>(Source)) {
    SetWeight(src->Weight());
    SetColor(src->Color());
    SetLineStyle(src->LineStyle());
    return;
  }
  TPersistent::Assign(Source);
}

// A null source, or one of another class, makes dynamic_cast give null, and the result is then
// false.
bool TKBorderStyle::IsEqual(const TPersistent* Source) const {
  auto src = dynamic_cast<const TKBorderStyle*>(Source);
  return src && FLineStyle == src->FLineStyle && FColor == src->FColor && FWeight == src->FWeight;
}

// The weight is held to 0..3, so a value of 5 is stored as 3.
void TKBorderStyle::SetWeight(uint8_t Value) { FWeight = std::min<uint8_t>(Value, 3); }

// ---------------------------------------------------------------------------------------------
// TKBorder

TKBorder::TKBorder() {
  // Every side exists from construction on, which lets Assign, IsEqual and the in-range Sides
  // lookups dereference the sides without checks.
  for (auto& side : FSides) side = std::make_unique<TKBorderStyle>();
}

TKBorder::~TKBorder() = default;

void TKBorder::Assign(const TPersistent* Source) {
  if (auto src = dynamic_cast<const TKBorder*>(Source)) {
    // Each side is copied into the existing side object, so pointers callers hold to the sides
    // stay valid.
    for (int i = 0; i < kSideCount; ++i) FSides[i]->Assign(src->FSides[i].get());
    return;
  }
  TPersistent::Assign(Source);
}

bool TKBorder::IsEqual(const TPersistent* Source) const {
  auto src = dynamic_cast<const TKBorder*>(Source);
  if (!src) return false;
  for (int i = 0; i < kSideCount; ++i) {
    if (!FSides[i]->IsEqual(src->FSides[i].get())) return false;
  }
  return true;
}

// An index outside 0..kSideCount-1 gives nullptr, so callers with computed indexes must check the
// result.
TKBorderStyle* TKBorder::Sides(int Index) {
  return Index >= 0 && Index < kSideCount ? FSides[Index].get() : nullptr;
}

const TKBorderStyle* TKBorder::Sides(int Index) const {
  return Index >= 0 && Index < kSideCount ? FSides[Index].get() : nullptr;
}

// ---------------------------------------------------------------------------------------------
// TKAlignment

void TKAlignment::Assign(const TPersistent* Source) {
  // As with the border sides, the copy goes through the setters.
  if (auto src = dynamic_cast<const TKAlignment*>(Source)) {
    SetHorizontal(src->FHorizontal);
    SetIndent(src->FIndent);
    SetRotate(src->FRotate);
    SetShrinkToFit(src->FShrinkToFit);
    SetVertical(src->FVertical);
    SetVerticalText(src->FVerticalText);
    SetWrapText(src->FWrapText);
    return;
  }
  TPersistent::Assign(Source);
}

bool TKAlignment::IsEqual(const TPersistent* Source) const {
  auto src = dynamic_cast<const TKAlignment*>(Source);
  return src && FHorizontal == src->FHorizontal && FIndent == src->FIndent &&
         FRotate == src->FRotate && FShrinkToFit == src->FShrinkToFit &&
         FVertical == src->FVertical && FVerticalText == src->FVerticalText &&
         FWrapText == src->FWrapText;
}

// ---------------------------------------------------------------------------------------------
// TKStyle

TKStyle::TKStyle()
    : FBorder(std::make_unique<TKBorder>()),
      FAlignment(std::make_unique<TKAlignment>()),
      FFont(std::make_unique<TFont>()) {
  // A new style starts with a black font of size 10. Items added by TKStyles::SetCount take over
  // their values from the default style instead.
  FFont->SetSize(10);
  FFont->SetColor(clBlack);
}

TKStyle::~TKStyle() = default;

// The font, border and alignment are copied into the style's own objects; the style never shares
// them with the source.
void TKStyle::Assign(const TPersistent* Source) {
  if (auto src = dynamic_cast<const TKStyle*>(Source)) {
    FFont->Assign(src->FFont.get());
    FBorder->Assign(src->FBorder.get());
    FAlignment->Assign(src->FAlignment.get());
    SetBGColor(src->FBGColor);
    SetPatternColor(src->FPatternColor);
    SetCellPattern(src->FCellPattern);
    SetNumberFormat(src->FNumberFormat);
    SetProtect(src->FProtect);
    SetHideFormula(src->FHideFormula);
    return;
  }
  TPersistent::Assign(Source);
}

bool TKStyle::IsEqual(const TPersistent* Source) const {
  auto src = dynamic_cast<const TKStyle*>(Source);
  if (!src) return false;
  if (!FBorder->IsEqual(src->FBorder.get()) || !FAlignment->IsEqual(src->FAlignment.get()))
    return false;
  if (FBGColor != src->FBGColor || FPatternColor != src->FPatternColor ||
      FCellPattern != src->FCellPattern || FNumberFormat != src->FNumberFormat ||
      FProtect != src->FProtect || FHideFormula != src->FHideFormula)
    return false;
  // The character set is deliberately left out: it does not change how a cell looks.
  const TFont& a = *FFont;
  const TFont& b = *src->FFont;
  return a.Color() == b.Color() && a.Height() == b.Height() && a.Name() == b.Name() &&
         a.Pitch() == b.Pitch() && a.Size() == b.Size() && a.Style() == b.Style();
}

void TKStyle::SetNumberFormat(const std::string& Value) { FNumberFormat = Value; }

// ---------------------------------------------------------------------------------------------
// TKStyles

TKStyles::TKStyles() : FDefaultStyle(std::make_unique<TKStyle>()) {}

TKStyles::~TKStyles() = default;

void TKStyles::Assign(const TPersistent* Source) {
  if (auto src = dynamic_cast<const TKStyles*>(Source)) {
    // Assigning a list to itself returns here, before SetCount could resize the very items it is
    // copying from.
    if (src == this) return;
    FDefaultStyle->Assign(src->FDefaultStyle.get());
    // SetCount first fills new items from the default style just taken from the source, and then
    // every item is overwritten from the source's item at the same position.
    SetCount(src->Count());
    for (size_t i = 0; i < FItems.size(); ++i) FItems[i]->Assign(src->FItems[i].get());
    return;
  }
  TPersistent::Assign(Source);
}

void TKStyles::SetDefaultStyle(const TKStyle* Value) {
  if (Value) FDefaultStyle->Assign(Value);
}

void TKStyles::SetCount(int32_t Value) {
  // A negative count counts as zero. Shrinking destroys the surplus styles at the end, so pointers
  // to them become dangling.
  const size_t wanted = Value > 0 ? static_cast<size_t>(Value) : 0;
  if (wanted > FItems.size()) {
    FItems.reserve(wanted);
    while (FItems.size() < wanted) {
      // Each new item is a copy of the default style as it stands at this moment. Later changes to
      // the default do not reach it.
      auto style = NewStyle();
      style->Assign(FDefaultStyle.get());
      FItems.push_back(std::move(style));
    }
  } else {
    FItems.resize(wanted);
  }
}

// An index outside the list gives the default style, never nullptr. Changes made through that
// pointer therefore change the default style.
TKStyle* TKStyles::Items(int32_t Index) {
  return Index >= 0 && Index < Count() ? FItems[static_cast<size_t>(Index)].get()
                                       : FDefaultStyle.get();
}

const TKStyle* TKStyles::Items(int32_t Index) const {
  return Index >= 0 && Index < Count() ? FItems[static_cast<size_t>(Index)].get()
                                       : FDefaultStyle.get();
}

// Returns -1 for an index outside the list and 0 after the removal. Every later style moves down
// by one index.
int32_t TKStyles::DeleteStyle(int32_t Index) {
  if (Index < 0 || Index >= Count()) return -1;
  FItems.erase(FItems.begin() + Index);
  return 0;
}

// Only the items are removed; the default style stays.
void TKStyles::Clear() { FItems.clear(); }

std::unique_ptr<TKStyle> TKStyles::NewStyle() const { return std::make_unique<TKStyle>(); }

// ---------------------------------------------------------------------------------------------
// Rich cell text to XML character data

namespace {

constexpr size_t npos = std::string::npos;

// Bytes that need a look in a cell text; every other byte is copied as it stands.
constexpr std::array<bool, 256> MakeSpecialBytes() {
  std::array<bool, 256> table{};
  for (unsigned char c : {'<', '>', '&', '"', '\'', '\r', '\n'}) table[c] = true;
  return table;
}
constexpr std::array<bool, 256> kSpecialByte = MakeSpecialBytes();

bool IsSpecial(char c) { return kSpecialByte[static_cast<unsigned char>(c)]; }

// RichTextToXML uses this check to return a text with none of these bytes as it is.
bool HasSpecialBytes(const std::string& Text) {
  return std::any_of(Text.begin(), Text.end(), IsSpecial);
}

// Escapes the plain text Text[From, To), which holds no '<'. An ampersand is judged against the
// whole Text, since a reference may run on past To only up to a delimiter that ends it anyway.
void AppendPlainText(const std::string& Text, size_t From, size_t To, std::string& Output) {
  // Runs of bytes that need no change are appended in one call rather than byte by byte.
  size_t run = From;  // start of the bytes not yet copied
  for (size_t i = From; i < To; ++i) {
    const char c = Text[i];
    if (!IsSpecial(c)) continue;
    Output.append(Text, run, i - run);
    switch (c) {
      case '\r':
        // A CR LF pair inside the range becomes a single "&#10;", as in "a\r\nb" giving "a&#10;b".
        // The pair is joined only when the LF lies before To.
        if (i + 1 < To && Text[i + 1] == '\n') {
          Output += "&#10;";
          ++i;
        } else {
          Output += '\r';
        }
        break;
      case '\n': Output += "&#10;"; break;
      case '"': Output += "&quot;"; break;
      case '\'': Output += "&apos;"; break;
      case '>': Output += "&gt;"; break;
      // AppendAmpersand is given the whole text and the index just past the '&', and decides what
      // to write from the bytes that follow.
      case '&': AppendAmpersand(Text, static_cast<int>(i + 1), Output); break;
      default: Output += c; break;  // '<' is never part of plain text
    }
    // After a CR LF pair, i already points at the LF, so the run restarts past both bytes.
    run = i + 1;
  }
  Output.append(Text, run, To - run);
}

// One markup tag of a cell text: the bytes [Begin, End) of the text, and what parsing made of it.
struct TTagPiece {
  size_t Begin = 0;
  size_t End = 0;
  bool Bad = false;
  bool Closing = false;
  bool Kept = false;
  std::string Name;
  std::string TagText;  // what is written when the tag is kept
};

// AfterEquals lies between '=' and the opening quote of a value; InValue lies inside the quotes.
enum class TQuoteState { None, AfterEquals, InValue };

bool IsTagSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Parses the tag from the '<' at Tag.Begin up to and including the '>' at Last. False when the
// tag is malformed; parsing stops at the first byte that makes it so.
bool ParseTag(const std::string& Text, size_t Last, TTagPiece& Tag) {
  // Word gathers the bytes of the current name, attribute name or value until a delimiter moves
  // them into TagText.
  std::string word;
  bool nameComplete = false;
  // True once an attribute name has been written and its value has not yet been closed.
  bool attributePending = false;
  TQuoteState quote = TQuoteState::None;
  Tag.TagText = "<";
  for (size_t i = Tag.Begin + 1; i <= Last; ++i) {
    const char c = Text[i];
    switch (c) {
      case '\t':
      case '\n':
      case '\r':
      case ' ':
        // The first blank ends the tag name. A blank straight after '<' leaves the name empty and
        // fails.
        if (!nameComplete) {
          if (word.empty()) return false;
          Tag.Name = word;
          Tag.TagText += word;
          word.clear();
          nameComplete = true;
        } else if (!word.empty()) {
          // A blank inside a quoted value flushes the value's bytes and keeps the blank. A second
          // bare word outside a value fails the tag.
          if (!attributePending) {
            attributePending = true;
          } else if (quote == TQuoteState::None) {
            return false;
          }
          Tag.TagText += word;
          word.clear();
        }
        Tag.TagText += c;
        break;
      case '"':
      case '\'':
        // A quote is only allowed right after '=' or as the end of a value.
        if (quote == TQuoteState::None) return false;
        if (quote == TQuoteState::AfterEquals) {
          if (!word.empty()) return false;
          quote = TQuoteState::InValue;
          Tag.TagText += c;
        } else {  // either quote ends a value, whichever opened it
          Tag.TagText += word;
          Tag.TagText += c;
          word.clear();
          quote = TQuoteState::None;
          attributePending = false;
        }
        break;
      case '&':
        // An '&' outside a quoted value fails the tag. Inside a value, AppendAmpersand writes into
        // the value's bytes.
        if (quote != TQuoteState::InValue) return false;
        AppendAmpersand(Text, static_cast<int>(i + 1), word);
        break;
      case '/':
        // A '/' after the name becomes part of a word, so "<B />" later fails at '>'. "<B/>" fails
        // at once because the word is not empty. A '/' straight after '<' marks a closing tag.
        if (nameComplete) {
          word += c;
        } else {
          if (!word.empty()) return false;
          Tag.TagText += c;
          Tag.Closing = true;
        }
        break;
      case '<':
        if (quote != TQuoteState::InValue) return false;
        // A '<' inside a value is written as "&lt;", which keeps the kept tag valid XML.
        word += "&lt;";
        break;
      case '=':
        if (quote != TQuoteState::None) return false;
        // After an attribute name, '=' must come before any other word.
        if (attributePending && !word.empty()) return false;
        Tag.TagText += word;
        Tag.TagText += '=';
        word.clear();
        quote = TQuoteState::AfterEquals;
        break;
      case '>':  // only ever the last byte
        // A value still open, or an attribute name without a value, fails the tag.
        if (quote != TQuoteState::None || attributePending) return false;
        if (!word.empty()) {
          // A word left over after the name, such as "<B x>", fails the tag.
          if (nameComplete) return false;
          Tag.Name = word;
          Tag.TagText += word;
        }
        Tag.TagText += c;
        break;
      default:
        word += c;
        break;
    }
  }
  return true;
}

// Every byte from 0x80 up counts as a name byte, so UTF-8 names pass without being decoded.
bool IsNameStartByte(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':' || c >= 0x80;
}

bool IsNameByte(unsigned char c) {
  return IsNameStartByte(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

// End of the XML name that starts at P, or npos when none starts there.
size_t NameEnd(std::string_view Text, size_t P) {
  if (P >= Text.size() || !IsNameStartByte(static_cast<unsigned char>(Text[P]))) return npos;
  while (P < Text.size() && IsNameByte(static_cast<unsigned char>(Text[P]))) ++P;
  return P;
}

// The scan never passes Last, the index of the closing '>'.
size_t SkipTagSpace(std::string_view Text, size_t P, size_t Last) {
  while (P < Last && IsTagSpace(Text[P])) ++P;
  return P;
}

// The tag grammar above lets through tags that no XML reader accepts ("<>", "</B x='1'>",
// "<a b='1'c='2'>", "<a b='1' b='2'>", "<1>"). Writing such a tag unescaped would make the whole
// document unreadable, so a tag is kept only when its text is a well-formed start or end tag.
bool IsWellFormedTag(std::string_view TagText, bool Closing) {
  // The shortest tag that can be well formed, "<B>", is three bytes long.
  if (TagText.size() < 3 || TagText.back() != '>') return false;
  if (Closing && TagText[1] != '/') return false;
  const size_t last = TagText.size() - 1;
  size_t p = NameEnd(TagText, Closing ? 2 : 1);
  if (p == npos || p > last) return false;
  std::vector<std::string_view> attributes;
  for (;;) {
    const size_t spaceStart = p;
    p = SkipTagSpace(TagText, p, last);
    // Reaching the '>', with or without blanks before it, ends a well-formed tag.
    if (p == last) return true;
    if (Closing || p == spaceStart) return false;  // attributes need a space before them
    const size_t nameEnd = NameEnd(TagText, p);
    if (nameEnd == npos || nameEnd >= last) return false;
    const std::string_view name = TagText.substr(p, nameEnd - p);
    // Repeated attribute names are found by comparing the names exactly.
    if (std::find(attributes.begin(), attributes.end(), name) != attributes.end()) return false;
    attributes.push_back(name);
    p = SkipTagSpace(TagText, nameEnd, last);
    if (TagText[p] != '=') return false;
    p = SkipTagSpace(TagText, p + 1, last);
    const char quote = TagText[p];
    if (quote != '"' && quote != '\'') return false;
    // The first quote of either kind after the opening one must be the same kind. A value holding
    // the other quote character therefore fails the tag.
    const size_t close = TagText.find_first_of("\"'", p + 1);
    if (close == npos || close >= last || TagText[close] != quote) return false;
    p = close + 1;
  }
}

}  // namespace

void AppendRichTextToXML(const std::string& Text, std::string& Output, bool& HasMarkup) {
  HasMarkup = false;
  size_t less = Text.find('<');
  // A text without any '<' holds no tags and is escaped as plain text in one pass.
  if (less == npos) {
    AppendPlainText(Text, 0, Text.size(), Output);
    return;
  }

  // Cut the text into tags first: whether a tag is kept is known only once its partner is seen.
  std::vector<TTagPiece> tags;
  // A stack of open tags, so that a closing tag can only pair with the innermost one still open.
  std::vector<size_t> open;  // indices into tags of the opening tags not yet closed
  while (less != npos) {
    TTagPiece tag;
    tag.Begin = less;
    // Without a '>' the tag runs to the end of the text and is Bad, which ends the loop.
    const size_t greater = Text.find('>', less + 1);
    if (greater == npos) {
      tag.End = Text.size();
      tag.Bad = true;
    } else {
      tag.End = greater + 1;
      tag.Bad = !ParseTag(Text, greater, tag) || !IsWellFormedTag(tag.TagText, tag.Closing);
    }
    if (!tag.Bad) {
      if (!tag.Closing) {
        open.push_back(tags.size());
      } else if (!open.empty() && tags[open.back()].Name == tag.Name) {
        tags[open.back()].Kept = true;
        tag.Kept = true;
        open.pop_back();
      }
    }
    if (!tag.Kept && (tag.Bad || tag.Closing)) {
      // Only opening tags may still be kept later; drop what the others will never use.
      std::string().swap(tag.TagText);
      std::string().swap(tag.Name);
    }
    // The next tag is searched for after this one's '>'. A '<' found before that '>' is part of
    // this tag's bytes.
    less = Text.find('<', tag.End);
    tags.push_back(std::move(tag));
  }

  size_t at = 0;
  for (const TTagPiece& tag : tags) {
    // The plain text between the previous tag and this one.
    AppendPlainText(Text, at, tag.Begin, Output);
    if (tag.Kept) {
      Output += tag.TagText;
      HasMarkup = true;
    } else {
      // A tag that is not kept is written escaped as a whole.
      AppendEscapedXml(Output, std::string_view(Text).substr(tag.Begin, tag.End - tag.Begin));
    }
    at = tag.End;
  }
  AppendPlainText(Text, at, Text.size(), Output);
}

std::string RichTextToXML(const std::string& Text, bool& HasMarkup) {
  // A text without special bytes is returned as a copy and reports no markup.
  if (!HasSpecialBytes(Text)) {
    HasMarkup = false;
    return Text;
  }
  std::string output;
  // The buffer is reserved a quarter larger than the text to leave room for the escapes.
  output.reserve(Text.size() + Text.size() / 4 + 16);
  AppendRichTextToXML(Text, output, HasMarkup);
  return output;
}
