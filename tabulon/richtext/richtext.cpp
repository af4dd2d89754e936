#include "tabulon/richtext/richtext.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "base/charclass.h"
#include "tabulon/xml/ksspxml.h"

namespace {

constexpr size_t npos = std::string::npos;

// Bytes that need a look in a cell text whose characters may all stand in a document; every other
// byte is copied as it stands.
bool IsSpecial(char c) { return HasCharClass(c, kCharEscape | kCharLineEnd); }

// Escapes the plain text Text[From, To), which holds no '<'. An ampersand is judged against the
// whole Text, since a reference may run on past To only up to a delimiter that ends it anyway.
void AppendPlainText(const std::string& Text, size_t From, size_t To, std::string& Output) {
  size_t run = From;  // start of the bytes not yet copied
  for (size_t i = From; i < To; ++i) {
    const char c = Text[i];
    if (!IsSpecial(c)) continue;
    Output.append(Text, run, i - run);
    switch (c) {
      case '\r':
        if (i + 1 < To && Text[i + 1] == '\n') {
          Output += "&#10;";
          ++i;
        } else {
          Output += '\r';
        }
        break;
      case '\n': Output += "&#10;"; break;
      case '&': AppendAmpersand(Text, static_cast<int>(i + 1), Output); break;
      default: AppendEscapedXml(Output, std::string_view(&Text[i], 1)); break;  // " ' > ('<' starts a tag)
    }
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

enum class TQuoteState { None, AfterEquals, InValue };

bool IsTagSpace(char c) { return HasCharClass(c, kCharXmlSpace); }

// Parses the tag from the '<' at Tag.Begin up to and including the '>' at Last. False when the
// tag is malformed; parsing stops at the first byte that makes it so.
bool ParseTag(const std::string& Text, size_t Last, TTagPiece& Tag) {
  std::string word;
  bool nameComplete = false;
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
        if (!nameComplete) {
          if (word.empty()) return false;
          Tag.Name = word;
          Tag.TagText += word;
          word.clear();
          nameComplete = true;
        } else if (!word.empty()) {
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
        if (quote != TQuoteState::InValue) return false;
        AppendAmpersand(Text, static_cast<int>(i + 1), word);
        break;
      case '/':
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
        word += "&lt;";
        break;
      case '=':
        if (quote != TQuoteState::None) return false;
        if (attributePending && !word.empty()) return false;
        Tag.TagText += word;
        Tag.TagText += '=';
        word.clear();
        quote = TQuoteState::AfterEquals;
        break;
      case '>':  // only ever the last byte
        if (quote != TQuoteState::None || attributePending) return false;
        if (!word.empty()) {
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

// End of the XML name that starts at P, or npos when none starts there.
size_t NameEnd(std::string_view Text, size_t P) {
  if (P >= Text.size() || !HasCharClass(Text[P], kCharNameStart)) return npos;
  while (P < Text.size() && HasCharClass(Text[P], kCharName)) ++P;
  return P;
}

size_t SkipTagSpace(std::string_view Text, size_t P, size_t Last) {
  while (P < Last && IsTagSpace(Text[P])) ++P;
  return P;
}

// The tag grammar above lets through tags that no XML reader accepts ("<>", "</B x='1'>",
// "<a b='1'c='2'>", "<a b='1' b='2'>", "<1>"). Writing such a tag unescaped would make the whole
// document unreadable, so a tag is kept only when its text is a well-formed start or end tag.
bool IsWellFormedTag(std::string_view TagText, bool Closing) {
  if (TagText.size() < 3 || TagText.back() != '>') return false;
  if (Closing && TagText[1] != '/') return false;
  const size_t last = TagText.size() - 1;
  size_t p = NameEnd(TagText, Closing ? 2 : 1);
  if (p == npos || p > last) return false;
  std::vector<std::string_view> attributes;
  for (;;) {
    const size_t spaceStart = p;
    p = SkipTagSpace(TagText, p, last);
    if (p == last) return true;
    if (Closing || p == spaceStart) return false;  // attributes need a space before them
    const size_t nameEnd = NameEnd(TagText, p);
    if (nameEnd == npos || nameEnd >= last) return false;
    const std::string_view name = TagText.substr(p, nameEnd - p);
    if (std::find(attributes.begin(), attributes.end(), name) != attributes.end()) return false;
    attributes.push_back(name);
    p = SkipTagSpace(TagText, nameEnd, last);
    if (TagText[p] != '=') return false;
    p = SkipTagSpace(TagText, p + 1, last);
    const char quote = TagText[p];
    if (quote != '"' && quote != '\'') return false;
    const size_t close = TagText.find_first_of("\"'", p + 1);
    if (close == npos || close >= last || TagText[close] != quote) return false;
    p = close + 1;
  }
}

// AppendRichTextToXML for a text whose characters may all stand in a document.
void AppendSafeRichText(const std::string& Text, std::string& Output, bool& HasMarkup) {
  HasMarkup = false;
  size_t less = Text.find('<');
  if (less == npos) {
    AppendPlainText(Text, 0, Text.size(), Output);
    return;
  }

  // Cut the text into tags first: whether a tag is kept is known only once its partner is seen.
  std::vector<TTagPiece> tags;
  std::vector<size_t> open;  // indices into tags of the opening tags not yet closed
  while (less != npos) {
    TTagPiece tag;
    tag.Begin = less;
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
    less = Text.find('<', tag.End);
    tags.push_back(std::move(tag));
  }

  size_t at = 0;
  for (const TTagPiece& tag : tags) {
    AppendPlainText(Text, at, tag.Begin, Output);
    if (tag.Kept) {
      Output += tag.TagText;
      HasMarkup = true;
    } else {
      AppendEscapedXml(Output, std::string_view(Text).substr(tag.Begin, tag.End - tag.Begin));
    }
    at = tag.End;
  }
  AppendPlainText(Text, at, Text.size(), Output);
}

}  // namespace

void AppendRichTextToXML(const std::string& Text, std::string& Output, bool& HasMarkup) {
  // Replacing first keeps whatever is cut from the text, kept tags included, to characters a
  // document may hold; escaping and tags only add ASCII.
  if ((CharClassesOf(Text) & kCharXmlUnsafe) && !IsXmlSafeText(Text)) {
    AppendSafeRichText(XmlSafeText(Text), Output, HasMarkup);
    return;
  }
  AppendSafeRichText(Text, Output, HasMarkup);
}

std::string RichTextToXML(const std::string& Text, bool& HasMarkup) {
  if (!(CharClassesOf(Text) & kCharNeedsXmlCare)) {
    HasMarkup = false;
    return Text;
  }
  std::string output;
  output.reserve(Text.size() + Text.size() / 4 + 16);
  AppendRichTextToXML(Text, output, HasMarkup);
  return output;
}
