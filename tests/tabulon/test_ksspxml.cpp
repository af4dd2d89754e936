/*
 * Tests the XML escaping helpers, the attribute list and the buffered XML writer by comparing
 * exact output bytes. The escaping functions are called directly and also through the writer's
 * output. The writer is mostly driven through Written, which configures indentation, opens a
 * memory stream, runs a script and closes, so the returned string holds every byte including the
 * final line break. Two stream subclasses record write sizes or make writes fail, so tests can
 * check when the buffer is flushed against its 4096-byte limit and what happens on errors.
 * Settings must be made before OpenStream, and Close ends any open elements and flushes.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "base/streams.h"
#include "tabulon/xml/ksspxml.h"
#include "tests/common/files.h"
#include "tests/common/xmldoc.h"

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::Each;
using ::testing::Ge;
using testsupport::ReadBytes;
using testsupport::TTempDir;

namespace {

// Records the size of every write and keeps the bytes.
class TCountingStream : public TMemoryStream {
 public:
  // Each call's Count is recorded before the bytes are stored, so Writes has one entry per stream
  // write and shows how the writer's buffer was split into flushes.
  void Write(const void* Buffer, int64_t Count) override {
    Writes.push_back(Count);
    TMemoryStream::Write(Buffer, Count);
  }
  // Write sizes in call order; buffering tests compare them with the 4096-byte limit.
  std::vector<int64_t> Writes;
};

// Fails the first FailCount writes with EWriteError, then behaves like a memory stream.
class TFailingStream : public TMemoryStream {
 public:
  // FailCount is the number of leading writes that throw; every later write succeeds.
  explicit TFailingStream(int FailCount) : FFailCount(FailCount) {}
  // Attempts also counts the failed calls, and a failed call stores nothing, so DataString holds
  // only the bytes of writes that succeeded.
  void Write(const void* Buffer, int64_t Count) override {
    ++Attempts;
    if (FFailCount > 0) {
      --FFailCount;
      throw EWriteError("Stream write error: disk full");
    }
    TMemoryStream::Write(Buffer, Count);
  }
  int Attempts = 0;

 private:
  int FFailCount;
};

// A persistent object of another class, used to check that Assign refuses any source that is not a
// TKAttributes; its ClassName appears in the error text.
class TOther : public TPersistent {
 public:
  const char* ClassName() const override { return "TOther"; }
};

using TScript = std::function<void(TKsspXMLWriter&)>;

// The bytes a script produces on a writer with IndentWidth 1 (the system's set-up), closed at the end.
std::string Written(const TScript& Script, int IndentWidth = 1, char IndentChar = ' ') {
  // The stream is declared before the writer, so it is still alive while the writer closes and
  // while its data is read.
  TMemoryStream stream;
  TKsspXMLWriter writer;
  // The setters only take effect while the writer is inactive, so indentation is configured before
  // OpenStream.
  writer.SetIndentWidth(IndentWidth);
  writer.SetIndentChar(IndentChar);
  EXPECT_TRUE(writer.OpenStream(&stream));
  Script(writer);
  // Close must run before DataString is read: it ends open elements, adds the final line break and
  // flushes, and a short document reaches the stream only at this point.
  writer.Close();
  return stream.DataString();
}

// Copies the pairs by index from 0 to Count-1 so the gmock matchers can compare the whole list in
// order.
std::vector<TKAttrArray> Pairs(const TKAttributes& A) {
  std::vector<TKAttrArray> pairs;
  for (int i = 0; i < A.Count(); ++i) pairs.push_back(A.GetPair(i));
  return pairs;
}

}  // namespace

// ------------------------------------------------------------------ escaping

TEST(EscapeXml, ReplacesMarkupCharacters) {
  struct Case {
    std::string Text;
    bool AlwaysEscapeAmp;
    std::string Expected;
  };
  // Each case gives the input, the AlwaysEscapeAmp flag and the exact expected bytes;
  // "\xEF\xBF\xBD" is the UTF-8 form of U+FFFD.
  const Case cases[] = {
      {"", true, ""},
      {"plain text 1.5", true, "plain text 1.5"},
      {"\"'<>&", true, "&quot;&apos;&lt;&gt;&amp;"},
      {"a<b>c", true, "a&lt;b&gt;c"},
      // TAB, line ends and well-formed UTF-8 pass unchanged; a control character XML forbids and
      // a byte that is not UTF-8 become U+FFFD, with and without AlwaysEscapeAmp.
      {"a\tb\r\nc\x01\xc3\xa9\xff", true, "a\tb\r\nc\xEF\xBF\xBD\xc3\xa9\xEF\xBF\xBD"},
      {"\x0B<&#65;\xff", false, "\xEF\xBF\xBD&lt;&#65;\xEF\xBF\xBD"},
      {"&lt;", true, "&amp;lt;"},
      {"&amp;", true, "&amp;amp;"},
      // Without AlwaysEscapeAmp a reference survives, a bare ampersand does not.
      {"&lt;", false, "&lt;"},
      {"&#38; &#x26;", false, "&#38; &#x26;"},
      {"AT&T", false, "AT&amp;T"},
      {"a & b;", false, "a &amp; b;"},
      {"ends&", false, "ends&amp;"},
      {"&", false, "&amp;"},
      // Only references a reader resolves without a DTD are kept.
      {"&;", false, "&amp;;"},
      {"&bogus;", false, "&amp;bogus;"},
      {"&#0;", false, "&amp;#0;"},
      {"&a<b;", false, "&amp;a&lt;b;"},
      {"&a&b;", false, "&amp;a&amp;b;"},
      {"&a&gt;", false, "&amp;a&gt;"},
      {"&a\"b;", false, "&amp;a&quot;b;"},
      {"&a'b;", false, "&amp;a&apos;b;"},
      {"&a>b;", false, "&amp;a&gt;b;"},
      {"&a\tb;", false, "&amp;a\tb;"},
      {"&a\nb;", false, "&amp;a\nb;"},
      {"&a\rb;", false, "&amp;a\rb;"},
      {"<&quot;>", false, "&lt;&quot;&gt;"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EscapeXml(c.Text, c.AlwaysEscapeAmp), c.Expected) << c.Text << " / " << c.AlwaysEscapeAmp;
    // AppendEscapedXml takes no flag and is only compared in cases with AlwaysEscapeAmp true, so
    // it must match EscapeXml(Text, true); the "x" prefix proves that it appends rather than
    // replaces.
    if (c.AlwaysEscapeAmp) {
      std::string out = "x";
      AppendEscapedXml(out, c.Text);
      EXPECT_EQ(out, "x" + c.Expected);
    }
  }
}

// Long texts are checked for markup characters, control characters and non-ASCII bytes in
// blocks; such a byte in any position, at a block's edges or in the tail after the last whole
// block, must still be escaped or replaced.
TEST(EscapeXml, MarkupCharacterAnywhereInALongText) {
  // Each pair is one input byte and what it must become; the last two are a forbidden control
  // character and a lone non-ASCII byte that is not followed by continuation bytes.
  const char* const entities[][2] = {{"\"", "&quot;"}, {"'", "&apos;"}, {"<", "&lt;"},        {">", "&gt;"},
                                     {"&", "&amp;"},   {"\x0B", "\xEF\xBF\xBD"}, {"\x80", "\xEF\xBF\xBD"}};
  // The lengths fall just below, at and just above 16 and 32, and 100 leaves an uneven tail, so
  // the odd byte lands on both sides of those boundaries.
  const size_t lengths[] = {15, 16, 17, 31, 32, 33, 100};
  for (const size_t length : lengths) {
    for (size_t at = 0; at < length; ++at) {
      for (const auto& [ch, entity] : entities) {
        // The filler '7' is plain ASCII that none of the functions change, so the expected result
        // is the same text with the single entity spliced in at position at.
        std::string text(length, '7');
        text[at] = ch[0];
        std::string expected = text.substr(0, at);
        expected += entity;
        expected += text.substr(at + 1);
        ASSERT_EQ(EscapeXml(text, true), expected) << length << " " << at << " " << ch;
        std::string appended;
        AppendEscapedXml(appended, text);
        ASSERT_EQ(appended, expected) << length << " " << at << " " << ch;
        // The same text goes through WriteElement with escaping on and no breaks; the trailing
        // "\r\n" comes from Close.
        const std::string element = Written([&](TKsspXMLWriter& w) { w.WriteElement("e", text, false, false, true); });
        ASSERT_EQ(element, "<e>" + expected + "</e>\r\n") << length << " " << at << " " << ch;
      }
    }
  }
}

TEST(EscapeXml, EscapingTwiceEscapesTheFirstResultsAmpersands) {
  // For example, the ampersand in the first result gets escaped again, turning "&lt;" into
  // "&amp;lt;". Escaping is therefore not idempotent.
  const std::string once = EscapeXml("<a & 'b'>", true);
  EXPECT_EQ(once, "&lt;a &amp; &apos;b&apos;&gt;");
  EXPECT_EQ(EscapeXml(once, true), "&amp;lt;a &amp;amp; &amp;apos;b&amp;apos;&amp;gt;");
}

// Pos is the index just after the ampersand. A bare '&' is appended only when the characters from
// Pos on form a reference that a reader resolves without a DTD; in every other case "&amp;" is
// appended.
TEST(AppendAmpersand, DecidesFromTheCharactersAfterPos) {
  struct Case {
    std::string Text;
    int Pos;
    std::string Expected;  // appended to "out:"
  };
  // For example, in "&b&lt;" with Pos 3 the text after the second ampersand is "lt;", which is a
  // predefined entity, so a bare '&' is appended.
  const Case cases[] = {
      {"&amp;", 1, "&"},
      {"x&#169;y", 2, "&"},
      {"&;", 1, "&amp;"},          // no name: not a reference a reader resolves
      {"&name;", 1, "&amp;"},      // undefined entity
      {"&#xD800;", 1, "&amp;"},    // not a character XML allows
      {"&#x1F600;", 1, "&"},
      {"&name", 1, "&amp;"},       // end of text before any ';'
      {"&", 1, "&amp;"},           // the last character
      {"a&b c;", 2, "&amp;"},      // space first
      {"&b\tc;", 1, "&amp;"},
      {"&b\nc;", 1, "&amp;"},
      {"&b\rc;", 1, "&amp;"},
      {"&b\"c;", 1, "&amp;"},
      {"&b'c;", 1, "&amp;"},
      {"&b<c;", 1, "&amp;"},
      {"&b>c;", 1, "&amp;"},
      {"&b&c;", 1, "&amp;"},       // the next ampersand ends the search
      {"&b&lt;", 3, "&"},          // the second one starts a reference
      {"&=%/;", 1, "&amp;"},
  };
  for (const Case& c : cases) {
    // The "out:" prefix shows that the function appends to out.
    std::string out = "out:";
    AppendAmpersand(c.Text, c.Pos, out);
    EXPECT_EQ(out, "out:" + c.Expected) << c.Text << " at " << c.Pos;
  }
}

// Every character XML 1.0 forbids, and every byte that is not part of well-formed UTF-8, becomes
// U+FFFD: one for each longest start of a sequence that could still have become well-formed.
TEST(XmlSafeText, ReplacesWhatADocumentCannotHold) {
  // The UTF-8 encoding of U+FFFD, which is the replacement for each rejected character or byte
  // run.
  const std::string r = "\xEF\xBF\xBD";
  struct Case {
    const char* What;
    std::string Text, Expected;
  };
  // The counts follow the longest-valid-prefix rule. For example, F4 90 80 80 gives four
  // replacements because F4 may only be followed by 80 to 8F, while E2 82 cut short gives one
  // because it could still have become a character.
  const Case cases[] = {
      {"empty", "", ""},
      {"plain ASCII, markup included", "a <b> & \"c\" 1.5", "a <b> & \"c\" 1.5"},
      {"TAB, LF and CR stay", "a\tb\nc\rd", "a\tb\nc\rd"},
      {"NUL", std::string("a\0b", 3), "a" + r + "b"},
      {"vertical tab, form feed, escape, unit separator", "\x0B\x0C\x1B\x1F", r + r + r + r},
      {"DEL is allowed", "\x7F", "\x7F"},
      {"two-, three- and four-byte characters stay", "\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80",
       "\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},
      {"U+FFFD and U+FFFC stay", "\xEF\xBF\xBD\xEF\xBF\xBC", "\xEF\xBF\xBD\xEF\xBF\xBC"},
      {"U+FFFE and U+FFFF", "\xEF\xBF\xBE\xEF\xBF\xBF", r + r},
      {"U+10FFFF stays", "\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},
      {"above U+10FFFF", "\xF4\x90\x80\x80", r + r + r + r},
      {"overlong NUL", "\xC0\x80", r + r},
      {"overlong three-byte form", "\xE0\x80\xAF", r + r + r},
      {"surrogate", "\xED\xA0\x80", r + r + r},
      {"stray continuation bytes", "a\x80\xBF", "a" + r + r},
      {"bytes that never start a sequence", "\xFE\xFF", r + r},
      {"Latin-1 text", "Fl\xFCg.r", "Fl" + r + "g.r"},
      {"a sequence cut short counts once", "x\xE2\x82", "x" + r},
      {"cut short before ASCII", "\xE2\x82x\xF0\x9F\x98y", r + "x" + r + "y"},
      {"cut short before a new sequence", "\xE2\xC3\xA9", r + "\xC3\xA9"},
  };
  // Four views must agree: XmlSafeText, IsXmlSafeText (true exactly when nothing would change),
  // AppendXmlSafeText after "pre", and a document built from both escaping modes that must parse
  // as well-formed XML.
  for (const Case& c : cases) {
    EXPECT_EQ(XmlSafeText(c.Text), c.Expected) << c.What;
    EXPECT_EQ(IsXmlSafeText(c.Text), c.Expected == c.Text) << c.What;
    std::string appended = "pre";
    AppendXmlSafeText(appended, c.Text);
    EXPECT_EQ(appended, "pre" + c.Expected) << c.What;
    std::string why;
    // The same text is used once as an attribute value, escaped with every ampersand encoded, and
    // once as element text, where references are kept.
    EXPECT_TRUE(testsupport::WellFormedXml("<r a=\"" + EscapeXml(c.Text, true) + "\">" + EscapeXml(c.Text, false) + "</r>", &why))
        << c.What << ": " << why;
  }
}

TEST(XmlSafeText, XmlCharacterRanges) {
  // Each value sits at or next to a boundary of the XML 1.0 character ranges: 9, A and D, then 20
  // to D7FF, E000 to FFFD, and 10000 to 10FFFF.
  const std::pair<char32_t, bool> codes[] = {
      {0x0, false},     {0x8, false},     {0x9, true},       {0xA, true},      {0xB, false},
      {0xD, true},      {0x1F, false},    {0x20, true},      {0xD7FF, true},   {0xD800, false},
      {0xDFFF, false},  {0xE000, true},   {0xFFFD, true},    {0xFFFE, false},  {0xFFFF, false},
      {0x10000, true},  {0x10FFFF, true}, {0x110000, false}, {0xFFFFFFFF, false}};
  // The code is printed in hex so that a failing case names the character.
  for (const auto& [code, allowed] : codes) EXPECT_EQ(IsXmlChar(code), allowed) << std::hex << static_cast<uint32_t>(code);
}

// A character reference stays as long as its value is a character XML allows, however many
// leading zeros it carries (readers resolve them); values beyond U+10FFFF, however written, are
// escaped without the value ever overflowing.
TEST(AppendAmpersand, CharacterReferencesWithLeadingZeros) {
  // 1000 leading zeros make the digit string far longer than any integer type, so the value must
  // be read without counting the zeros as overflow.
  const std::string zeros(1000, '0');
  struct Case {
    std::string Text;
    std::string Expected;
  };
  // "&#x10000000000000041;" wrapped to 64 bits would leave 0x41, an allowed 'A', so the expected
  // "&amp;" shows that the value is not truncated. 1114112 is 0x110000, one past the largest code
  // point. An uppercase X and a "0x" after '#' are not reference syntax.
  const Case cases[] = {
      {"&#000000065;", "&"},
      {"&#x0000000041;", "&"},
      {"&#" + zeros + "65;", "&"},
      {"&#x" + zeros + "10FFFF;", "&"},
      {"&#0000000;", "&amp;"},
      {"&#x" + zeros + ";", "&amp;"},
      {"&#" + zeros + "8;", "&amp;"},
      {"&#00000001114112;", "&amp;"},
      {"&#x" + zeros + "110000;", "&amp;"},
      {"&#" + zeros + "99999999999999999999999999999965;", "&amp;"},
      {"&#x10000000000000041;", "&amp;"},
      {"&#x;", "&amp;"},
      {"&#X41;", "&amp;"},
      {"&#0x41;", "&amp;"},
  };
  for (const Case& c : cases) {
    std::string out;
    // Pos 1 is the index just after the leading ampersand of every case.
    AppendAmpersand(c.Text, 1, out);
    EXPECT_EQ(out, c.Expected) << c.Text.substr(0, 40);
    std::string why;
    // Only the first 40 characters go into the message, because some texts hold 1000 zeros.
    EXPECT_TRUE(testsupport::WellFormedXml("<r>" + EscapeXml(c.Text, false) + "</r>", &why)) << c.Text.substr(0, 40) << ": " << why;
  }
}

// ------------------------------------------------------------------ attributes

TEST(KAttributes, AddKeepsOrderSkipsEmptyNamesAndReplacesFirstMatch) {
  TKAttributes a;
  // Add drops a pair whose name is empty.
  a.Add("", "ignored");
  a.Add("x", "1");
  a.Add("y", "");
  a.Add("x", "2");
  // AddPair takes the same route as Add with the two strings of the pair.
  a.AddPair({"z", "3"});
  EXPECT_THAT(Pairs(a), ElementsAre(TKAttrArray{"x", "1"}, TKAttrArray{"y", ""}, TKAttrArray{"x", "2"},
                                    TKAttrArray{"z", "3"}));
  a.Add("x", "9", true);   // the first "x" changes in place
  a.Add("X", "10", true);  // names compare case-sensitively: appended
  // An empty name is dropped even when replacing.
  a.Add("", "v", true);
  EXPECT_THAT(Pairs(a), ElementsAre(TKAttrArray{"x", "9"}, TKAttrArray{"y", ""}, TKAttrArray{"x", "2"},
                                    TKAttrArray{"z", "3"}, TKAttrArray{"X", "10"}));
  // Trace: "p"="1" is appended as the sixth pair, the empty name is dropped, and "p"="2" replaces
  // the first "p" in place, so the count stays 6 and index 5 holds "2".
  a.AddPairs({{"p", "1"}, {"", "none"}, {"p", "2"}}, true);
  EXPECT_EQ(a.Count(), 6);
  EXPECT_EQ(a.GetPair(5), (TKAttrArray{"p", "2"}));
  const std::vector<TKAttrArray> more = {{"q", "1"}, {"q", "2"}};
  // Without the replace flag both "q" pairs are appended, giving 8.
  a.AddPairs(more);
  EXPECT_EQ(a.Count(), 8);
}

TEST(KAttributes, InsertRules) {
  struct Case {
    const char* What;
    int Index;
    std::string Name, Value;
    bool ReplaceExisting;
    std::vector<TKAttrArray> Start, Expected;
  };
  const std::vector<TKAttrArray> abc = {{"a", "1"}, {"b", "2"}, {"c", "3"}};
  // When the list is empty, Insert adds whatever the index is, so an empty name is dropped just as
  // Add drops it. In a non-empty list a valid index inserts even a nameless pair. With
  // ReplaceExisting, a matching name is replaced in place before the index is checked.
  const Case cases[] = {
      {"at the front", 0, "n", "v", false, abc, {{"n", "v"}, {"a", "1"}, {"b", "2"}, {"c", "3"}}},
      {"before the last", 2, "n", "v", false, abc, {{"a", "1"}, {"b", "2"}, {"n", "v"}, {"c", "3"}}},
      {"at Count: nothing", 3, "n", "v", false, abc, abc},
      {"negative: nothing", -1, "n", "v", false, abc, abc},
      {"empty name at a valid index", 1, "", "v", false, abc, {{"a", "1"}, {"", "v"}, {"b", "2"}, {"c", "3"}}},
      {"existing name replaced in place", 0, "c", "9", true, abc, {{"a", "1"}, {"b", "2"}, {"c", "9"}}},
      {"replace wins over a bad index", 7, "b", "9", true, abc, {{"a", "1"}, {"b", "9"}, {"c", "3"}}},
      {"duplicate name inserted without replace", 0, "c", "9", false, abc,
       {{"c", "9"}, {"a", "1"}, {"b", "2"}, {"c", "3"}}},
      {"empty list goes to Add", 5, "n", "v", false, {}, {{"n", "v"}}},
      {"empty list, negative index", -3, "n", "v", true, {}, {{"n", "v"}}},
      {"empty list, empty name: nothing", 0, "", "v", false, {}, {}},
  };
  for (const Case& c : cases) {
    TKAttributes a;
    for (const TKAttrArray& pair : c.Start) a.AddPair(pair);
    a.Insert(c.Index, c.Name, c.Value, c.ReplaceExisting);
    EXPECT_EQ(Pairs(a), c.Expected) << c.What;
  }
}

// Clearing the list and then refilling it with shorter content must not let old pairs reappear or
// match by name.
TEST(KAttributes, ClearedListIsRefilledWithoutOldContent) {
  TKAttributes a;
  a.Add("a-long-attribute-name", "a long value that needs its own storage");
  a.Add("b", "2");
  a.Add("c", "3");
  a.Clear();
  EXPECT_EQ(a.Count(), 0);
  // Reading past the end of the list returns an empty pair instead of failing.
  EXPECT_EQ(a.GetPair(0), TKAttrArray{});
  EXPECT_EQ(a.AsText(), "");
  a.Add("x", "1");
  a.Add("y", "2");
  a.Insert(0, "z", "0");
  a.Add("b", "new", true);  // "b" of before the Clear is gone: appended
  EXPECT_THAT(Pairs(a), ElementsAre(TKAttrArray{"z", "0"}, TKAttrArray{"x", "1"}, TKAttrArray{"y", "2"},
                                    TKAttrArray{"b", "new"}));
  a.Clear();
  // Insert at index 0 on an empty list takes the Add path, as the cases of InsertRules show.
  a.Insert(0, "only", "1");
  EXPECT_EQ(a.AsText(), " only=\"1\"");
}

TEST(KAttributes, GetPairAndSetValueOutsideTheListAreHarmless) {
  TKAttributes a;
  a.Add("a", "1");
  a.Add("b", "2");
  // An index outside 0 to Count-1 yields a default pair for GetPair and is ignored by SetValue.
  EXPECT_EQ(a.GetPair(-1), TKAttrArray{});
  EXPECT_EQ(a.GetPair(2), TKAttrArray{});
  a.SetValue(-1, "x");
  a.SetValue(2, "x");
  a.SetValue(1, "two");
  EXPECT_THAT(Pairs(a), ElementsAre(TKAttrArray{"a", "1"}, TKAttrArray{"b", "two"}));
}

TEST(KAttributes, AsTextOverloads) {
  TKAttributes a;
  a.Add("n", "1");
  a.Add("e", "");
  a.Add("q", "x\"y'<&>");
  struct Case {
    const char* What;
    std::string Text, Expected;
  };
  // Each pair is written with a leading space. Only an apostrophe or a double quote is accepted as
  // the quote character; anything else falls back to '"'. Escaping encodes both quote kinds
  // whichever one delimits the value, and KeepEmpty false skips pairs with empty values.
  const Case cases[] = {
      {"no arguments", a.AsText(), " n=\"1\" e=\"\" q=\"x&quot;y&apos;&lt;&amp;&gt;\""},
      {"Escape false", a.AsText(false), " n=\"1\" e=\"\" q=\"x\"y'<&>\""},
      {"apostrophe quote", a.AsText('\''), " n='1' e='' q='x&quot;y&apos;&lt;&amp;&gt;'"},
      {"other quote becomes double", a.AsText('x'), " n=\"1\" e=\"\" q=\"x&quot;y&apos;&lt;&amp;&gt;\""},
      {"raw with apostrophe", a.AsText('\'', false), " n='1' e='' q='x\"y'<&>'"},
      {"KeepEmpty false", a.AsText('"', true, false), " n=\"1\" q=\"x&quot;y&apos;&lt;&amp;&gt;\""},
      {"KeepEmpty false raw", a.AsText('\'', false, false), " n='1' q='x\"y'<&>'"},
      {"empty list", TKAttributes().AsText(), ""},
  };
  for (const Case& c : cases) EXPECT_EQ(c.Text, c.Expected) << c.What;
  std::string out = "<t";
  // AppendText adds to an existing string, as when the attributes follow a start-tag name.
  a.AppendText(out, '"', true, false);
  EXPECT_EQ(out, "<t n=\"1\" q=\"x&quot;y&apos;&lt;&amp;&gt;\"");
}

TEST(KAttributes, AssignCopiesPairsWithNamesAndRefusesOtherClasses) {
  TKAttributes source;
  source.Add("a", "1");
  // A nameless pair inserted into a non-empty list is stored, but Assign copies only the pairs
  // that have names.
  source.Insert(0, "", "nameless");
  source.Add("b", "");
  TKAttributes target;
  target.Add("old", "x");
  // The target's earlier pairs are replaced, not merged.
  target.Assign(&source);
  EXPECT_THAT(Pairs(target), ElementsAre(TKAttrArray{"a", "1"}, TKAttrArray{"b", ""}));
  // Assigning a list to itself leaves its two pairs in place.
  target.Assign(&target);
  EXPECT_EQ(target.Count(), 2);

  TOther other;
  // A try block is used so that the exact message text can be checked.
  try {
    target.Assign(&other);
    FAIL() << "no error";
  } catch (const EConvertError& e) {
    EXPECT_STREQ(e.what(), "Cannot assign a TOther to a TKAttributes.");
  }
  // A null source is refused in the same way, and the refused calls leave the target unchanged.
  EXPECT_THROW(target.Assign(nullptr), EConvertError);
  EXPECT_EQ(target.Count(), 2);
}

// ------------------------------------------------------------------ byte forms

TEST(KsspXMLWriter, ByteForms) {
  // Written uses indent width 1, so each nesting level adds one space. From the cases: the second
  // flag of StartElement breaks before the start tag, the third breaks before the end tag, and the
  // last one escapes; WriteElement's fourth flag puts the text and end tag on their own lines.
  struct Case {
    const char* What;
    TScript Script;
    std::string Expected;
  };
  const Case cases[] = {
      {"declaration, root and child",
       [](TKsspXMLWriter& w) {
         // Attributes() is the writer's own list, used by calls that get no list of their own. The
         // writer never clears it, so the script clears it before the root element.
         w.Attributes().Add("version", "1.0");
         w.Attributes().Add("encoding", "UTF-8");
         // The PI's first flag is false, so no break comes before it and the document starts with
         // "<?xml".
         w.WritePI("xml", false, true);
         w.Attributes().Clear();
         w.StartElement("root", true, true, true);
         w.WriteElement("child", "a<b");
         w.EndElement();
       },
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<root>\r\n <child>a&lt;b</child>\r\n</root>\r\n"},
      {"first piece with a break starts with CR LF",
       [](TKsspXMLWriter& w) { w.WriteEmptyElement("e"); }, "\r\n<e/>\r\n"},
      {"nothing written still ends with CR LF", [](TKsspXMLWriter&) {}, "\r\n"},
      {"nested levels indent start and end tags alike",
       [](TKsspXMLWriter& w) {
         w.StartElement("a", false, true, true);
         w.StartElement("b", true, true, true);
         w.StartElement("c", true, true, true);
         w.WriteEmptyElement("d");
       },
       "<a>\r\n <b>\r\n  <c>\r\n   <d/>\r\n  </c>\r\n </b>\r\n</a>\r\n"},
      {"end tag without its break follows directly",
       [](TKsspXMLWriter& w) {
         w.StartElement("a", false, false, true);
         w.StartElement("b", true, false, true);
         w.EndElement();
         w.EndElement();
       },
       "<a>\r\n <b></b></a>\r\n"},
      {"Close ends open elements innermost first, each with its own flag",
       [](TKsspXMLWriter& w) {
         // When Close ends these elements, y's end tag follows z's directly because y was opened
         // with no break before its end.
         w.StartElement("x", false, true, true);
         w.StartElement("y", true, false, true);
         w.StartElement("z", true, true, true);
       },
       "<x>\r\n <y>\r\n  <z>\r\n  </z></y>\r\n</x>\r\n"},
      {"EndElement without open element does nothing",
       [](TKsspXMLWriter& w) {
         // With no element open, EndElement writes nothing and changes no depth.
         w.EndElement();
         w.WriteElement("a", "1", false, false, true);
         w.EndElement();
       },
       "<a>1</a>\r\n"},
      {"WriteElement across lines: bare break before the text",
       [](TKsspXMLWriter& w) {
         w.StartElement("r", false, true, true);
         w.WriteElement("t", "text", true, true, true);
       },
       "<r>\r\n <t>\r\ntext\r\n </t>\r\n</r>\r\n"},
      {"inline WriteElement and an empty text",
       [](TKsspXMLWriter& w) {
         w.StartElement("p", false, false, true);
         w.WriteElement("s", "", false, false, true);
         w.WriteElement("s", "x", false, false, true);
       },
       "<p><s></s><s>x</s></p>\r\n"},
      {"escaping of attribute values and texts is the caller's choice",
       [](TKsspXMLWriter& w) {
         // The own list is used by both elements, escaped for "e" and copied raw for "r" because
         // r's last argument is false.
         w.Attributes().Add("v", "a&\"b\"");
         w.WriteElement("e", "<&'>", false, false, true);
         w.WriteElement("r", "<b>&amp;</b>", true, false, false);
       },
       "<e v=\"a&amp;&quot;b&quot;\">&lt;&amp;&apos;&gt;</e>\r\n<r v=\"a&\"b\"\"><b>&amp;</b></r>\r\n"},
      {"empty values are written as two quotes",
       [](TKsspXMLWriter& w) {
         w.Attributes().Add("a", "");
         w.Attributes().Add("b", "1");
         w.WriteEmptyElement("e", false, true);
         w.WritePI("pi", true, true);
       },
       "<e a=\"\" b=\"1\"/>\r\n<?pi a=\"\" b=\"1\"?>\r\n"},
      {"an explicit list or none instead of the own one",
       [](TKsspXMLWriter& w) {
         TKAttributes other;
         other.Add("o", "<");
         w.Attributes().Add("own", "1");
         // An explicit list replaces the own one for that call, and nullptr writes no attributes;
         // "<" stays raw in "s" because escaping is off for that call.
         w.StartElement("s", &other, false, false, false);
         w.EndElement();
         w.StartElement("n", nullptr, false, false, true);
         w.EndElement();
         w.WriteElement("w", "t", &other, false, false, true);
         w.WriteEmptyElement("m", &other, false, true);
         w.WritePI("p", nullptr, false, true);
         w.WriteEmptyElement("own", false, true);
       },
       "<s o=\"<\"></s><n></n><w o=\"&lt;\">t</w><m o=\"&lt;\"/><?p?><own own=\"1\"/>\r\n"},
      {"pairs: later duplicates replace, empty names dropped, own list untouched",
       [](TKsspXMLWriter& w) {
         w.Attributes().Add("own", "1");
         // A later duplicate keeps the first position but takes the later value, so "a" comes out
         // as "2" before "b".
         w.StartElement("s", {{"a", "1"}, {"", "x"}, {"b", "&"}, {"a", "2"}}, false, false, true);
         w.EndElement();
         w.WriteEmptyElement("e", false, true);
       },
       "<s a=\"2\" b=\"&amp;\"></s><e own=\"1\"/>\r\n"},
      {"attributes stated at the call, in every kind of call",
       [](TKsspXMLWriter& w) {
         w.Attributes().Add("own", "1");
         w.WritePI("p", {{"a", "1"}, {"b", "<"}}, false, true);
         w.WriteElement("e", "t", {{"x", "&"}, {"y", ""}, {"x", "2"}}, false, false, true);
         // TKAttr::If with false drops its pair; "<" stays raw because escaping is off for this
         // call.
         w.WriteEmptyElement("m", {TKAttr::If(false, "no", "1"), {"yes", "<"}}, false, false);
         w.WriteEmptyElement("own", false, true);
       },
       "<?p a=\"1\" b=\"&lt;\"?><e x=\"2\" y=\"\">t</e><m yes=\"<\"/><own own=\"1\"/>\r\n"},
      {"element forms: open, text, empty, empty only with attributes",
       [](TKsspXMLWriter& w) {
         // These forms break before every tag and escape by default; OpenElement's element is
         // ended by Close.
         w.OpenElement("r", {{"v", "\"q\""}});
         w.TextElement("t", "a<b", {{"k", "1"}});
         w.TextElement("u", "");
         w.EmptyElement("e");
         // EmptyElementIfAny writes nothing when every pair has been dropped, and writes a normal
         // empty element otherwise.
         w.EmptyElementIfAny("skipped", {TKAttr::If(false, "a", "1"), TKAttr::If(false, "b", "2")});
         w.EmptyElementIfAny("kept", {TKAttr::If(false, "a", "1"), TKAttr::If(true, "b", "2")});
         w.OpenElement("inner");
       },
       "\r\n<r v=\"&quot;q&quot;\">\r\n <t k=\"1\">a&lt;b</t>\r\n <u></u>\r\n <e/>\r\n <kept b=\"2\"/>"
       "\r\n <inner>\r\n </inner>\r\n</r>\r\n"},
      {"escaped texts hold only characters a document may hold; raw ones are the caller's",
       [](TKsspXMLWriter& w) {
         w.Attributes().Add("o", "\x01");
         // Escaping also replaces forbidden characters and non-UTF-8 bytes in the own list, in the
         // call's pairs and in the text.
         w.WriteElement("e", "a\x0B\xFF", {{"v", "\x1F\xC3\xA9"}}, false, false, true);
         w.WritePI("p", false, true);
         // With escaping off, the control byte passes unchanged in both the attribute and the
         // text.
         w.WriteElement("raw", "\x01", false, false, false);
       },
       "<e v=\"\xEF\xBF\xBD\xC3\xA9\">a\xEF\xBF\xBD\xEF\xBF\xBD</e><?p o=\"\xEF\xBF\xBD\"?><raw o=\"\x01\">\x01</raw>\r\n"},
      {"CDATA: terminators escaped on request",
       [](TKsspXMLWriter& w) {
         w.StartElement("d", false, false, true);
         // Arguments are text, escape and break before. Each "]]>" becomes "]]&gt;", and in
         // "x]]]>" the terminator is taken from the last three characters.
         w.WriteCDataSection("a]]>b]]>c", true, true);
         w.WriteCDataSection("x]]]>y<&", true, false);
         w.WriteCDataSection("]]>", false, false);
       },
       "<d>\r\n <![CDATA[a]]&gt;b]]&gt;c]]><![CDATA[x]]]&gt;y<&]]><![CDATA[]]>]]></d>\r\n"},
      {"verbatim: bare break, no indentation",
       [](TKsspXMLWriter& w) {
         w.StartElement("a", false, true, true);
         w.StartElement("b", true, true, true);
         // The arguments are convert and break before; a verbatim break gets no indentation.
         w.WriteVerbatim("<raw &>", false, true);
         w.WriteVerbatim("|", true, false);
       },
       "<a>\r\n <b>\r\n<raw &>|\r\n </b>\r\n</a>\r\n"},
      {"names are written as given",
       [](TKsspXMLWriter& w) { w.WriteElement("a<b&", "t", false, false, true); }, "<a<b&>t</a<b&>\r\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(Written(c.Script), c.Expected) << c.What;
}

TEST(KsspXMLWriter, IndentationSettings) {
  const TScript nested = [](TKsspXMLWriter& w) {
    w.StartElement("a", false, true, true);
    w.StartElement("b", true, true, true);
    w.WriteElement("c", "1");
  };
  // Width 0 keeps the line breaks but writes no indentation.
  EXPECT_EQ(Written(nested, 0), "<a>\r\n<b>\r\n<c>1</c>\r\n</b>\r\n</a>\r\n");
  EXPECT_EQ(Written(nested, 2), "<a>\r\n  <b>\r\n    <c>1</c>\r\n  </b>\r\n</a>\r\n");
  EXPECT_EQ(Written(nested, 1, '\t'), "<a>\r\n\t<b>\r\n\t\t<c>1</c>\r\n\t</b>\r\n</a>\r\n");
  // Deep nesting beyond any prepared indentation.
  const std::string deep = Written([](TKsspXMLWriter& w) {
    // The first element has no break before it, so the output starts with "<e>" and the innermost
    // element sits at depth 299.
    for (int i = 0; i < 300; ++i) w.StartElement("e", i > 0, true, true);
  });
  EXPECT_NE(deep.find("\r\n" + std::string(299, ' ') + "<e>"), std::string::npos);
  // The outermost end tag comes last, after a break and before the final CR LF.
  EXPECT_EQ(deep.substr(deep.size() - 8), "\r\n</e>\r\n");
}

TEST(KsspXMLWriter, SettersApplyOnlyWhileInactiveAndToValidValues) {
  TKsspXMLWriter w;
  EXPECT_EQ(w.IndentUnit(), "");
  // IndentUnit is IndentChar repeated IndentWidth times, so a width of 0 gives an empty unit.
  w.SetIndentChar('\t');  // width 0: the unit stays empty
  EXPECT_EQ(w.IndentChar(), '\t');
  EXPECT_EQ(w.IndentUnit(), "");
  w.SetIndentWidth(3);
  EXPECT_EQ(w.IndentUnit(), "\t\t\t");
  // A width of 0 or below and the character 'x' are refused, and the earlier values stay; tab and
  // space are accepted.
  w.SetIndentWidth(0);
  w.SetIndentWidth(-2);
  w.SetIndentChar('x');
  EXPECT_EQ(w.IndentWidth(), 3);
  EXPECT_EQ(w.IndentUnit(), "\t\t\t");
  w.SetIndentChar(' ');
  EXPECT_EQ(w.IndentUnit(), "   ");

  TMemoryStream stream;
  ASSERT_TRUE(w.OpenStream(&stream));
  // While the writer is active every setter is ignored, and the converter stays unset.
  w.SetIndentWidth(1);
  w.SetIndentChar('\t');
  w.SetConverter([](const std::string& s) { return "!" + s; });
  EXPECT_EQ(w.IndentWidth(), 3);
  EXPECT_EQ(w.IndentChar(), ' ');
  EXPECT_FALSE(w.Converter());
  w.Close();
  // After Close the setters apply again.
  w.SetIndentWidth(1);
  EXPECT_EQ(w.IndentUnit(), " ");
}

TEST(KsspXMLWriter, Defaults) {
  TKsspXMLWriter w;
  EXPECT_EQ(w.QuoteChar(), '"');
  // The buffer is written to the stream once it holds this many bytes.
  EXPECT_EQ(w.BufferLimit(), 4096);
  EXPECT_TRUE(w.LineBreaks());
  EXPECT_EQ(w.LineBreakText(), "\r\n");
  EXPECT_EQ(w.IndentChar(), ' ');
  EXPECT_EQ(w.IndentWidth(), 0);
  EXPECT_FALSE(w.Active());
  EXPECT_FALSE(w.OwnsStream());
  EXPECT_EQ(w.Depth(), 0);
  EXPECT_EQ(w.Attributes().Count(), 0);
}

TEST(KsspXMLWriter, OpenElementsFollowTheStack) {
  TMemoryStream stream;
  TKsspXMLWriter w;
  ASSERT_TRUE(w.OpenStream(&stream));
  // This writer keeps the default width 0, so nested tags get breaks but no indentation.
  w.StartElement("outer-element-with-a-long-name", false, true, true);
  w.StartElement("inner", true, false, true);
  ASSERT_EQ(w.Depth(), 2);
  // The stack is listed from the outermost entry, and each entry keeps its name and its end-break
  // flag for the end tag written later.
  EXPECT_EQ(w.OpenElements()[0].Name, "outer-element-with-a-long-name");
  EXPECT_TRUE(w.OpenElements()[0].BreakBeforeEnd);
  EXPECT_EQ(w.OpenElements()[1].Name, "inner");
  EXPECT_FALSE(w.OpenElements()[1].BreakBeforeEnd);
  w.EndElement();
  w.StartElement("x", true, true, true);  // reuses the slot of "inner"
  w.EndElement();
  EXPECT_EQ(w.Depth(), 1);
  EXPECT_EQ(w.OpenElements().size(), 1u);
  w.Close();
  EXPECT_EQ(stream.DataString(), "<outer-element-with-a-long-name>\r\n<inner></inner>\r\n<x>\r\n</x>\r\n"
                                 "</outer-element-with-a-long-name>\r\n");
}

// ------------------------------------------------------------------ buffering

TEST(KsspXMLWriter, FlushesWhenTheBufferReachesTheLimit) {
  TCountingStream stream;
  TKsspXMLWriter w;
  ASSERT_TRUE(w.OpenStream(&stream));
  // 4095 bytes stay below the limit, so nothing reaches the stream yet.
  w.WriteVerbatim(std::string(4095, 'a'), true, false);
  EXPECT_TRUE(stream.Writes.empty());
  EXPECT_EQ(w.Buffer().size(), 4095u);
  w.WriteVerbatim("b", true, false);  // reaches 4096: written at once
  EXPECT_THAT(stream.Writes, ElementsAre(4096));
  EXPECT_TRUE(w.Buffer().empty());
  // A single piece longer than the limit is written in one piece of 10000 bytes, not split.
  w.WriteVerbatim(std::string(10000, 'c'), true, false);  // one piece longer than the limit
  EXPECT_THAT(stream.Writes, ElementsAre(4096, 10000));
  // "<e>1</e>" is 8 bytes; no break is requested, so it stays buffered until the flush.
  w.WriteElement("e", "1", false, false, true);
  w.Flush();  // an explicit flush writes what is there
  EXPECT_THAT(stream.Writes, ElementsAre(4096, 10000, 8));
  w.Flush();  // and nothing when there is nothing
  // Close adds the final CR LF as one write of 2 bytes; the empty Flush added no entry.
  w.Close();
  EXPECT_THAT(stream.Writes, ElementsAre(4096, 10000, 8, 2));
}

TEST(KsspXMLWriter, LongDocumentGoesOutInBlocksOfAtLeastTheLimit) {
  const TScript report = [](TKsspXMLWriter& w) {
    w.StartElement("Table", false, true, true);
    for (int row = 0; row < 700; ++row) {
      w.StartElement("Row", true, true, true);
      for (int col = 0; col < 3; ++col) {
        w.Attributes().Clear();
        if (col == 0) w.Attributes().Add("ss:Index", std::to_string(row + 1));
        w.StartElement("Cell", true, true, true);
        w.Attributes().Clear();
        w.Attributes().Add("ss:Type", "Number");
        w.WriteElement("Data", std::to_string(row * 3 + col), true, false, true);
        w.EndElement();
      }
      w.EndElement();
    }
  };
  // The reference bytes come from the same script run through Written, which applies the same
  // width 1.
  const std::string expected = Written(report);
  ASSERT_GT(expected.size(), 50000u);

  TCountingStream stream;
  {
    TKsspXMLWriter w;
    w.SetIndentWidth(1);
    ASSERT_TRUE(w.OpenStream(&stream));
    report(w);
    w.Close();
  }
  EXPECT_EQ(stream.DataString(), expected);
  ASSERT_GT(stream.Writes.size(), 10u);
  // The last write is whatever remains at Close, so only the earlier writes must reach the limit.
  std::vector<int64_t> allButLast(stream.Writes.begin(), stream.Writes.end() - 1);
  EXPECT_THAT(allButLast, Each(Ge(4096)));
  // A flush happens as soon as the limit is reached, so no block exceeds it by more than a piece.
  EXPECT_THAT(allButLast, Each(::testing::Lt(4096 + 64)));
}

TEST(KsspXMLWriter, ShortDocumentReachesTheStreamInOneWriteAtClose) {
  TCountingStream stream;
  TKsspXMLWriter w;
  w.SetIndentWidth(1);
  ASSERT_TRUE(w.OpenStream(&stream));
  w.StartElement("a", false, true, true);
  w.WriteElement("b", "text");
  // The document is below the limit, so nothing has reached the stream yet.
  EXPECT_TRUE(stream.Writes.empty());
  w.Close();
  // Close writes all the bytes in one write of the full document size.
  EXPECT_THAT(stream.Writes, ElementsAre(static_cast<int64_t>(stream.DataString().size())));
}

// ------------------------------------------------------------------ converter

TEST(KsspXMLWriter, ConverterSeesEachPieceOnce) {
  std::vector<std::string> pieces;
  TMemoryStream stream;
  TKsspXMLWriter w;
  w.SetIndentWidth(1);
  // Each piece is recorded and wrapped in brackets, so the output shows where each piece begins
  // and ends.
  w.SetConverter([&pieces](const std::string& s) {
    pieces.push_back(s);
    return "[" + s + "]";
  });
  ASSERT_TRUE(w.OpenStream(&stream));
  w.WriteVerbatim("\xEF\xBB\xBF", false, false);  // a byte-order mark stays unconverted
  w.Attributes().Add("v", "1");
  w.WritePI("xml", false, true);
  w.Attributes().Clear();
  w.StartElement("r", true, true, true);
  w.WriteElement("c", "a&b");
  w.WriteElement("m", "t", true, true, false);
  w.WriteEmptyElement("e");
  w.WriteCDataSection("x", false, true);
  w.WriteVerbatim("v", true, true);
  w.Close();
  // A line break and its indentation belong to the piece that follows them, element text is a
  // piece separate from its tags, and the final CR LF from Close is a piece of its own.
  EXPECT_THAT(pieces, ElementsAre("<?xml v=\"1\"?>", "\r\n<r>", "\r\n <c>", "a&amp;b", "</c>", "\r\n <m>",
                                  "\r\nt", "\r\n </m>", "\r\n <e/>", "\r\n <![CDATA[x]]>", "\r\nv", "\r\n</r>",
                                  "\r\n"));
  // The byte-order mark was not converted, so the expected output is the mark followed by every
  // piece in brackets.
  std::string expected = "\xEF\xBB\xBF";
  for (const std::string& piece : pieces) expected += "[" + piece + "]";
  EXPECT_EQ(stream.DataString(), expected);
}

TEST(KsspXMLWriter, ConverterResultIsWrittenByteForByteAndCountsForTheLimit) {
  TCountingStream stream;
  TKsspXMLWriter w;
  // Every non-empty piece becomes 1000 bytes, so the limit has to count the converted bytes, not
  // the input.
  w.SetConverter([](const std::string& s) { return s.empty() ? std::string() : std::string(1000, '#'); });
  ASSERT_TRUE(w.OpenStream(&stream));
  for (int i = 0; i < 4; ++i) w.WriteVerbatim("x", true, false);
  EXPECT_TRUE(stream.Writes.empty());
  // Trace: four pieces buffer 4000 bytes, and the fifth brings the total to 5000, which is at
  // least 4096, so one write of 5000 follows.
  w.WriteVerbatim("x", true, false);
  EXPECT_THAT(stream.Writes, ElementsAre(5000));
  w.Close();
  // The final CR LF from Close is also converted, adding 1000 more bytes for a total of 6000.
  EXPECT_EQ(stream.DataString(), std::string(6000, '#'));
}

TEST(KsspXMLWriter, ConverterErrorPropagatesAndAppendsNothing) {
  TMemoryStream stream;
  TKsspXMLWriter w;
  bool fail = false;
  w.SetConverter([&fail](const std::string& s) {
    if (fail) throw std::runtime_error("no such code page");
    return s;
  });
  ASSERT_TRUE(w.OpenStream(&stream));
  w.StartElement("a", false, true, true);
  fail = true;
  // A failed conversion adds nothing to the buffer and does not push "b" onto the stack.
  EXPECT_THROW(w.StartElement("b", true, true, true), std::runtime_error);
  EXPECT_THROW(w.WriteEmptyElement("c"), std::runtime_error);
  EXPECT_EQ(w.Buffer(), "<a>");
  EXPECT_EQ(w.Depth(), 1);
  fail = false;
  w.Close();
  // Only "a" is open, so Close ends just that element once the converter works again.
  EXPECT_EQ(stream.DataString(), "<a>\r\n</a>\r\n");
}

// ------------------------------------------------------------------ states

TEST(KsspXMLWriter, InactiveWriterIgnoresOutput) {
  // Calls every output method once, including EndElement, Flush and Close.
  const auto everything = [](TKsspXMLWriter& w) {
    w.Attributes().Add("a", "1");
    w.StartElement("s", true, true, true);
    w.StartElement("s", {{"a", "1"}}, true, true, true);
    w.StartElement("s", nullptr, true, true, true);
    w.WriteElement("e", "t");
    w.WriteElement("e", "t", true, true, true);
    w.WriteEmptyElement("e");
    w.WriteEmptyElement("e", true, true);
    w.WritePI("p", true, true);
    w.WriteCDataSection("c", true, true);
    w.WriteVerbatim("v", true, true);
    w.EndElement();
    w.Flush();
    w.Close();
  };
  TKsspXMLWriter w;
  // Before any open, nothing is buffered and nothing is pushed onto the stack.
  everything(w);
  EXPECT_EQ(w.Depth(), 0);
  EXPECT_TRUE(w.Buffer().empty());

  TCountingStream stream;
  ASSERT_TRUE(w.OpenStream(&stream));
  w.WriteEmptyElement("x", false, true);
  w.Close();
  const std::string written = stream.DataString();
  // After Close the same calls change neither the stream nor its single write.
  everything(w);
  EXPECT_EQ(stream.DataString(), written);
  EXPECT_EQ(stream.Writes.size(), 1u);
  EXPECT_EQ(w.Depth(), 0);
}

TEST(KsspXMLWriter, OpeningRulesAndReopenAfterClose) {
  TKsspXMLWriter w;
  // A null stream is refused and the writer stays inactive.
  EXPECT_FALSE(w.OpenStream(nullptr));
  EXPECT_FALSE(w.Active());

  TMemoryStream first, second;
  ASSERT_TRUE(w.OpenStream(&first));
  EXPECT_TRUE(w.Active());
  EXPECT_FALSE(w.OwnsStream());
  EXPECT_EQ(w.Stream(), &first);
  // While the writer is active, opening another stream or a file is refused, and the file is never
  // created.
  EXPECT_FALSE(w.OpenStream(&second));
  const TTempDir dir;
  EXPECT_FALSE(w.OpenFile((dir / "never.xml").string()));
  EXPECT_FALSE(fs::exists(dir / "never.xml"));
  EXPECT_EQ(w.Stream(), &first);
  w.Attributes().Add("k", "v");
  w.StartElement("one", false, true, true);
  w.Close();
  EXPECT_FALSE(w.Active());
  // Close lets go of the stream, and Stream() becomes null.
  EXPECT_EQ(w.Stream(), nullptr);

  ASSERT_TRUE(w.OpenStream(&second));
  w.WriteEmptyElement("two", false, true);  // the attributes survive Close
  w.Close();
  EXPECT_EQ(first.DataString(), "<one k=\"v\">\r\n</one>\r\n");
  EXPECT_EQ(second.DataString(), "<two k=\"v\"/>\r\n");
}

TEST(KsspXMLWriter, DestructorClosesAnActiveWriter) {
  TMemoryStream stream;
  {
    TKsspXMLWriter w;
    w.SetIndentWidth(1);
    ASSERT_TRUE(w.OpenStream(&stream));
    w.StartElement("a", false, true, true);
    w.StartElement("b", true, true, true);
  }
  // The destructor ends the open elements and flushes, as Close does.
  EXPECT_EQ(stream.DataString(), "<a>\r\n <b>\r\n </b>\r\n</a>\r\n");
}

TEST(KsspXMLWriter, OpenFileCreatesReplacesAndReportsFailure) {
  const TTempDir scratch;
  const fs::path& dir = scratch.Path();
  const fs::path file = dir / "out.xml";
  {
    // The older file is longer than the new output, so the check below shows that opening replaces
    // the content rather than overwriting its start.
    std::ofstream old(file, std::ios::binary);
    old << "an older and much longer content that must disappear";
  }
  TKsspXMLWriter w;
  ASSERT_TRUE(w.OpenFile(file.string()));
  // A stream opened from a file belongs to the writer until Close.
  EXPECT_TRUE(w.OwnsStream());
  EXPECT_NE(w.Stream(), nullptr);
  w.WriteElement("a", "1", false, false, true);
  w.Close();
  EXPECT_FALSE(w.OwnsStream());
  EXPECT_EQ(ReadBytes(file), "<a>1</a>\r\n");

  // A missing folder, or a path that names a folder, makes OpenFile return false and leaves the
  // writer inactive.
  EXPECT_FALSE(w.OpenFile((dir / "missing-folder" / "x.xml").string()));
  EXPECT_FALSE(w.Active());
  EXPECT_FALSE(w.OpenFile(dir.string()));  // a folder cannot be created as a file
  EXPECT_FALSE(w.Active());
  // Still usable afterwards.
  ASSERT_TRUE(w.OpenFile(file.string()));
  w.Close();
  // With nothing written, Close leaves only the final CR LF.
  EXPECT_EQ(ReadBytes(file), "\r\n");
}

// ------------------------------------------------------------------ failing streams

TEST(KsspXMLWriter, WriteErrorPropagatesFromTheFlushingCallAndKeepsTheBuffer) {
  TFailingStream stream(1);
  TKsspXMLWriter w;
  ASSERT_TRUE(w.OpenStream(&stream));
  w.StartElement("r", false, false, true);
  // The buffer now holds 3 + 4000 = 4003 bytes, still below the limit.
  w.WriteVerbatim(std::string(4000, 'x'), true, false);
  // The element's 107 bytes take the buffer past 4096, so the flush runs inside this call and its
  // error surfaces here.
  EXPECT_THROW(w.WriteElement("e", std::string(100, 'y'), false, false, true), EWriteError);
  EXPECT_TRUE(w.Active());
  EXPECT_EQ(stream.Attempts, 1);
  // The failed write left the buffered bytes in place.
  EXPECT_GE(w.Buffer().size(), 4096u);
  // The buffered bytes are not lost: the next flush writes them.
  w.Close();
  EXPECT_FALSE(w.Active());
  const std::string text = stream.DataString();
  EXPECT_EQ(text.substr(0, 4), "<r>x");
  // 4 'x' + 3 + 100 + 4 + 4 + 2 = 117 bytes, so the tail shows the element and the end of the root
  // in order after the buffered text.
  EXPECT_EQ(text.substr(text.size() - 117), std::string(4, 'x') + "<e>" + std::string(100, 'y') + "</e></r>\r\n");
  // The total equals every byte written once: no loss and no duplication after the failed flush.
  EXPECT_EQ(text.size(), 3 + 4000 + 3 + 100 + 4 + 4 + 2u);
}

TEST(KsspXMLWriter, CloseReportsAFailingStreamAndTheDestructorDoesNot) {
  auto stream = std::make_unique<TFailingStream>(100);
  {
    TKsspXMLWriter w;
    ASSERT_TRUE(w.OpenStream(stream.get()));
    w.StartElement("a", false, true, true);
    // Close ends "a" and then fails at the flush; the writer stays active with an empty stack.
    EXPECT_THROW(w.Close(), EWriteError);
    EXPECT_TRUE(w.Active());
    EXPECT_EQ(w.Depth(), 0);
  }  // the destructor tries once more and swallows the error
  // Two attempts are counted: the one from Close and one more from the destructor, and both
  // failed, so the stream stays empty.
  EXPECT_EQ(stream->Attempts, 2);
  EXPECT_EQ(stream->Size(), 0);
}

// ------------------------------------------------------------------ raw pieces

TEST(KsspXMLWriter, RawPiecesGoOutAsWritten) {
  TMemoryStream stream;
  TKsspXMLWriter w;
  w.SetIndentWidth(1);
  ASSERT_TRUE(w.OpenStream(&stream));
  w.StartElement("r", false, true, true);
  // ReserveRaw returns a pointer with room for the requested bytes; each Put call writes and
  // returns the position after what it wrote, and CommitRaw adds everything up to that position to
  // the buffer.
  char* start = w.ReserveRaw(100);
  char* end = PutBytes(start, "<a>");
  // PutEscaped escapes markup and replaces the control byte with U+FFFD.
  end = PutEscaped(end, "x<y\x01");
  end = PutAttribute(end, "k", "\"v\"", '"', true);
  w.CommitRaw(end);
  w.Close();
  // Raw bytes get no break or indentation, so "<a>" follows "<r>" directly.
  EXPECT_EQ(stream.DataString(), "<r><a>x&lt;y\xEF\xBF\xBD k=\"&quot;v&quot;\"\r\n</r>\r\n");
}

// The room ReserveRaw gives is checked in debug and sanitizer builds: a piece that runs past it
// would have written beyond the buffer.
TEST(KsspXMLWriterDeathTest, CommitBeyondTheReservedRoomIsCaught) {
#if VENTOREL_CONTRACTS_ON
  TMemoryStream stream;
  TKsspXMLWriter w;
  ASSERT_TRUE(w.OpenStream(&stream));
  char* start = w.ReserveRaw(4);
  // Committing one byte past the 4 reserved bytes must stop the process in the death-test child.
  EXPECT_DEATH(w.CommitRaw(start + 5), "contract broken");
  // Committing at the start adds no bytes, leaving the parent's writer consistent for its
  // destructor.
  w.CommitRaw(start);
#else
  GTEST_SKIP() << "contract checks are off in this build";
#endif
}

