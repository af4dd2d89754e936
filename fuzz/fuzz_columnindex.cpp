// ColumnIndex on any text. The first byte picks ZeroBased; the rest is the column name.
//
// Checks against a plain base-26 reading: letters A..Z in either case, A = 1, a value beyond 32
// bits gives -1 as does any other character; the empty text gives 0 (-1 with ZeroBased). A name
// that reads as a column comes back, in capitals, from ColumnLetters.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>

#include "base/numtext.h"
#include "fuzz/fuzzcheck.h"
#include "tabulon/formula/formula.h"

namespace {

int64_t PlainColumnNumber(const std::string& Text) {
  int64_t value = 0;
  for (char c : Text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c < 'A' || c > 'Z') return -1;
    value = value * 26 + (c - 'A' + 1);
    if (value > std::numeric_limits<int32_t>::max()) return -1;
  }
  return value;
}

std::string Upper(std::string Text) {
  for (char& c : Text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return Text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  if (Size == 0) return 0;
  const bool zeroBased = Data[0] & 1;
  const std::string text(reinterpret_cast<const char*>(Data + 1), Size - 1);

  const int32_t got = ColumnIndex(text, zeroBased);
  const int64_t number = PlainColumnNumber(text);
  const int64_t expected = number < 0 ? -1 : (zeroBased ? number - 1 : number);
  if (got != expected)
    fuzzcheck::Fail("ColumnIndex gave " + std::to_string(got) + ", expected " + std::to_string(expected), text,
                    std::to_string(got));
  if (got >= 0 && number > 0) {
    const std::string letters = ColumnLetters(got, zeroBased);
    if (letters != Upper(text)) fuzzcheck::Fail("ColumnLetters(ColumnIndex(name)) is not the name", text, letters);
  }
  return 0;
}
