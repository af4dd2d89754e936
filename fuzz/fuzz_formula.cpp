// FormulaR1C1ToA1 and FormulaA1ToR1C1 on any formula at any cell position with any options.
// Input: 4 bytes column, 4 bytes row (little-endian, any 32-bit value), 1 byte options (low five
// bits), 1 byte flags (bit 0: ZeroBased), then the formula.
//
// Checks (besides the sanitizers): each result is at most a small multiple of the formula's
// size, and a formula without single quotes keeps the texts inside its double quotes, in order.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzzcheck.h"
#include "tabulon/formula/formula.h"

namespace {

int32_t Int32At(const uint8_t* P) {
  const uint32_t value = uint32_t(P[0]) | uint32_t(P[1]) << 8 | uint32_t(P[2]) << 16 | uint32_t(P[3]) << 24;
  return static_cast<int32_t>(value);
}

// The texts between double quotes (an unclosed one runs to the end).
std::vector<std::string> QuotedTexts(const std::string& Formula) {
  std::vector<std::string> texts;
  size_t at = Formula.find('"');
  while (at != std::string::npos) {
    const size_t close = Formula.find('"', at + 1);
    texts.push_back(Formula.substr(at, close == std::string::npos ? std::string::npos : close - at + 1));
    if (close == std::string::npos) break;
    at = Formula.find('"', close + 1);
  }
  return texts;
}

// A reference grows to at most a sheet-qualified "[.$XXXXXXX$-2147483648]"-like text, and a bare
// R or C (one character) to a full absolute part: 40 bytes a byte is far above any real growth.
constexpr size_t kGrowthPerByte = 40;
constexpr size_t kGrowthConstant = 64;

void Check(const char* Direction, const std::string& Formula, const std::string& Result, bool CheckQuotes) {
  if (Result.size() > Formula.size() * kGrowthPerByte + kGrowthConstant)
    fuzzcheck::Fail(std::string(Direction) + ": the result is out of proportion to the formula", Formula, Result);
  if (CheckQuotes && QuotedTexts(Result) != QuotedTexts(Formula))
    fuzzcheck::Fail(std::string(Direction) + ": a text in double quotes changed", Formula, Result);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  if (Size < 10) return 0;
  const int32_t col = Int32At(Data);
  const int32_t row = Int32At(Data + 4);
  const int32_t options = Data[8] & 31;
  const bool zeroBased = Data[9] & 1;
  const std::string formula(reinterpret_cast<const char*>(Data + 10), Size - 10);
  const bool plainQuotes = formula.find('\'') == std::string::npos;

  Check("R1C1 to A1", formula, FormulaR1C1ToA1(formula, col, row, options, zeroBased), plainQuotes);
  // With the OpenDocument option the A1 reader skips everything before the first '='.
  const bool skipsPrefix = (options & FormulaOptOpenDocument) && formula.find('=') != std::string::npos;
  Check("A1 to R1C1", formula, FormulaA1ToR1C1(formula, col, row, options, zeroBased), plainQuotes && !skipsPrefix);
  return 0;
}
