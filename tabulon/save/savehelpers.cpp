#include "tabulon/save/savehelpers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <set>
#include <system_error>
#include <unordered_map>

#include "base/charclass.h"
#include "base/numtext.h"
#include "tabulon/model/sheets.h"
#include "tabulon/model/workbook.h"
#include "tabulon/xml/ksspxml.h"

namespace {

bool IsBlankByte(char Ch) { return HasCharClass(Ch, kCharBlank); }

// The text without leading and trailing bytes of code 32 or below.
std::string_view TrimBlanks(std::string_view Text) {
  size_t first = 0;
  size_t last = Text.size();
  while (first < last && IsBlankByte(Text[first])) ++first;
  while (last > first && IsBlankByte(Text[last - 1])) --last;
  return Text.substr(first, last - first);
}

std::string UpperAscii(std::string_view Text) {
  std::string result(Text);
  for (char& ch : result) {
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
  }
  return result;
}

// The title a sheet contributes to a selection: its own title, or "list" when that is blank.
std::string TableNameOf(const TKSheet* Sheet) {
  if (Sheet == nullptr) return "list";
  const std::string& title = Sheet->Title();
  return TrimBlanks(title).empty() ? std::string("list") : title;
}

// The first and the last moment that a four-digit year can name.
constexpr TDateTimeParts kFirstNameable{1, 1, 1, 0, 0, 0, 0};
constexpr TDateTimeParts kLastNameable{9999, 12, 31, 23, 59, 59, 0};

// The calendar parts of Value, held to the nameable moments; NaN gives the epoch. The check on
// the decoded year also catches a value that rounds up into the year 10000.
TDateTimeParts NameableParts(TDateTime Value) {
  if (std::isnan(Value)) return TDateTimeParts{};
  if (Value > kDecodableDays) return kLastNameable;
  if (Value < -kDecodableDays) return kFirstNameable;
  const TDateTimeParts parts = DecodeDateTime(Value);
  if (parts.Year > kLastNameable.Year) return kLastNameable;
  if (parts.Year < kFirstNameable.Year) return kFirstNameable;
  return parts;
}

}  // namespace

bool PrepareSheetSelection(const TTABULON& Workbook, const TKESaveIntArray& SheetNumbers,
                           const TKESaveStrArray& SheetNames, TKESaveIntArray& PageIndexes,
                           TKESaveStrArray& PageNames, int32_t& PageCount) {
  PageIndexes.clear();
  PageNames.clear();
  PageCount = 0;
  const TKSheets* sheets = Workbook.Sheets();
  const int32_t sheetCount = sheets ? sheets->Count() : 0;
  if (SheetNumbers.empty()) {
    for (int32_t i = 0; i < sheetCount; ++i) PageIndexes.push_back(i);
  } else {
    for (const int32_t n : SheetNumbers) {
      if (n >= 0 && n < sheetCount) PageIndexes.push_back(n);
    }
  }
  PageCount = static_cast<int32_t>(PageIndexes.size());
  if (PageCount == 0) return false;

  PageNames.reserve(PageIndexes.size());
  const size_t given = std::min(SheetNames.size(), PageIndexes.size());
  PageNames.assign(SheetNames.begin(), SheetNames.begin() + static_cast<std::ptrdiff_t>(given));
  for (size_t i = given; i < PageIndexes.size(); ++i) PageNames.push_back(TableNameOf(sheets->Sheet(PageIndexes[i])));
  MakeNamesUnique(PageNames);
  return true;
}

void ReleaseSheetSelection(TKESaveIntArray& PageIndexes, TKESaveStrArray& PageNames) {
  TKESaveIntArray().swap(PageIndexes);
  TKESaveStrArray().swap(PageNames);
}

