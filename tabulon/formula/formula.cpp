#include "tabulon/formula/formula.h"

#include <algorithm>
#include <limits>

#include "base/charclass.h"
#include "base/numtext.h"

namespace {

// Columns beyond this are not taken for column names when reading A1 references.
constexpr int32_t kMaxA1Column = 25000;

bool IsWholeInteger(std::string_view Text) {
  int32_t ignored = 0;
  return TextToInt32(Text, ignored);
}

// Characters that end a token. The A1 reader also splits at square brackets (they only enclose
// OpenDocument references); the R1C1 reader keeps them inside its tokens (R[-2]C[1]).
bool IsR1C1Operator(char Ch) {
  switch (Ch) {
    case ' ':
    case '%':
    case '&':
    case '(':
    case ')':
    case '*':
    case '+':
    case '-':
    case '/':
    case ':':
    case ';':
    case '<':
    case '=':
    case '>':
    case '^':
      return true;
    default:
      return false;
  }
}

bool IsA1Operator(char Ch) { return IsR1C1Operator(Ch) || Ch == '[' || Ch == ']'; }

// A number's mantissa followed by its exponent mark ("2.5E", "1e"): a sign after it that comes
// before a digit belongs to the exponent ("2.5E-3"), it is no operator.
bool AwaitsExponentSign(std::string_view Token) {
  if (Token.size() < 2 || (Token.back() != 'E' && Token.back() != 'e')) return false;
  const std::string_view mantissa = Token.substr(0, Token.size() - 1);
  return mantissa.find_first_of("eE+-") == std::string_view::npos && IsDecimalNumber(mantissa);
}

// Cuts a formula into tokens at operator characters and hands each token to Convert; text in
// double quotes goes through untouched. Brackets (R1C1 side only) and single-quoted sheet names
// hold operator characters inside one token, and so does a number with an exponent ("1E-5").
template <typename ConvertFn>
class TFormulaTokenizer {
 public:
  TFormulaTokenizer(bool R1C1Side, ConvertFn Convert) : FR1C1Side(R1C1Side), FConvert(Convert) {}

  // The formula with every token converted. A formula that ends inside a quoted text, a quoted
  // sheet name or brackets keeps that unfinished remainder as it stands.
  std::string Run(std::string_view Formula) {
    for (size_t i = 0; i < Formula.size(); ++i) {
      const char next = i + 1 < Formula.size() ? Formula[i + 1] : '\0';
      Feed(Formula[i], next, true);
    }
    if (FInDouble || FInSingle || FInBrackets) {
      FResult += FToken;
    } else {
      Feed(';', '\0', false);
    }
    FToken.clear();
    return std::move(FResult);
  }

 private:
  void Feed(char Ch, char Next, bool EmitOperator) {
    if (Ch == '"') {
      if (FInSingle) {
        FToken += Ch;
        return;
      }
      if (FInDouble) {
        FResult += FToken;
        FResult += '"';
        FToken.clear();
      } else {
        if (!FToken.empty()) FResult += FConvert(FToken);
        FToken.assign(1, '"');
      }
      FInDouble = !FInDouble;
      return;
    }
    if (Ch == '\'') {
      FToken += Ch;
      if (!FInDouble) FInSingle = !FInSingle;
      return;
    }
    if (FR1C1Side && (Ch == '[' || Ch == ']')) {
      FToken += Ch;
      if (!FInDouble && !FInSingle) FInBrackets = Ch == '[';
      return;
    }
    const bool isOperator = FR1C1Side ? IsR1C1Operator(Ch) : IsA1Operator(Ch);
    const bool exponentSign = (Ch == '+' || Ch == '-') && IsDigitChar(Next) && AwaitsExponentSign(FToken);
    if (!isOperator || exponentSign || FInDouble || FInSingle || FInBrackets) {
      FToken += Ch;
      return;
    }
    FResult += FConvert(FToken);
    FToken.clear();
    if (EmitOperator && Ch != '[' && Ch != ']') FResult += Ch;
  }

  bool FR1C1Side;
  ConvertFn FConvert;
  std::string FResult;
  std::string FToken;
  bool FInDouble = false;
  bool FInSingle = false;
  bool FInBrackets = false;
};

// Reads one R1C1 token character by character; see ReferenceR1C1ToA1.
class TR1C1Reader {
 public:
  TR1C1Reader(int64_t Col, int64_t Row, int32_t Options) : FCol(Col), FRow(Row), FOptions(Options) {}

