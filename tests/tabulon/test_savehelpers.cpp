/*
 * Tests the helpers used to save a workbook as XML. PrepareSheetSelection picks sheet indexes and
 * output names, and ReleaseSheetSelection frees them. MakeNamesUnique and AddNameCounter give
 * counters to names that repeat without regard to ASCII case. WriteXmlDeclaration writes the
 * declaration through a TKsspXMLWriter. DateTimeToXmlText, CommaToPoint, CellTextToFloat and
 * CellTextToBool convert cell values to and from text. Most tests are case tables, and
 * MakeNamesUnique is also checked on random lists against a plain reference loop.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "base/streams.h"
#include "tabulon/core/datetime.h"
#include "tabulon/model/sheets.h"
#include "tabulon/model/workbook.h"
#include "tabulon/save/savehelpers.h"
#include "tabulon/xml/ksspxml.h"

namespace {

using TNames = std::vector<std::string>;
using TIndexes = std::vector<int32_t>;

// Folds only a to z, the case rule the tables expect from MakeNamesUnique. Other bytes, UTF-8
// sequences included, stay as they are.
std::string UpperAscii(std::string Text) {
  for (char& ch : Text) {
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
  }
  return Text;
}

// ---------------------------------------------------------------- sheet selection

struct TSelectionCase {
  const char* What;
  TNames Titles;
  // Zero-based sheet numbers to save. An empty list selects every sheet, as the first row shows.
  TIndexes SheetNumbers;
  // Names for the selected sheets in order. Missing ones fall back to titles, and surplus ones are
  // ignored.
  TNames SheetNames;
  bool Selected;
  TIndexes Indexes;
  TNames Names;
};

// Lets gtest print the case description when a parameterized case fails.
std::ostream& operator<<(std::ostream& Out, const TSelectionCase& Case) { return Out << Case.What; }

class SheetSelection : public testing::TestWithParam<TSelectionCase> {};

TEST_P(SheetSelection, IndexesAndNames) {
  const TSelectionCase& c = GetParam();
  TTABULON workbook;
  workbook.Sheets()->SetCount(static_cast<int32_t>(c.Titles.size()));
  for (size_t i = 0; i < c.Titles.size(); ++i) workbook.Sheets()->Sheet(static_cast<int32_t>(i))->SetTitle(c.Titles[i]);

  // Out arrays hold leftovers of an earlier save: they must not leak into the result.
  TKESaveIntArray indexes = {7, 7};
  TKESaveStrArray names = {"stale"};
  // Starts at a nonsense value, so the check proves it is overwritten with the number of selected
  // sheets.
  int32_t count = -5;
  EXPECT_EQ(PrepareSheetSelection(workbook, c.SheetNumbers, c.SheetNames, indexes, names, count), c.Selected);
  EXPECT_EQ(indexes, c.Indexes);
  EXPECT_EQ(names, c.Names);
  EXPECT_EQ(count, static_cast<int32_t>(c.Indexes.size()));

  // Release must free the storage, not just clear it, which is why capacity is checked as well as
  // size.
  ReleaseSheetSelection(indexes, names);
  EXPECT_TRUE(indexes.empty());
  EXPECT_TRUE(names.empty());
  EXPECT_EQ(indexes.capacity(), 0u);
  EXPECT_EQ(names.capacity(), 0u);
}

constexpr int32_t kMinInt = std::numeric_limits<int32_t>::min();
constexpr int32_t kMaxInt = std::numeric_limits<int32_t>::max();

// From the rows: numbers outside 0 to count-1 are skipped, while valid repeats are kept and
// renamed. Titles that are blank or only control characters become "list", but given empty names
// stay empty. Neither titles nor given names are trimmed. When nothing valid is selected, the
// result is false with empty outputs, even if names are given.
INSTANTIATE_TEST_SUITE_P(
    Table, SheetSelection,
    testing::Values(
        TSelectionCase{"all sheets, case duplicates and a blank title",
                       {"Data", "data", "  "}, {}, {}, true, {0, 1, 2}, {"Data", "data(1)", "list"}},
        TSelectionCase{"invalid numbers skipped, repeats kept",
                       {"Sheet", "Other"}, {5, 0, -1, 0}, {}, true, {0, 0}, {"Sheet", "Sheet(1)"}},
        TSelectionCase{"extreme numbers skipped", {"a", "b"}, {kMinInt, 1, kMaxInt, 2}, {}, true, {1}, {"b"}},
        TSelectionCase{"one sheet three times", {"a", "b"}, {1, 1, 1}, {}, true, {1, 1, 1}, {"b", "b(1)", "b(2)"}},
        TSelectionCase{"only invalid numbers", {"a", "b"}, {-1, 2}, {"x"}, false, {}, {}},
        TSelectionCase{"empty workbook", {}, {}, {}, false, {}, {}},
        TSelectionCase{"empty workbook, numbers given", {}, {0}, {"x"}, false, {}, {}},
        TSelectionCase{"fewer names than sheets", {"S1", "S2"}, {}, {"A"}, true, {0, 1}, {"A", "S2"}},
        TSelectionCase{"surplus names ignored", {"S1", "S2"}, {}, {"A", "B", "C"}, true, {0, 1}, {"A", "B"}},
        TSelectionCase{"given names untrimmed", {"S1", "S2"}, {}, {"  ", "x"}, true, {0, 1}, {"  ", "x"}},
        TSelectionCase{"given empty names", {"S1", "S2"}, {}, {"", ""}, true, {0, 1}, {"", "(1)"}},
        TSelectionCase{"given name meets a title", {"X", "Data"}, {}, {"data"}, true, {0, 1}, {"data", "Data(1)"}},
        TSelectionCase{"titles untrimmed, control characters blank",
                       {" Data ", "\t\r\n"}, {}, {}, true, {0, 1}, {" Data ", "list"}},
        TSelectionCase{"blank title meets a sheet called list",
                       {"list", ""}, {}, {}, true, {0, 1}, {"list", "list(1)"}},
        TSelectionCase{"names follow the selection order",
                       {"a", "b", "c"}, {2, 0}, {}, true, {2, 0}, {"c", "a"}}));

// ---------------------------------------------------------------- unique names

TEST(MakeNamesUnique, LaterDuplicatesGetCounters) {
  struct TCase {
    TNames Names;
    TNames Expected;
  };
  // For {"a", "a", "a(1)"}, the second "a" becomes "a(1)" and now collides with the third, which
  // becomes "a(2)". Renamed names must therefore be checked again.
  const TCase cases[] = {
      {{"Data", "data", "DATA"}, {"Data", "data(1)", "DATA(2)"}},
      {{"a", "a", "a(1)"}, {"a", "a(1)", "a(2)"}},
      {{"a", "A", "a(1)", "A(1)"}, {"a", "A(1)", "a(2)", "A(3)"}},
      {{"x(1)", "x(1)"}, {"x(1)", "x(2)"}},
      {{"", ""}, {"", "(1)"}},
      {{"b", "a", "b", "a"}, {"b", "a", "b(1)", "a(1)"}},
      {{}, {}},
      {{"only"}, {"only"}},
      // Only ASCII letters fold: other bytes compare exactly.
      {{"\xC3\xA4", "\xC3\x84"}, {"\xC3\xA4", "\xC3\x84"}},
      {{"a_1", "A_1"}, {"a_1", "A_1(1)"}},
  };
  for (const TCase& c : cases) {
    TNames names = c.Names;
    MakeNamesUnique(names);
    EXPECT_EQ(names, c.Expected);
  }
}

// The renaming rule written the plain way: compare each name with every later one, rename the
// later duplicates with counters 1, 2, ..., and after any renaming start over from the first name.
void MakeNamesUniqueByRule(TNames& Names) {
  size_t pos = 0;
  while (pos + 1 < Names.size()) {
    const std::string key = UpperAscii(Names[pos]);
    int32_t count = 0;
    for (size_t j = pos + 1; j < Names.size(); ++j) {
      if (UpperAscii(Names[j]) == key) AddNameCounter(Names[j], ++count);
    }
    // Restarting after any rename is what catches a new name that collides with an earlier one, as
    // in the "a(1)" example above.
    pos = count > 0 ? 0 : pos + 1;
  }
}

// Any list of names ends with no two equal without case, the first name keeps its text, and the
// result is the one the plain rule gives.
TEST(MakeNamesUnique, RandomListsEndUnique) {
  std::mt19937 rng(99);
  // Letters, parentheses, a digit and a minus sign, so counter suffixes and collisions with them
  // arise often.
  const std::string_view alphabet = "aA()1-";
  for (int round = 0; round < 5000; ++round) {
    TNames names(rng() % 16);
    for (std::string& name : names) {
      name.resize(rng() % 5);
      for (char& ch : name) ch = alphabet[rng() % alphabet.size()];
    }
    const TNames original = names;
    MakeNamesUnique(names);
    ASSERT_EQ(names.size(), original.size());
    std::set<std::string> keys;
    // A failed insert means two names are equal without case.
    for (const std::string& name : names) EXPECT_TRUE(keys.insert(UpperAscii(name)).second) << name;
    if (!names.empty()) {
      // The first name is never renamed.
      EXPECT_EQ(names.front(), original.front());
    }
    TNames byRule = original;
    MakeNamesUniqueByRule(byRule);
    EXPECT_EQ(names, byRule);
  }
}

TEST(AddNameCounter, SuffixRules) {
  struct TCase {
    const char* Name;
    int32_t Counter;
    const char* Expected;
  };
  // A final "(...)" group holding a 32-bit integer gets that integer plus one, and the counter is
  // ignored. A group holding anything else is replaced by the counter. With no final group, the
  // counter is appended. "a(2147483647)" becomes "a(2147483648)", so the increment is not limited
  // to 32 bits.
  const TCase cases[] = {
      {"x(7)", 5, "x(8)"},
      {"x()", 1, "x(1)"},
      {"a(b)", 2, "a(2)"},
      {"(3)", 1, "(4)"},
      {"()", 4, "(4)"},
      {"Sheet", 1, "Sheet(1)"},
      {")", 1, ")(1)"},
      {"", 1, "(1)"},
      {"(", 1, "((1)"},
      {"x(1", 1, "x(1(1)"},
      {"a)(", 1, "a)((1)"},
      {"a(1)(2)", 1, "a(1)(3)"},  // only the last group counts
      {"a(x(1)", 3, "a(x(2)"},    // the last "(" before the final ")"
      {"a(-1)", 9, "a(0)"},
      {"a(+4)", 9, "a(5)"},
      {"a( 1)", 2, "a(2)"},  // spaces make it no integer
      {"a(0x10)", 2, "a(2)"},
      {"a(2147483647)", 1, "a(2147483648)"},
      {"a(2147483648)", 3, "a(3)"},  // beyond 32 bits: the counter is used
      {"a(-2147483648)", 3, "a(-2147483647)"},
  };
  for (const TCase& c : cases) {
    std::string name = c.Name;
    AddNameCounter(name, c.Counter);
    EXPECT_EQ(name, c.Expected) << c.Name << " with " << c.Counter;
  }
}

// ---------------------------------------------------------------- XML declaration

class XmlDeclaration : public testing::Test {
 protected:
  // The declaration exactly as the writer would emit it, with nothing written before it.
  std::string Declare(std::string_view CodePage, std::string_view Bom, TKTextConverter Converter = {}) {
    TKsspXMLWriter writer;
    // Indentation is switched on, so any indent written before the declaration would show up in
    // the compared text.
    writer.SetIndentWidth(1);
    // The converter is applied by the writer to the text it emits. The BOM test shows the BOM
    // bypasses it.
    if (Converter) writer.SetConverter(std::move(Converter));
    EXPECT_TRUE(writer.OpenStream(&FStream));
    WriteXmlDeclaration(writer, CodePage, Bom);
    // The declaration's pairs must not stay in the list, or the next element written would inherit
    // them.
    EXPECT_EQ(writer.Attributes().Count(), 0) << "attribute list must be left empty";
    writer.Close();
    std::string text = FStream.DataString();
    // Close ends the output with CR LF. It is stripped so each case compares just the declaration.
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");  // the writer's final line break
    return text.substr(0, text.size() - 2);
  }

  TMemoryStream FStream;
};

TEST_F(XmlDeclaration, EncodingAttributeOnlyWithCodePage) {
  EXPECT_EQ(Declare("UTF-8", ""), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
  // FStream is shared by the fixture, so it is emptied between two Declare calls.
  FStream.Clear();
  EXPECT_EQ(Declare("", ""), "<?xml version=\"1.0\"?>");
}

TEST_F(XmlDeclaration, BomGoesFirstAndUnconverted) {
  EXPECT_EQ(Declare("UTF-8", "\xEF\xBB\xBF"), "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
  FStream.Clear();
  const auto upper = [](const std::string& Text) { return UpperAscii(Text); };
  // Everything after the BOM is upper-cased by the converter, while "bom" stays lower case, so the
  // BOM is written raw.
  EXPECT_EQ(Declare("utf-8", "bom", upper), "bom<?XML VERSION=\"1.0\" ENCODING=\"UTF-8\"?>");
}

TEST_F(XmlDeclaration, ValuesEscapedAndExistingPairsReplaced) {
  EXPECT_EQ(Declare("a\"<b", ""), "<?xml version=\"1.0\" encoding=\"a&quot;&lt;b\"?>");

  TMemoryStream stream;
  TKsspXMLWriter writer;
  ASSERT_TRUE(writer.OpenStream(&stream));
  // A leftover "version" pair must be replaced by "1.0", not duplicated.
  writer.Attributes().Add("version", "2.0");
  WriteXmlDeclaration(writer, "UTF-8", "");
  writer.Close();
  EXPECT_EQ(stream.DataString(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n");
}

// ---------------------------------------------------------------- text forms

TEST(DateTimeToXmlText, CalendarAndClock) {
  struct TCase {
    TDateTime Value;
    const char* Expected;
  };
  // Milliseconds are dropped, not rounded: 999 ms still gives seconds 07. Zero and NaN both name
  // 1899-12-30, the epoch.
  const TCase cases[] = {
      {EncodeDate(2012, 3, 4) + EncodeTime(5, 6, 7, 890), "2012-03-04T05:06:07"},  // ms dropped
      {EncodeDate(2012, 3, 4) + EncodeTime(5, 6, 7, 999), "2012-03-04T05:06:07"},
      {0, "1899-12-30T00:00:00"},
      {EncodeDate(2000, 2, 29) + EncodeTime(23, 59, 59, 0), "2000-02-29T23:59:59"},
      {EncodeDate(1, 1, 1), "0001-01-01T00:00:00"},
      {EncodeDate(9999, 12, 31) + EncodeTime(23, 59, 59, 999), "9999-12-31T23:59:59"},
      {std::nan(""), "1899-12-30T00:00:00"},
  };
  for (const TCase& c : cases) EXPECT_EQ(DateTimeToXmlText(c.Value), c.Expected) << c.Value;
  // Values no calendar reaches still give a text of the same form.
  for (const double huge : {1e300, -1e300, std::numeric_limits<double>::infinity()}) {
    const std::string text = DateTimeToXmlText(huge);
    EXPECT_GE(text.size(), 19u) << huge;
    // The text must end in "T" plus "hh:mm:ss", eight characters, so the "T" is the ninth from the
    // end.
    EXPECT_EQ(text.substr(text.size() - 9, 1), "T") << text;
  }
}

// Beyond the years 1 to 9999 the text names the nearest day it can; NaN names the epoch.
TEST(DateTimeToXmlText, ClampsToTheNameableDays) {
  const double inf = std::numeric_limits<double>::infinity();
  struct TCase {
    TDateTime Value;
    const char* Expected;
  };
  // Large positive values clamp to the last second of 9999, and large negative ones to the first
  // second of year 1. Both infinities clamp the same way, and NaN of either sign gives the epoch.
  const TCase cases[] = {
      {2e9, "9999-12-31T23:59:59"},
      {1e300, "9999-12-31T23:59:59"},
      {inf, "9999-12-31T23:59:59"},
      {EncodeDate(10000, 1, 1), "9999-12-31T23:59:59"},
      {EncodeDate(10000, 1, 1) - 1e-7, "9999-12-31T23:59:59"},  // rounds up to the year 10000
      {EncodeDate(12345, 6, 7), "9999-12-31T23:59:59"},
      {-2e9, "0001-01-01T00:00:00"},
      {-1e300, "0001-01-01T00:00:00"},
      {-inf, "0001-01-01T00:00:00"},
      {EncodeDate(0, 12, 31), "0001-01-01T00:00:00"},
      {EncodeDate(-50, 6, 1), "0001-01-01T00:00:00"},
      {std::nan(""), "1899-12-30T00:00:00"},
      {-std::nan(""), "1899-12-30T00:00:00"},
  };
  for (const TCase& c : cases) EXPECT_EQ(DateTimeToXmlText(c.Value), c.Expected) << c.Value;
}

TEST(CommaToPoint, ReplacesEveryComma) {
  EXPECT_EQ(CommaToPoint("1,5"), "1.5");
  EXPECT_EQ(CommaToPoint("a,b,,c"), "a.b..c");
  EXPECT_EQ(CommaToPoint("1.5"), "1.5");
  EXPECT_EQ(CommaToPoint(""), "");
}

TEST(CellTextToFloat, NumbersBlanksAndJunk) {
  struct TCase {
    const char* Text;
    double Expected;
  };
  const double d = 7;  // the default every case passes
  // Spaces are dropped anywhere, even between sign and digits. A comma counts as a decimal point.
  // Mixed separators, tabs next to digits, hex, inf and nan are rejected, and overflow gives the
  // default.
  const TCase cases[] = {
      {" 1 234,5 ", 1234.5}, {"1,5", 1.5},   {"1.5", 1.5},     {"-2.5", -2.5},   {"+3", 3},
      {"1e3", 1000},         {"1E-2", 0.01}, {"1,5e2", 150},   {".5", 0.5},      {"5.", 5},
      {"- 5", -5},           {"1 000 000", 1e6},
      {"12345678901234567890", 12345678901234567890.0},
      {"0.1", 0.1},  // correctly rounded, as from any decimal reader
      // Blank texts give 0, not the default.
      {"", 0},               {"   ", 0},     {"\t\r\n", 0},
      // Not a plain decimal number: the default.
      {"abc", d},            {"1.2.3", d},   {"1.234,5", d},   {".", d},         {"-", d},
      {"+-1", d},            {"e5", d},      {"1e", d},        {"1e+", d},       {"1e5.5", d},
      {"\t5", d},            {"5\t", d},     {"inf", d},       {"nan", d},       {"0x10", d},
      {"1e400", d},          {"\xff" "1", d},
      // Too small for a double is zero.
      {"1e-400", 0},         {"-1e-400", 0},
  };
  for (const TCase& c : cases) EXPECT_EQ(CellTextToFloat(c.Text, d), c.Expected) << "[" << c.Text << "]";
  // An embedded NUL makes the text junk. The view's length, not a terminator, bounds the text.
  EXPECT_EQ(CellTextToFloat(std::string_view("1\0002", 3), d), d);
  // Underflow keeps the minus sign, giving -0.
  EXPECT_TRUE(std::signbit(CellTextToFloat("-1e-400", d)));
  // The default is returned as given, even NaN.
  EXPECT_TRUE(std::isnan(CellTextToFloat("x", std::nan(""))));
}

TEST(CellTextToFloat, RandomJunkNeverThrows) {
  std::mt19937 rng(3);
  const std::string_view alphabet = "0123456789.,eE+- \txa";
  for (int i = 0; i < 20000; ++i) {
    std::string text(rng() % 12, ' ');
    // About one character in eight is an arbitrary byte, and the rest come from the number
    // alphabet.
    for (char& ch : text) ch = rng() % 8 ? alphabet[rng() % alphabet.size()] : static_cast<char>(rng() % 256);
    const double value = CellTextToFloat(text, -99.5);
    // The default -99.5 is finite, so any NaN or infinity here must come from parsing.
    EXPECT_FALSE(std::isnan(value)) << text;
    EXPECT_FALSE(std::isinf(value)) << text;
  }
}

TEST(CellTextToBool, FirstCharacterDecides) {
  struct TCase {
    const char* Text;
    bool Default;
    bool Expected;
  };
  // Only the first character counts. "t", "T", "1" and "-" give true, and "f", "F" and "0" give
  // false. Anything else gives the default, including an empty text, a leading space or "2".
  const TCase cases[] = {
      {"true", false, true}, {"-1", false, true}, {"Tx", false, true}, {"1", false, true},
      {"t", false, true},    {"false", true, false}, {"0.5", true, false}, {"fish", true, false},
      {"F", true, false},    {"yes", true, true},    {"yes", false, false}, {"", true, true},
      {"", false, false},    {" true", false, false}, {"2", true, true},
  };
  for (const TCase& c : cases) EXPECT_EQ(CellTextToBool(c.Text, c.Default), c.Expected) << c.Text << "/" << c.Default;
}

}  // namespace