// The scan restarts from the first name after every renaming pass, so that a renamed entry is
// compared with all others again. The positions of each key are kept in an index, which makes a
// pass cost its matches and a restart a walk of lookups instead of a walk of comparisons.
void MakeNamesUnique(TKESaveStrArray& Names) {
  const size_t count = Names.size();
  std::vector<std::string> keys;
  keys.reserve(count);
  std::unordered_map<std::string, std::set<size_t>> positions;
  for (size_t i = 0; i < count; ++i) {
    keys.push_back(UpperAscii(Names[i]));
    positions[keys[i]].insert(i);
  }
  std::vector<size_t> later;
  size_t pos = 0;
  while (pos + 1 < count) {
    const std::set<size_t>& same = positions[keys[pos]];
    if (*same.rbegin() <= pos) {
      ++pos;
      continue;
    }
    // Every later name equal to this one, in list order, as they stand before the pass.
    later.assign(same.upper_bound(pos), same.end());
    int32_t duplicates = 0;
    for (const size_t j : later) {
      positions[keys[j]].erase(j);
      AddNameCounter(Names[j], ++duplicates);
      keys[j] = UpperAscii(Names[j]);
      positions[keys[j]].insert(j);
    }
    pos = 0;
  }
}

void AddNameCounter(std::string& Name, int32_t Counter) {
  int64_t next = Counter;
  if (Name.size() >= 2 && Name.back() == ')') {
    const size_t open = Name.rfind('(', Name.size() - 2);
    if (open != std::string::npos) {
      int32_t inner = 0;
      const std::string_view innerText = std::string_view(Name).substr(open + 1, Name.size() - open - 2);
      if (TextToInt32(innerText, inner)) next = static_cast<int64_t>(inner) + 1;
      Name.resize(open);
    }
  }
  Name += '(';
  AppendInt(Name, next);
  Name += ')';
}

void WriteXmlDeclaration(TKsspXMLWriter& Writer, std::string_view CodePageName, std::string_view BOM) {
  if (!BOM.empty()) Writer.WriteVerbatim(BOM, false, false);
  Writer.Attributes().Add("version", "1.0", true);
  if (!CodePageName.empty()) Writer.Attributes().Add("encoding", CodePageName, true);
  Writer.WritePI("xml", false, true);
  Writer.Attributes().Clear();
}

std::string DateTimeToXmlText(TDateTime Value) {
  const TDateTimeParts parts = NameableParts(Value);
  std::string text;
  text.reserve(19);
  AppendZeroPadded(text, parts.Year, 4);
  text += '-';
  AppendZeroPadded(text, parts.Month, 2);
  text += '-';
  AppendZeroPadded(text, parts.Day, 2);
  text += 'T';
  AppendZeroPadded(text, parts.Hour, 2);
  text += ':';
  AppendZeroPadded(text, parts.Minute, 2);
  text += ':';
  AppendZeroPadded(text, parts.Second, 2);
  return text;
}

std::string CommaToPoint(std::string_view Text) {
  std::string result(Text);
  std::replace(result.begin(), result.end(), ',', '.');
  return result;
}

double CellTextToFloat(std::string_view Text, double Default) {
  if (TrimBlanks(Text).empty()) return 0;
  std::string copy;
  copy.reserve(Text.size());
  for (const char ch : Text) {
    if (ch == ' ') continue;
    copy += ch == ',' ? '.' : ch;
  }
  int64_t scale = 0;
  if (!IsDecimalNumber(copy, &scale)) return Default;
  // from_chars knows no leading '+'.
  const char* first = copy.data();
  const char* last = copy.data() + copy.size();
  if (*first == '+') ++first;
  double value = 0;
  const auto [ptr, ec] = std::from_chars(first, last, value, std::chars_format::general);
  if (ec == std::errc::result_out_of_range) {
    // Too small for a double is zero; too large is not a number a cell can hold.
    if (scale >= 0) return Default;
    return *first == '-' ? -0.0 : 0.0;
  }
  if (ec != std::errc() || ptr != last) return Default;
  return value;
}

bool CellTextToBool(std::string_view Text, bool Default) {
  if (Text.empty()) return Default;
  switch (Text.front()) {
    case '-':
    case '1':
    case 'T':
    case 't':
      return true;
    case '0':
    case 'F':
    case 'f':
      return false;
    default:
      return Default;
  }
}