  std::string Convert(std::string_view Token) {
    for (const char ch : Token) {
      if (!FValid) break;
      Step(ch);
    }
    FFinal = true;
    // An unclosed quote leaves no reference behind it.
    if (Token.empty() || FParts == 0 || FInQuote) FValid = false;
    if (FValid) Step(';');
    if (!FValid) return std::string(Token);
    std::string text = FSheet + FColumnText + FRowText + FPending;
    if ((FOptions & FormulaOptOpenDocument) && (FOptions & FormulaOptBrackets)) {
      text.insert(0, FSheetSeen ? "[" : "[.");
      text += ']';
    }
    return FLead + text;
  }

 private:
  static bool KeepsNumberOpen(char Ch) { return Ch == '\'' || Ch == '-' || IsDigitChar(Ch) || Ch == '[' || Ch == ']'; }

  void Step(char Ch) {
    if (FInQuote && Ch != '\'') {
      FPending += Ch;
      return;
    }
    if (FNumberOpen && !KeepsNumberOpen(Ch)) {
      int32_t number = 0;
      if (FRowOpen == FColumnOpen || !TextToInt32(FPending, number)) {
        FValid = false;
        return;
      }
      ConvertPart(FColumnOpen, number);
      FBracketed = false;
      FPending.clear();
    } else if (FRowOpen && (Ch == 'C' || Ch == 'c')) {
      ConvertPart(false, 0);
      FPending.clear();
      FBracketed = false;
    } else if (FColumnOpen && FFinal) {
      ConvertPart(true, 0);
      FPending.clear();
      FBracketed = false;
    }

    if (Ch == '!') {
      // A sheet name can only come before the reference.
      if (FRowOpen || FColumnOpen) {
        FValid = false;
        return;
      }
      FSheet += FPending;
      FSheet += (FOptions & FormulaOptOpenDocument) ? '.' : '!';
      FPending.clear();
      FSheetSeen = true;
      FAtStart = false;
    } else if (Ch == '\'') {
      FPending += Ch;
      FInQuote = !FInQuote;
    } else if (Ch == '-' || IsDigitChar(Ch)) {
      FPending += Ch;
      if ((FRowOpen || FColumnOpen) && !FNumberOpen) FNumberOpen = true;
    } else if (Ch == 'R' || Ch == 'r') {
      if (FRowOpen || FColumnOpen) FValid = false;
      // Text before the reference that no "!" made a sheet name (an argument separator such as
      // the comma in "x",R2C2) stays in front of it.
      if (FAtStart) FLead = FPending;
      FRowOpen = true;
      FPending.clear();
      FAtStart = false;
    } else if (Ch == 'C' || Ch == 'c') {
      if (FColumnOpen) {
        FValid = false;
      } else if (FRowOpen) {
        FColumnOpen = true;
        FRowOpen = false;
      } else {
        FValid = false;
      }
      FPending.clear();
      FAtStart = false;
    } else if (Ch == '[') {
      // the offset's opening bracket carries no meaning of its own
    } else if (Ch == ']') {
      FBracketed = true;
    } else if (!FFinal) {
      if (FAtStart) {
        FPending += Ch;
      } else {
        FValid = false;
      }
    }
  }

  // Writes the row or column part with number N. An offset in brackets (and a bare R or C, whose
  // number is 0) counts from the formula's own cell; only bracketed parts stay relative.
  void ConvertPart(bool IsColumn, int64_t N) {
    bool relative = FBracketed;
    if (relative || N == 0) N += IsColumn ? FCol : FRow;
    if ((FOptions & FormulaOptDollar) && relative) {
      relative = false;
    } else if ((FOptions & FormulaOptNoDollar) && !relative) {
      relative = true;
    }
    std::string& text = IsColumn ? FColumnText : FRowText;
    text.clear();
    if (!relative) text += '$';
    if (IsColumn) {
      text += ColumnLetters(N, false);
    } else {
      AppendInt(text, N);
    }
    FNumberOpen = false;
    ++FParts;
  }

