#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "base/numtext.h"
#include "tabulon/formula/formula.h"

namespace {

struct TFormulaCase {
  const char* Formula;
  int32_t Col;
  int32_t Row;
  int32_t Options;
  bool ZeroBased;
  const char* Expected;
};

std::ostream& operator<<(std::ostream& Out, const TFormulaCase& Case) {
  return Out << Case.Formula << " @(" << Case.Col << "," << Case.Row << ") opt " << Case.Options
             << (Case.ZeroBased ? " zero-based" : " one-based");
}

// ---------------------------------------------------------------- R1C1 -> A1

class FormulaR1C1ToA1Cases : public testing::TestWithParam<TFormulaCase> {};

TEST_P(FormulaR1C1ToA1Cases, Converts) {
  const TFormulaCase& c = GetParam();
  EXPECT_EQ(FormulaR1C1ToA1(c.Formula, c.Col, c.Row, c.Options, c.ZeroBased), c.Expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, FormulaR1C1ToA1Cases,
    testing::Values(
        // The report's statistics formulas (column 2, row 15 zero-based is C16).
        TFormulaCase{"=MIN(R[-5]C:R[-1]C)", 2, 15, 0, true, "=MIN($C11:$C15)"},
        TFormulaCase{"=MIN(R[-5]C:R[-1]C)", 2, 15, 19, true, "of:=MIN([.$C11]:[.$C15])"},
        TFormulaCase{"=AVERAGE(R[-5]C:R[-1]C)", 2, 15, 0, true, "=AVERAGE($C11:$C15)"},
        TFormulaCase{"=SUM(R[-2]C[1]:R[-1]C[1])", 2, 15, 19, true, "of:=SUM([.D14]:[.D15])"},
        // The same cell given one-based.
        TFormulaCase{"=MIN(R[-5]C:R[-1]C)", 3, 16, 0, false, "=MIN($C11:$C15)"},
        // Sheet names: "!" in plain A1, "." under option 1, brackets only under 1 and 16.
        TFormulaCase{"=Sheet2!R1C2*2", 0, 0, 0, true, "=Sheet2!$B$1*2"},
        TFormulaCase{"=Sheet2!R1C2*2", 0, 0, 1, true, "=Sheet2.$B$1*2"},
        TFormulaCase{"=Sheet2!R1C2*2", 0, 0, 16, true, "=Sheet2!$B$1*2"},
        TFormulaCase{"=Sheet2!R1C2*2", 0, 0, 17, true, "=[Sheet2.$B$1]*2"},
        TFormulaCase{"='My Sheet'!R[1]C[1]", 0, 0, 17, true, "=['My Sheet'.B2]"},
        TFormulaCase{"=Report!R1C1", 0, 0, 0, true, "=Report!R1C1"},  // R and e: not a sheet name
        // "of:" needs options 1 and 2 and a leading "=".
        TFormulaCase{"=R1C1", 0, 0, 2, true, "=$A$1"},
        TFormulaCase{"=R1C1", 0, 0, 3, true, "of:=$A$1"},
        TFormulaCase{"R1C1", 0, 0, 3, true, "$A$1"},
        TFormulaCase{"", 0, 0, 3, true, ""},
        // Dollar options on a relative row and an absolute column.
        TFormulaCase{"=R[1]C2", 3, 16, 0, false, "=$B17"},
        TFormulaCase{"=R[1]C2", 3, 16, 4, false, "=B17"},
        TFormulaCase{"=R[1]C2", 3, 16, 8, false, "=$B$17"},
        TFormulaCase{"=R[1]C2", 3, 16, 12, false, "=B$17"},
        TFormulaCase{"=RC", 3, 16, 4, false, "=C16"},
        // Function names, numbers, lower case letters.
        TFormulaCase{"=ROUND(R1C1;2)", 0, 0, 0, true, "=ROUND($A$1;2)"},
        TFormulaCase{"=LOG10(R1C1)^2", 0, 0, 0, true, "=LOG10($A$1)^2"},
        TFormulaCase{"=r[-1]c[1]", 2, 15, 0, true, "=D15"},
        // A comma does not end a token: R1C1,2 is no reference shape.
        TFormulaCase{"=ROUND(R1C1,2)", 0, 0, 0, true, "=ROUND(R1C1,2)"},
        TFormulaCase{"=SUM(R2C2,1)", 0, 0, 0, true, "=SUM(R2C2,1)"},
        // Text in double quotes is never converted; a comma in front of a reference is kept.
        TFormulaCase{"=IF(R1C1>0,\"R1C1\",R2C2)", 0, 0, 0, true, "=IF($A$1>0,\"R1C1\",$B$2)"},
        TFormulaCase{"=\"it's R1C1\"&R1C1", 0, 0, 0, true, "=\"it's R1C1\"&$A$1"},
        // A1 input passes through.
        TFormulaCase{"=MIN($C11:$C15)", 2, 15, 0, true, "=MIN($C11:$C15)"},
        TFormulaCase{"=IF(A1>0,\"A1\",B2)", 2, 15, 0, true, "=IF(A1>0,\"A1\",B2)"},
        // Offsets beyond the sheet: a row below 1 keeps its sign, a column below 1 has no letters.
        TFormulaCase{"=R[-20]C", 2, 15, 0, true, "=$C-4"},
        TFormulaCase{"=R[1]C[-5]", 2, 15, 0, true, "=17"},
        // Unfinished quotes and brackets keep their remainder as written.
        TFormulaCase{"=R1C1&\"abc", 0, 0, 0, true, "=$A$1&\"abc"},
        TFormulaCase{"=R1C1&'Sh!R1C1", 0, 0, 0, true, "=$A$1&'Sh!R1C1"},
        TFormulaCase{"=R1C1+R[-1", 0, 0, 0, true, "=$A$1+R[-1"}));

// ---------------------------------------------------------------- A1 -> R1C1

class FormulaA1ToR1C1Cases : public testing::TestWithParam<TFormulaCase> {};

TEST_P(FormulaA1ToR1C1Cases, Converts) {
  const TFormulaCase& c = GetParam();
  EXPECT_EQ(FormulaA1ToR1C1(c.Formula, c.Col, c.Row, c.Options, c.ZeroBased), c.Expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, FormulaA1ToR1C1Cases,
    testing::Values(
        TFormulaCase{"=A1", 3, 16, 0, false, "=R[-15]C[-2]"},
        TFormulaCase{"=A1", 2, 15, 0, true, "=R[-15]C[-2]"},
        TFormulaCase{"=$C$11*2", 3, 16, 0, false, "=R11C3*2"},
        TFormulaCase{"=SUM(C$3)", 1, 16, 0, false, "=SUM(R3C[2])"},
        TFormulaCase{"=C16+$C16+C$16", 3, 16, 0, false, "=RC+RC3+R16C"},
        TFormulaCase{"=Sheet2!$B$1", 3, 16, 0, false, "=Sheet2!R1C2"},
        TFormulaCase{"='My Sheet'.C$3", 1, 16, 0, false, "='My Sheet'!R3C[2]"},
        // OpenDocument form: brackets dropped, the namespace prefix skipped under option 1 only.
        TFormulaCase{"of:=SUM([.A1:.B2])", 3, 16, 1, false, "=SUM(R[-15]C[-2]:R[-14]C[-1])"},
        TFormulaCase{"of:=SUM([.A1:.B2])", 3, 16, 0, false, "of:=SUM(R[-15]C[-2]:R[-14]C[-1])"},
        TFormulaCase{"of:=[Sheet2.$B$1]*2", 0, 0, 1, true, "=Sheet2!R1C2*2"},
        TFormulaCase{"SUM(A1)", 3, 16, 1, false, "SUM(R[-15]C[-2])"},  // no "=": nothing skipped
        // R1C1 input loses its brackets: this direction expects A1.
        TFormulaCase{"=MIN(R[-5]C:R[-1]C)", 2, 15, 0, true, "=MIN(R-5C:R-1C)"},
        // Quoted text stays; "0," reads as a reference with a trailing comma; ",B2" is no column.
        TFormulaCase{"=IF(A1>0,\"A1\",B2)", 3, 16, 0, false, "=IF(R[-15]C[-2]>R[-16]C[-3],\"A1\",B2)"},
        // A function name ending in digits reads as a reference when its letters name a column.
        TFormulaCase{"=LOG10(A1)", 3, 16, 0, false, "=R[-6]C[8506](R[-15]C[-2])"},
        TFormulaCase{"=ATAN2(A1;1)", 3, 16, 0, false, "=ATAN2(R[-15]C[-2];1)"},
        // Decimal numbers and whole-column ranges are no cell references.
        TFormulaCase{"=A1*1.5+.25", 3, 16, 0, false, "=R[-15]C[-2]*1.5+.25"},
        TFormulaCase{"=SUM($A:$A)", 3, 16, 0, false, "=SUM($A:$A)"},
        TFormulaCase{"=A1&\"x", 3, 16, 0, false, "=R[-15]C[-2]&\"x"},
        TFormulaCase{"='My Sheet", 3, 16, 0, false, "='My Sheet"}));

// Numbers with an exponent are numbers in both notations, the exponent's sign included; the
// references they resemble (E5, AE5, E1) are still converted.
INSTANTIATE_TEST_SUITE_P(
    Exponents, FormulaA1ToR1C1Cases,
    testing::Values(TFormulaCase{"=1E5+2.5E-3+A1", 3, 16, 0, false, "=1E5+2.5E-3+R[-15]C[-2]"},
                    TFormulaCase{"=E5+AE5+1E5-E1", 3, 16, 0, false, "=R[-11]C[2]+R[-11]C[28]+1E5-R[-15]C[2]"},
                    TFormulaCase{"=1e-5*E1+.5E2-2.E+3", 3, 16, 0, false, "=1e-5*R[-15]C[2]+.5E2-2.E+3"},
                    TFormulaCase{"of:=[.A1]*1E-2", 3, 16, 1, false, "=R[-15]C[-2]*1E-2"},
                    // After a whole exponent a sign is an operator again.
                    TFormulaCase{"=2E5-3+E1", 3, 16, 0, false, "=2E5-3+R[-15]C[2]"}));

INSTANTIATE_TEST_SUITE_P(
    Exponents, FormulaR1C1ToA1Cases,
    testing::Values(TFormulaCase{"=1E5+R1C1", 0, 0, 0, true, "=1E5+$A$1"},
                    TFormulaCase{"=2.5E-3*R[1]C-1e+2", 0, 0, 0, true, "=2.5E-3*$A2-1e+2"}));

// ---------------------------------------------------------------- single references

struct TReferenceCase {
  const char* Token;
  int64_t Col;
  int64_t Row;
  int32_t Options;
  std::string Expected;
};

std::ostream& operator<<(std::ostream& Out, const TReferenceCase& Case) {
  return Out << Case.Token << " @(" << Case.Col << "," << Case.Row << ") opt " << Case.Options;
}

constexpr int64_t kInt32Max = std::numeric_limits<int32_t>::max();

class ReferenceR1C1ToA1Cases : public testing::TestWithParam<TReferenceCase> {};

TEST_P(ReferenceR1C1ToA1Cases, Converts) {
  const TReferenceCase& c = GetParam();
  EXPECT_EQ(ReferenceR1C1ToA1(c.Token, c.Col, c.Row, c.Options), c.Expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ReferenceR1C1ToA1Cases,
    testing::Values(TReferenceCase{"R1C1", 3, 16, 0, "$A$1"}, TReferenceCase{"RC", 3, 16, 0, "$C$16"},
                    TReferenceCase{"R0C0", 3, 16, 0, "$C$16"},  // 0 is the own row and column
                    TReferenceCase{"R[-5]C", 3, 16, 0, "$C11"}, TReferenceCase{"R[1]C[-1]", 3, 16, 0, "B17"},
                    TReferenceCase{"R[0]C[0]", 3, 16, 0, "C16"}, TReferenceCase{"R1C1", 3, 16, 17, "[.$A$1]"},
                    TReferenceCase{"Sheet2!R1C1", 3, 16, 0, "Sheet2!$A$1"},
                    TReferenceCase{"Sheet2!R1C1", 3, 16, 1, "Sheet2.$A$1"},
                    TReferenceCase{"Sheet2!R1C1", 3, 16, 17, "[Sheet2.$A$1]"},
                    TReferenceCase{"R[1]C[1]", 3, 16, 8, "$D$17"}, TReferenceCase{"R1C1", 3, 16, 4, "A1"},
                    TReferenceCase{"R1C[1]", 3, 16, 12, "$D1"},
                    // Not the shape: only one part, something after it, a bad number, no R first.
                    TReferenceCase{"R5", 3, 16, 0, "R5"}, TReferenceCase{"C[2]", 3, 16, 0, "C[2]"},
                    TReferenceCase{"R5C5x", 3, 16, 0, "R5C5x"}, TReferenceCase{"R1C1!", 3, 16, 0, "R1C1!"},
                    TReferenceCase{"RR1C1", 3, 16, 0, "RR1C1"}, TReferenceCase{"R1CC1", 3, 16, 0, "R1CC1"},
                    TReferenceCase{"R1-C1", 3, 16, 0, "R1-C1"}, TReferenceCase{"R1C1'", 3, 16, 0, "R1C1'"},
                    TReferenceCase{"ROUND", 3, 16, 0, "ROUND"}, TReferenceCase{"", 3, 16, 17, ""},
                    TReferenceCase{"42", 3, 16, 17, "42"}, TReferenceCase{"-7", 3, 16, 17, "-7"},
                    TReferenceCase{",R2C2", 3, 16, 17, ",[.$B$2]"},
                    // Numbers at the edge of 32 bits, offsets from the far end of the sheet.
                    TReferenceCase{"R99999999999C1", 3, 16, 0, "R99999999999C1"},
                    TReferenceCase{"R2147483647C2147483647", 3, 16, 0, "$FXSHRXW$2147483647"},
                    TReferenceCase{"R[2147483647]C[2147483647]", kInt32Max + 1, kInt32Max + 1, 0,
                                   "MWLQKWU4294967295"},
                    TReferenceCase{"R[-2147483648]C[-2147483648]", 1, 1, 0, "-2147483647"}));

class ReferenceA1ToR1C1Cases : public testing::TestWithParam<TReferenceCase> {};

TEST_P(ReferenceA1ToR1C1Cases, Converts) {
  const TReferenceCase& c = GetParam();
  EXPECT_EQ(ReferenceA1ToR1C1(c.Token, c.Col, c.Row), c.Expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ReferenceA1ToR1C1Cases,
    testing::Values(TReferenceCase{"A1", 3, 16, 0, "R[-15]C[-2]"}, TReferenceCase{"a1", 3, 16, 0, "R[-15]C[-2]"},
                    TReferenceCase{"$C$11", 3, 16, 0, "R11C3"}, TReferenceCase{"C$3", 1, 16, 0, "R3C[2]"},
                    TReferenceCase{"$A1", 3, 16, 0, "R[-15]C1"}, TReferenceCase{"C16", 3, 16, 0, "RC"},
                    TReferenceCase{"A0", 3, 16, 0, "R[-16]C[-2]"},
                    TReferenceCase{"A1B2", 3, 16, 0, "R[-15]C[-2]R[-14]C[-1]"},
                    TReferenceCase{"Sheet2!$B$1", 3, 16, 0, "Sheet2!R1C2"},
                    TReferenceCase{"Sheet2.B1", 2, 1, 0, "Sheet2!RC"}, TReferenceCase{".A1", 3, 16, 0, "R[-15]C[-2]"},
                    TReferenceCase{"'My Sheet'.C$3", 1, 16, 0, "'My Sheet'!R3C[2]"},
                    TReferenceCase{"'a.b'!A1", 3, 16, 0, "'a.b'!R[-15]C[-2]"},
                    TReferenceCase{"'x'A1", 3, 16, 0, "'x'R[-15]C[-2]"},
                    // Column limit: AJYN is column 25000, AJYO the first beyond it.
                    TReferenceCase{"AJYN1", 3, 16, 0, "R[-15]C[24997]"}, TReferenceCase{"AJYO1", 3, 16, 0, "AJYO1"},
                    TReferenceCase{"LOG10", 3, 16, 0, "R[-6]C[8506]"}, TReferenceCase{"ATAN2", 3, 16, 0, "ATAN2"},
                    TReferenceCase{"0,", 3, 16, 0, "R[-16]C[-3],"}, TReferenceCase{"5", 3, 16, 0, "5"},
                    TReferenceCase{"SUM", 3, 16, 0, "SUM"}, TReferenceCase{"", 3, 16, 0, ""},
                    TReferenceCase{"1.5", 3, 16, 0, "1.5"}, TReferenceCase{"$A", 3, 16, 0, "$A"},
                    TReferenceCase{"A$", 3, 16, 0, "A$"}, TReferenceCase{"$A$B$C", 3, 16, 0, "$A$B$C"},
                    // Row numbers beyond 32 bits stay as written.
                    TReferenceCase{"A99999999999", 3, 16, 0, "A99999999999"},
                    TReferenceCase{"$A$99999999999", 3, 16, 0, "$A$99999999999"},
                    TReferenceCase{"A2147483647", 1, kInt32Max + 1, 0, "R[-1]C"},
                    TReferenceCase{"A2147483647", 1, -kInt32Max, 0, "R[4294967294]C"}));

// ---------------------------------------------------------------- column names

TEST(ColumnIndex, NamesAndFailures) {
  struct TCase {
    const char* Text;
    bool ZeroBased;
    int32_t Expected;
  };
  const TCase cases[] = {
      {"A", false, 1},       {"a", false, 1},         {"A", true, 0},
      {"Z", false, 26},      {"AA", false, 27},       {"az", false, 52},
      {"ZZ", false, 702},    {"AAA", false, 703},     {"XFD", false, 16384},
      {"AJYN", false, 25000}, {"ZZZZZZ", false, 321272406},
      {"", false, 0},        {"", true, -1},          {"A1", false, -1},
      {"A B", false, -1},    {"\xC3\x84", false, -1}, {"@", false, -1},
      {"[", false, -1},      {"AAAAAAA", false, 321272407},
      {"ZZZZZZZZZZZZZZZZZZZZ", false, -1},
  };
  for (const TCase& c : cases) EXPECT_EQ(ColumnIndex(c.Text, c.ZeroBased), c.Expected) << c.Text;
}

// ---------------------------------------------------------------- properties

// Letters and ColumnIndex undo each other over the whole range a sheet uses.
TEST(ColumnLetters, InverseOfColumnIndex) {
  for (int32_t i = 1; i <= 50000; ++i) {
    const std::string letters = ColumnLetters(i, false);
    ASSERT_EQ(ColumnIndex(letters, false), i) << letters;
    ASSERT_EQ(ColumnLetters(i - 1, true), letters);
  }
}

// A reference with explicit numbers goes to A1 and back unchanged, in every output form.
TEST(FormulaRoundTrip, ExplicitReferencesSurviveBothDirections) {
  std::mt19937 rng(20240611);
  auto part = [&](char Letter, int32_t Own) {
    std::string text(1, Letter);
    if (rng() % 2) {
      text += std::to_string(1 + static_cast<int32_t>(rng() % 20000));
    } else {
      int32_t offset = 0;
      while (offset == 0 || Own + offset < 1) offset = static_cast<int32_t>(rng() % 401) - 200;
      text += '[';
      text += std::to_string(offset);
      text += ']';
    }
    return text;
  };
  const int32_t optionSets[] = {0, 1, 17, 19};
  for (int i = 0; i < 2000; ++i) {
    const int32_t col = 1 + static_cast<int32_t>(rng() % 300);
    const int32_t row = 1 + static_cast<int32_t>(rng() % 300);
    const std::string sheet = rng() % 3 == 0 ? "Sheet2!" : "";
    const std::string r1c1 = "=SUM(" + sheet + part('R', row) + part('C', col) + ":" + part('R', row) +
                             part('C', col) + ")*2";
    const int32_t options = optionSets[rng() % 4];
    const std::string a1 = FormulaR1C1ToA1(r1c1, col, row, options, false);
    EXPECT_EQ(FormulaA1ToR1C1(a1, col, row, options & 1, false), r1c1) << r1c1 << " -> " << a1;
    // Zero-based positions give the same text as one-based positions one further.
    EXPECT_EQ(FormulaR1C1ToA1(r1c1, col - 1, row - 1, options, true), a1);
  }
}

// Converting an already converted formula changes nothing more.
TEST(FormulaRoundTrip, R1C1ToA1IsIdempotent) {
  const char* formulas[] = {"=MIN(R[-5]C:R[-1]C)", "=Sheet2!R1C2*2", "=IF(R1C1>0,\"R1C1\",R2C2)", "=RC+R[1]C[1]"};
  for (const char* f : formulas) {
    const std::string once = FormulaR1C1ToA1(f, 2, 15, 0, true);
    EXPECT_EQ(FormulaR1C1ToA1(once, 2, 15, 0, true), once) << f;
  }
}

std::string RandomText(std::mt19937& Rng, std::string_view Alphabet, size_t MaxLength) {
  std::string text(Rng() % (MaxLength + 1), ' ');
  for (char& ch : text) ch = Alphabet[Rng() % Alphabet.size()];
  return text;
}

// Text that cannot hold a reference of the source notation comes back byte for byte, whatever
// quotes, brackets and operators it holds: the tokenizers lose nothing.
TEST(FormulaPassThrough, TextWithoutReferencesIsCopied) {
  std::mt19937 rng(7);
  const std::string_view noR = "C c0123456789-[]!'\".$ABZaz(),:;=+%&*/<>^\t_";
  const std::string_view noDigits = "RrCc ABZaz-!'\"$(),:;=+%&*/<>^\t_";
  for (int i = 0; i < 20000; ++i) {
    const std::string r1c1Free = RandomText(rng, noR, 24);
    const int32_t options = static_cast<int32_t>(rng() % 32) & ~2;  // no "of:" prefix
    EXPECT_EQ(FormulaR1C1ToA1(r1c1Free, 5, 5, options, false), r1c1Free);
    const std::string a1Free = RandomText(rng, noDigits, 24);
    EXPECT_EQ(FormulaA1ToR1C1(a1Free, 5, 5, 0, false), a1Free);
  }
}

// Any bytes, positions and options: no crash, no runaway output (also run under ASan/UBSan).
TEST(FormulaHostileInput, RandomTextPositionsAndOptions) {
  std::mt19937 rng(12345);
  const std::string_view dense = "RrCc[]-0123456789!'\".$AZaz(),:;=+ ";
  const int64_t positions[] = {std::numeric_limits<int32_t>::min(), -1, 0, 1, 2, 16, 25000,
                               std::numeric_limits<int32_t>::max()};
  for (int i = 0; i < 30000; ++i) {
    std::string text;
    if (rng() % 2) {
      text = RandomText(rng, dense, 40);
    } else {
      text.resize(rng() % 41);
      for (char& ch : text) ch = static_cast<char>(rng() % 256);
    }
    const auto col = static_cast<int32_t>(positions[rng() % 8]);
    const auto row = static_cast<int32_t>(positions[rng() % 8]);
    const auto options = static_cast<int32_t>(rng() % 32);
    const bool zeroBased = rng() % 2;
    const size_t bound = 16 * text.size() + 64;
    EXPECT_LE(FormulaR1C1ToA1(text, col, row, options, zeroBased).size(), bound) << text;
    EXPECT_LE(FormulaA1ToR1C1(text, col, row, options, zeroBased).size(), bound) << text;
    const int64_t bigCol = rng() % 2 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
    EXPECT_LE(ReferenceR1C1ToA1(text, bigCol, row, options).size(), bound) << text;
    EXPECT_LE(ReferenceA1ToR1C1(text, col, bigCol).size(), bound) << text;
    const int32_t index = ColumnIndex(text, zeroBased);
    EXPECT_GE(index, -1);
  }
}

}  // namespace
