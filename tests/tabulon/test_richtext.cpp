/*
 * Checks RichTextToXML and AppendRichTextToXML, which turn a cell's rich text into XML element
 * content. Balanced, well-formed tags are kept and reported through the markup flag. Everything
 * else is escaped, line breaks become character references, and characters a document cannot hold
 * become U+FFFD. Table cases go through CheckRichCases, which holds both entry points to the same
 * expectations. Hostile and random inputs are then handed to the XML reader in testsupport to
 * confirm the output stays well formed.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "tabulon/richtext/richtext.h"
#include "tests/common/xmldoc.h"

namespace {

// One table row: the input text, the exact XML expected, and whether the converter must report
// kept tags in its output.
struct RichCase {
  const char* Name;
  std::string Text;
  std::string Xml;
  bool HasMarkup;
};

void CheckRichCases(const std::vector<RichCase>& Cases) {
  for (const RichCase& c : Cases) {
    // Preset to the opposite of the expected value, so a function that never writes the flag fails
    // the check.
    bool hasMarkup = !c.HasMarkup;
    EXPECT_EQ(RichTextToXML(c.Text, hasMarkup), c.Xml) << c.Name;
    EXPECT_EQ(hasMarkup, c.HasMarkup) << c.Name;
    // The "pre" prefix proves AppendRichTextToXML adds to the string's contents instead of
    // replacing them.
    std::string appended = "pre";
    // Set to true even for plain cases, so the append path must clear the flag itself.
    hasMarkup = true;
    AppendRichTextToXML(c.Text, appended, hasMarkup);
    EXPECT_EQ(appended, "pre" + c.Xml) << c.Name;
    EXPECT_EQ(hasMarkup, c.HasMarkup) << c.Name;
  }
}

}  // namespace

// Quotes and greater-than become entities. A CR LF pair or a lone LF becomes &#10;, while a lone
// CR passes through. An ampersand is kept only when it opens a complete character reference or one
// of the named references shown. An ampersand that is cut short, undefined, or interrupted by a
// quote or less-than becomes &amp;.
TEST(RichText, PlainTextEscaping) {
  CheckRichCases({
      {"empty", "", "", false},
      {"nothing special", "Flight 12, 3.5 km", "Flight 12, 3.5 km", false},
      {"TAB and UTF-8 unchanged", "a\tb \xC3\xA9\xF0\x9F\x98\x80", "a\tb \xC3\xA9\xF0\x9F\x98\x80", false},
      {"what a document cannot hold becomes U+FFFD", std::string("a\0b\tc\xE9\x80", 7),
       "a\xEF\xBF\xBD" "b\tc\xEF\xBF\xBD", false},
      {"quotes and greater-than", "say \"hi\", it's 3>2", "say &quot;hi&quot;, it&apos;s 3&gt;2",
       false},
      {"CR LF", "line1\r\nline2", "line1&#10;line2", false},
      {"lone LF", "a\nb\n", "a&#10;b&#10;", false},
      {"lone CR", "a\rb\r", "a\rb\r", false},
      {"CR CR LF", "\r\r\n", "\r&#10;", false},
      {"LF CR", "\n\r", "&#10;\r", false},
      {"CR LF LF", "\r\n\n", "&#10;&#10;", false},
      {"bare ampersand", "AT&T", "AT&amp;T", false},
      {"ampersand before space", "a & b", "a &amp; b", false},
      {"ampersand at the end", "x&", "x&amp;", false},
      {"character reference", "&#65;", "&#65;", false},
      {"entity references", "&amp; &lt;x&gt;", "&amp; &lt;x&gt;", false},
      {"ampersand then semicolon", "&;", "&amp;;", false},
      {"undefined entity", "R&D;x", "R&amp;D;x", false},
      {"reference cut by a quote", "&a\"b;", "&amp;a&quot;b;", false},
      {"reference cut by less-than", "&a<b;", "&amp;a&lt;b;", false},
  });
}

TEST(RichText, BalancedTagsAreKept) {
  CheckRichCases({
      {"one pair", "x<B>y</B>z", "x<B>y</B>z", true},
      {"nested", "<B>1<I>2</I>3</B>", "<B>1<I>2</I>3</B>", true},
      {"siblings", "<B>a</B><I>b</I>", "<B>a</B><I>b</I>", true},
      {"empty element", "<B></B>", "<B></B>", true},
      {"value with spaces", "<font face='a b c'>x</font>", "<font face='a b c'>x</font>", true},
      {"double-quoted value", "<Font html:Color=\"#FF0000\">red</Font>",
       "<Font html:Color=\"#FF0000\">red</Font>", true},
      {"two attributes", "<Font html:Face=\"Arial\" html:Size=\"12\">x</Font>",
       "<Font html:Face=\"Arial\" html:Size=\"12\">x</Font>", true},
      {"spaces around equals", "<font face = 'x'>y</font>", "<font face = 'x'>y</font>", true},
      {"space before the end", "<B >x</B >", "<B >x</B >", true},
      {"tab and line break in the tag", "<font\tface='x'\r\n>y</font>",
       "<font\tface='x'\r\n>y</font>", true},
      {"less-than in a value", "<font face='a<b'>x</font>", "<font face='a&lt;b'>x</font>", true},
      {"bare ampersand in a value", "<font face='a&b'>x</font>", "<font face='a&amp;b'>x</font>",
       true},
      {"reference in a value", "<font face='&#65;'>x</font>", "<font face='&#65;'>x</font>", true},
      {"text around is escaped", "a&b <B>\"q\"\r\n</B>>", "a&amp;b <B>&quot;q&quot;&#10;</B>&gt;",
       true},
      {"kept and unkept together", "<B><I>x</B></I>", "&lt;B&gt;<I>x&lt;/B&gt;</I>", true},
  });
}

// Tag names must match with case, and self-closing tags are never kept. A "<" with no ">" leaves
// the rest as text, yet the CR LF after it stays raw instead of turning into &#10;. In the last
// case the matched inner pair alone sets the flag, while the outer B is escaped.
TEST(RichText, UnbalancedAndMalformedTagsAreEscaped) {
  CheckRichCases({
      {"unclosed with text", "a<b>c", "a&lt;b&gt;c", false},
      {"wrong closing tag", "<B>1</I>2", "&lt;B&gt;1&lt;/I&gt;2", false},
      {"closing before opening", "</B>x<B>", "&lt;/B&gt;x&lt;B&gt;", false},
      {"names differ in case", "<B>x</b>", "&lt;B&gt;x&lt;/b&gt;", false},
      {"self-closing", "<br/>", "&lt;br/&gt;", false},
      {"self-closing with space", "<br />", "&lt;br /&gt;", false},
      {"no greater-than", "a<b c", "a&lt;b c", false},
      {"no greater-than keeps CR LF raw", "a<b\r\nc&d", "a&lt;b\r\nc&amp;d", false},
      {"unterminated closing tag", "<B>x</B", "&lt;B&gt;x&lt;/B", false},
      {"space before the name", "< B>x</ B>", "&lt; B&gt;x&lt;/ B&gt;", false},
      {"less-than inside a tag", "<<B>x</B>", "&lt;&lt;B&gt;x&lt;/B&gt;", false},
      {"unquoted value", "<font face=a>x</font>", "&lt;font face=a&gt;x&lt;/font&gt;", false},
      {"equals in a value", "<font face='a=b'>x</font>",
       "&lt;font face=&apos;a=b&apos;&gt;x&lt;/font&gt;", false},
      {"attribute without value", "<font face>x</font>", "&lt;font face&gt;x&lt;/font&gt;", false},
      {"quote outside a value", "<B\">x</B>", "&lt;B&quot;&gt;x&lt;/B&gt;", false},
      {"ampersand outside a value", "<a & b>x</a>", "&lt;a &amp; b&gt;x&lt;/a&gt;", false},
      {"reference in a bad tag is escaped", "<x &#65;>", "&lt;x &amp;#65;&gt;", false},
      {"slash inside a name", "<a/b>x</a/b>", "&lt;a/b&gt;x&lt;/a/b&gt;", false},
      {"unclosed value", "<font face='x>y</font>", "&lt;font face=&apos;x&gt;y&lt;/font&gt;",
       false},
      {"inner pair kept, outer not", "<B><I>x</I>", "&lt;B&gt;<I>x</I>", true},
  });
}

// Tags the tag grammar would accept but that no XML reader takes: they stay escaped so that
// the document around the cell remains readable.
TEST(RichText, KeptTagsAreWellFormedXml) {
  // Every tag here balances, yet each is rejected for empty or digit-led names, attributes on
  // closing tags, missing spaces, repeated names or mismatched quotes.
  CheckRichCases({
      {"empty names", "<>x</>", "&lt;&gt;x&lt;/&gt;", false},
      {"attribute before the name", "<a='x'>y</>", "&lt;a=&apos;x&apos;&gt;y&lt;/&gt;", false},
      {"name starting with a digit", "<1>x</1>", "&lt;1&gt;x&lt;/1&gt;", false},
      {"double slash", "<B>x<//B>", "&lt;B&gt;x&lt;//B&gt;", false},
      {"closing tag with attribute", "<B>x</B c='1'>", "&lt;B&gt;x&lt;/B c=&apos;1&apos;&gt;",
       false},
      {"attributes without space", "<a b='1'c='2'>x</a>",
       "&lt;a b=&apos;1&apos;c=&apos;2&apos;&gt;x&lt;/a&gt;", false},
      {"repeated attribute", "<a b='1' b='2'>x</a>",
       "&lt;a b=&apos;1&apos; b=&apos;2&apos;&gt;x&lt;/a&gt;", false},
      {"mixed quotes", "<a b='1\">x</a>", "&lt;a b=&apos;1&quot;&gt;x&lt;/a&gt;", false},
      {"bad attribute name", "<a 1b='1'>x</a>", "&lt;a 1b=&apos;1&apos;&gt;x&lt;/a&gt;", false},
  });
}

// A control character or a byte that is not UTF-8 anywhere in a cell text, kept tags and their
// attribute values included, would make the whole document unreadable; it becomes U+FFFD and the
// markup around it is judged as before.
TEST(RichText, CharactersADocumentCannotHoldBecomeReplacementCharacters) {
  // UTF-8 bytes of U+FFFD, the expected replacement.
  const std::string r = "\xEF\xBF\xBD";
  CheckRichCases({
      {"vertical tab in plain text", "a\x0B" "b", "a" + r + "b", false},
      {"control inside a kept tag's value", "<font face='a\x01'>x</font>", "<font face='a" + r + "'>x</font>", true},
      {"Latin-1 byte inside kept tags", "<B>\xFC</B>", "<B>" + r + "</B>", true},
      {"control in a bad tag", "<a\x02>x", "&lt;a" + r + "&gt;x", false},
      {"control next to an ampersand", "R&\x1F;", "R&amp;" + r + ";", false},
      {"cut sequence before a line end", "x\xE2\x82\r\ny", "x" + r + "&#10;y", false},
  });
  // Controls and invalid bytes in every position. Only well-formedness is checked here, not the
  // exact output.
  const std::string hostile[] = {"\x01<B>\x02</B>\x03", "<font face='\xFF'>\xFE</font>", "a\x0B<I>b\xC0\x80</I>&\x1B;"};
  for (const std::string& text : hostile) {
    bool hasMarkup = false;
    const std::string xml = RichTextToXML(text, hasMarkup);
    std::string why;
    // The wrapper element declares the html prefix, so prefixed attribute names in kept tags would
    // resolve.
    EXPECT_TRUE(testsupport::WellFormedXml("<r xmlns:html=\"http://www.w3.org/TR/REC-html40\">" + xml + "</r>", &why))
        << text << ": " << why;
  }
}

// A long text with no byte to change must come back identical, and the flag must be cleared from
// true.
TEST(RichText, TextWithoutSpecialBytesComesBackUnchanged) {
  const std::string text(100000, 'x');
  bool hasMarkup = true;
  const std::string xml = RichTextToXML(text, hasMarkup);
  EXPECT_EQ(xml, text);
  EXPECT_FALSE(hasMarkup);
}

// Random texts over the bytes that drive the parser. Whatever the input: no read outside the
// text (run under AddressSanitizer), no markup characters left unescaped without kept tags, and
// for texts without ampersands (whose references are passed on unchecked) output that an XML
// reader accepts as element content.
TEST(RichText, RandomTextsStaySafeAndWellFormed) {
  // Whole tags as well as loose parser bytes, so that kept, unbalanced and malformed tags all
  // turn up often.
  const std::vector<std::string> pieces = {
      "<B>", "</B>", "<I>", "</I>", "<a b='1'>", "</a>", "<", ">", "</", "/", "=", "'", "\"",
      "&",   ";",    "#",   " ",    "\r",        "\n", "\t", "B", "I", "a", "b", "1", ":", "x='"};
  // A fixed seed makes the sequence of texts, and any failure, reproducible.
  std::mt19937 random(20240611);
  int withMarkup = 0;
  for (int round = 0; round < 20000; ++round) {
    // Each text joins 0 to 23 pieces.
    const size_t length = random() % 24;
    std::string text;
    for (size_t i = 0; i < length; ++i) text += pieces[random() % pieces.size()];
    bool hasMarkup = false;
    const std::string xml = RichTextToXML(text, hasMarkup);
    std::string appended;
    bool appendedMarkup = false;
    AppendRichTextToXML(text, appended, appendedMarkup);
    // Both entry points must agree on every input. ASSERT stops at the first mismatch so only one
    // failing text is reported.
    ASSERT_EQ(appended, xml) << text;
    ASSERT_EQ(appendedMarkup, hasMarkup) << text;
    withMarkup += hasMarkup;
    if (!hasMarkup) {
      // Without kept tags, none of < > " ' may survive unescaped.
      ASSERT_EQ(xml.find_first_of("<>\"'"), std::string::npos) << text;
    }
    // Texts with an ampersand skip the reader check, because references are passed on without
    // checking that they are defined.
    if (text.find('&') == std::string::npos) {
      const std::string document =
          "<r xmlns:html=\"http://www.w3.org/TR/REC-html40\">" + xml + "</r>";
      std::string why;
      ASSERT_TRUE(testsupport::WellFormedXml(document, &why))
          << "input: " << text << "\noutput: " << xml << "\n" << why;
    }
  }
  // Guards the generator itself: if kept tags were rare, the markup paths would go untested.
  EXPECT_GT(withMarkup, 1000) << "the generator should produce kept tags often";
}