  const int64_t FCol;
  const int64_t FRow;
  const int32_t FOptions;
  std::string FLead, FSheet, FColumnText, FRowText, FPending;
  bool FInQuote = false, FSheetSeen = false, FBracketed = false, FNumberOpen = false;
  bool FRowOpen = false, FColumnOpen = false, FFinal = false;
  bool FValid = true, FAtStart = true;
  int FParts = 0;
};

// Reads one A1 token character by character; see ReferenceA1ToR1C1. Text that turns out not to
// be part of a reference ("$" signs, letters without digits, a column name beyond the limit) is
// copied to the result as it was written.
class TA1Reader {
 public:
  TA1Reader(int64_t Col, int64_t Row) : FCol(Col), FRow(Row) {}

  std::string Convert(std::string_view Token) {
    const size_t start = SheetSeparator(Token);
    if (start != std::string_view::npos) {
      FPending.assign(Token.substr(0, start));
    }
    for (size_t i = start == std::string_view::npos ? 0 : start; i < Token.size(); ++i) Step(Token[i]);
    FFinal = true;
    Step(';');
    FlushUnused();
    FResult += FPending;
    return std::move(FResult);
  }

 private:
  // Position of the first "!" or "." outside single quotes, npos when there is none.
  static size_t SheetSeparator(std::string_view Token) {
    bool quoted = false;
    for (size_t i = 0; i < Token.size(); ++i) {
      if (Token[i] == '\'') {
        quoted = !quoted;
      } else if (!quoted && (Token[i] == '!' || Token[i] == '.')) {
        return i;
      }
    }
    return std::string_view::npos;
  }

  void Step(char Ch) {
    if (!IsDigitChar(Ch) && !FInQuote && FNumberOpen) FinishRow();
    switch (Ch) {
      case '\'':
        FPending += Ch;
        if (FInQuote) {
          FlushUnused();
          FResult += FPending;
          FPending.clear();
        }
        FInQuote = !FInQuote;
        break;
      case '.':
      case '!':
        // Both end a sheet name, written with "!"; a "." with nothing before it ([.A1]) names
        // no sheet.
        if (FInQuote) {
          FPending += Ch;
        } else if (Ch == '!' || !FPending.empty()) {
          FlushUnused();
          FResult += FPending;
          FResult += '!';
          FPending.clear();
        }
        break;
      case '$':
        if (FInQuote) {
          FPending += Ch;
        } else {
          if (!FNumberOpen && !FPending.empty()) FinishColumn();
          ++FMarks;
          FMarkText += '$';
        }
        break;
      case '[':
      case ']':
        if (FInQuote) FPending += Ch;
        break;
      default:
        if (IsDigitChar(Ch)) {
          if (!FInQuote && !FNumberOpen && !FColumnDone) FinishColumn();
          FPending += Ch;
          if (!FInQuote) FNumberOpen = true;
        } else if (!FFinal) {
          FPending += Ch;
        }
        break;
    }
  }

  // Copies a column name that no row number followed, and "$" signs that marked nothing.
  void FlushUnused() {
    FResult += FColumnSource;
    FColumnSource.clear();
    FResult += FMarkText;
    FMarks -= std::min<int64_t>(FMarks, static_cast<int64_t>(FMarkText.size()));
    FMarkText.clear();
  }

  void FinishColumn() {
    FResult += FColumnSource;  // an earlier column name without a row
    FColumnSource.clear();
    const int32_t k = ColumnIndex(FPending, false);
    if (k < 0 || k > kMaxA1Column) {
      // Not a column name: the letters stay as written, and so will the digits after them.
      FResult += FMarkText;
      FResult += FPending;
      FColumnPart.clear();
      FColumnRejected = true;
    } else {
      FColumnPart.assign(1, 'C');
      if (FMarks > 0) {
        AppendInt(FColumnPart, k);
      } else if (k != FCol) {
        FColumnPart += '[';
        AppendInt(FColumnPart, k - FCol);
        FColumnPart += ']';
      }
      FColumnSource = FMarkText + FPending;
      FColumnRejected = false;
    }
    if (FMarks > 0) --FMarks;
    FMarkText.clear();
    FPending.clear();
    FColumnDone = true;
  }

