// MakeNamesUnique and AddNameCounter. Input: 4 bytes counter (little-endian, any 32-bit value),
// then names separated by LF.
//
// Checks: AddNameCounter against a plain reading of the "(k)" suffix; MakeNamesUnique against the
// plain rule (scan from the first name, give every later duplicate of the name at the scan
// position a counter, start again after each such pass) and that its result has no two names
// equal when ASCII letters are compared without case.
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "fuzz/fuzzcheck.h"
#include "tabulon/save/savehelpers.h"

namespace {

// The plain rule walks the whole list again after each pass (cubic at worst): beyond this many
// names the run would spend its time there; longer lists are checked for uniqueness only.
constexpr size_t kMaxComparedNames = 64;

std::string UpperAscii(std::string Text) {
  for (char& c : Text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return Text;
}

// Optional sign and one or more digits, within 32 bits.
bool PlainInt32(const std::string& Text, int64_t& Value) {
  size_t i = 0;
  bool negative = false;
  if (i < Text.size() && (Text[i] == '+' || Text[i] == '-')) negative = Text[i++] == '-';
  if (i == Text.size()) return false;
  int64_t value = 0;
  for (; i < Text.size(); ++i) {
    if (Text[i] < '0' || Text[i] > '9') return false;
    value = value * 10 + (Text[i] - '0');
    if (value > int64_t{1} << 31) return false;
  }
  value = negative ? -value : value;
  if (value > INT32_MAX || value < INT32_MIN) return false;
  Value = value;
  return true;
}

std::string PlainCounterName(const std::string& Name, int32_t Counter) {
  if (Name.size() >= 2 && Name.back() == ')') {
    const size_t open = Name.rfind('(', Name.size() - 2);
    if (open != std::string::npos) {
      int64_t inner = 0;
      const int64_t next = PlainInt32(Name.substr(open + 1, Name.size() - open - 2), inner) ? inner + 1 : Counter;
      return Name.substr(0, open) + "(" + std::to_string(next) + ")";
    }
  }
  return Name + "(" + std::to_string(Counter) + ")";
}

void PlainMakeUnique(std::vector<std::string>& Names) {
  std::vector<std::string> keys;
  for (const std::string& name : Names) keys.push_back(UpperAscii(name));
  size_t pos = 0;
  while (pos + 1 < Names.size()) {
    std::vector<size_t> later;
    for (size_t j = pos + 1; j < Names.size(); ++j)
      if (keys[j] == keys[pos]) later.push_back(j);
    if (later.empty()) {
      ++pos;
      continue;
    }
    int32_t duplicates = 0;
    for (const size_t j : later) {
      AddNameCounter(Names[j], ++duplicates);
      keys[j] = UpperAscii(Names[j]);
    }
    pos = 0;
  }
}

std::string Joined(const std::vector<std::string>& Names) {
  std::string text;
  for (const std::string& name : Names) text += name + "\n";
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  if (Size < 4) return 0;
  const int32_t counter =
      static_cast<int32_t>(uint32_t(Data[0]) | uint32_t(Data[1]) << 8 | uint32_t(Data[2]) << 16 | uint32_t(Data[3]) << 24);
  std::vector<std::string> names;
  const std::string text(reinterpret_cast<const char*>(Data + 4), Size - 4);
  size_t from = 0;
  for (size_t at = text.find('\n'); ; at = text.find('\n', from)) {
    names.push_back(text.substr(from, at == std::string::npos ? std::string::npos : at - from));
    if (at == std::string::npos) break;
    from = at + 1;
  }

  for (const std::string& name : names) {
    std::string got = name;
    AddNameCounter(got, counter);
    const std::string expected = PlainCounterName(name, counter);
    if (got != expected)
      fuzzcheck::Fail("AddNameCounter(" + std::to_string(counter) + ") gave the wrong name, expected " + expected,
                      name, got);
  }

  std::vector<std::string> unique = names;
  MakeNamesUnique(unique);
  if (unique.size() != names.size()) fuzzcheck::Fail("MakeNamesUnique changed the count", text, Joined(unique));
  std::unordered_set<std::string> keys;
  for (const std::string& name : unique)
    if (!keys.insert(UpperAscii(name)).second)
      fuzzcheck::Fail("MakeNamesUnique left a duplicate: " + name, text, Joined(unique));
  if (names.size() <= kMaxComparedNames) {
    std::vector<std::string> plain = names;
    PlainMakeUnique(plain);
    if (plain != unique) fuzzcheck::Fail("MakeNamesUnique differs from the plain rule:\n" + Joined(plain), text, Joined(unique));
  }
  return 0;
}