  void FinishRow() {
    int32_t n = 0;
    if (!FColumnRejected && TextToInt32(FPending, n)) {
      FResult += 'R';
      if (FMarks > 0) {
        FResult += FPending;
        --FMarks;
      } else if (n != FRow) {
        FResult += '[';
        AppendInt(FResult, n - FRow);
        FResult += ']';
      }
      FResult += FColumnPart;
    } else {
      // A rejected column or a row number beyond 32 bits: the reference stays as written.
      FResult += FColumnSource;
      FResult += FMarkText;
      FResult += FPending;
      FMarks -= std::min<int64_t>(FMarks, static_cast<int64_t>(FMarkText.size()));
    }
    FColumnDone = false;
    FColumnRejected = false;
    FColumnSource.clear();
    FPending.clear();
    FMarkText.clear();
    FNumberOpen = false;
  }

  const int64_t FCol;
  const int64_t FRow;
  std::string FResult, FPending, FMarkText, FColumnPart, FColumnSource;
  bool FInQuote = false, FNumberOpen = false, FFinal = false, FColumnDone = false, FColumnRejected = false;
  int64_t FMarks = 0;
};

int64_t Raised(int32_t Value, bool ZeroBased) { return static_cast<int64_t>(Value) + (ZeroBased ? 1 : 0); }

// Positions far beyond any sheet are held to a range in which offsets and 32-bit reference
// numbers can be added without overflow.
int64_t ClampPosition(int64_t Value) {
  constexpr int64_t kLimit = int64_t{1} << 40;
  return std::clamp(Value, -kLimit, kLimit);
}

}  // namespace

std::string ReferenceR1C1ToA1(std::string_view Token, int64_t Col, int64_t Row, int32_t Options) {
  if (IsWholeInteger(Token)) return std::string(Token);
  return TR1C1Reader(ClampPosition(Col), ClampPosition(Row), Options).Convert(Token);
}

std::string ReferenceA1ToR1C1(std::string_view Token, int64_t Col, int64_t Row) {
  if (!Token.empty() && Token.front() != '$' && IsWholeInteger(Token)) return std::string(Token);
  // A number with a fraction or an exponent ("1.5", "1E5", "2.5E-3") is no sheet name and no
  // reference.
  if (IsDecimalNumber(Token)) return std::string(Token);
  return TA1Reader(ClampPosition(Col), ClampPosition(Row)).Convert(Token);
}

std::string FormulaR1C1ToA1(std::string_view Formula, int32_t Col, int32_t Row, int32_t Options, bool ZeroBased) {
  const int64_t col = Raised(Col, ZeroBased);
  const int64_t row = Raised(Row, ZeroBased);
  auto convert = [&](const std::string& Token) { return ReferenceR1C1ToA1(Token, col, row, Options); };
  std::string result = TFormulaTokenizer<decltype(convert)>(true, convert).Run(Formula);
  if ((Options & FormulaOptOpenDocument) && (Options & FormulaOptOfPrefix) && !Formula.empty() &&
      Formula.front() == '=') {
    result.insert(0, "of:");
  }
  return result;
}

std::string FormulaA1ToR1C1(std::string_view Formula, int32_t Col, int32_t Row, int32_t Options, bool ZeroBased) {
  const int64_t col = Raised(Col, ZeroBased);
  const int64_t row = Raised(Row, ZeroBased);
  if (Options & FormulaOptOpenDocument) {
    const size_t equals = Formula.find('=');
    if (equals != std::string_view::npos) Formula.remove_prefix(equals);
  }
  auto convert = [&](const std::string& Token) { return ReferenceA1ToR1C1(Token, col, row); };
  return TFormulaTokenizer<decltype(convert)>(false, convert).Run(Formula);
}

int32_t ColumnIndex(std::string_view Text, bool ZeroBased) {
  constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
  int64_t sum = 0;
  int64_t place = 1;
  for (size_t i = Text.size(); i-- > 0;) {
    char ch = Text[i];
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    if (ch < 'A' || ch > 'Z') return -1;
    // The place value matters only when another letter uses it: after the last (seventh) letter
    // of FXSHRXW it is beyond 32 bits while the name itself is not.
    if (place > kMax) return -1;
    sum += (ch - 'A' + 1) * place;
    if (sum > kMax) return -1;
    place *= 26;
  }
  return static_cast<int32_t>(ZeroBased ? sum - 1 : sum);
}
