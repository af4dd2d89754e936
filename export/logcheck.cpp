#include "export/logcheck.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <string_view>

#include "base/numtext.h"
#include "export/valuetext.h"
#include "flightlog/flylog.h"

namespace {

// The ways a log can hold no flight.
enum class TNoFlight {
  Empty,          // no byte at all
  TooShort,       // fewer bytes than a block header and one record
  NotALog,        // an unknown version and no record: another kind of file
  HeaderCut,      // version 2, ending inside its log header
  HeaderOnly,     // version 2, ending before the first record of its first record block
  NoRecordBlock,  // long enough, but no block holds a record (blocks of another kind, empty blocks)
};

struct TNoFlightText {
  TNoFlight Kind;
  std::string_view Text;
};

constexpr std::array<TNoFlightText, 6> kNoFlightTexts = {{
    {TNoFlight::Empty, "no flight records: the file is empty"},
    {TNoFlight::TooShort, "no flight records: the file is too short for one record"},
    {TNoFlight::NotALog, "not a flight log: no known log version and no record"},
    {TNoFlight::HeaderCut, "no flight records: the file ends inside the log header"},
    {TNoFlight::HeaderOnly, "no flight records: the log holds its header and no record"},
    {TNoFlight::NoRecordBlock, "no flight records: none of the log's blocks holds a record"},
}};

// Sizes below which a log cannot hold a record: a version 1 log's first block starts with the
// record; a version 2 log's first record block follows its header block.
constexpr int64_t kFirstRecordEndV1 = kFlyBlockHeaderSize + kFlyRecordSize;
constexpr int64_t kHeaderEndV2 = kFlyBlockHeaderSize + kFlyHeaderSize;
constexpr int64_t kFirstRecordEndV2 = kFlyBlockSize + kFlyBlockHeaderSize + kFlyRecordSize;

// Which way Log (with no record) holds no flight. The size tells the ways apart where the
// version does not; a cut is what the reader's length error says. A pipe reports no size: its
// log is then told by version and result alone.
TNoFlight NoFlightKind(const TFlight& Log) {
  const bool cut = Log.ReadResult == kFlyLogWrongLength;
  switch (Log.Version) {
    case 2:
      if (cut && Log.FileSize < kHeaderEndV2) return TNoFlight::HeaderCut;
      if (Log.FileSize < kFirstRecordEndV2) return TNoFlight::HeaderOnly;
      return TNoFlight::NoRecordBlock;
    case 1:
      if (cut && Log.FileSize < kFirstRecordEndV1) return TNoFlight::TooShort;
      return TNoFlight::NoRecordBlock;
    default:
      // The reader gives version 0 to a file too short to have one.
      if (Log.FileSize == 0) return TNoFlight::Empty;
      if (Log.FileSize < kFlyBlockHeaderSize) return TNoFlight::TooShort;
      return TNoFlight::NotALog;
  }
}

std::string Records(size_t Count) { return IntText(static_cast<int64_t>(Count)) + (Count == 1 ? " record" : " records"); }

}  // namespace

std::optional<std::string> NoFlightReason(const TFlight& Log) {
  if (!Log.Records.empty()) return std::nullopt;
  const TNoFlight kind = NoFlightKind(Log);
  return std::string(
      std::find_if(kNoFlightTexts.begin(), kNoFlightTexts.end(), [kind](const auto& text) { return text.Kind == kind; })
          ->Text);
}

std::optional<std::string> ReadingWarning(const TFlight& Log) {
  if (Log.Records.empty()) return std::nullopt;
  const bool unknownVersion = Log.Version != 1 && Log.Version != 2;
  const bool cut = Log.ReadResult != kFlyLogOk;
  if (!unknownVersion && !cut) return std::nullopt;
  std::string text = "warning: ";
  if (unknownVersion) text += "unknown log version " + IntText(Log.Version) + ", read as version 1";
  if (unknownVersion && cut) text += ", and ";
  if (cut) text += "the log is cut short";
  text += cut ? "; using the " + Records(Log.Records.size()) + " before the cut" : "; using its " + Records(Log.Records.size());
  return text;
}

std::string UnreadableLogReason(const std::string& LogName, const std::exception& Error) {
  std::error_code ignored;
  if (std::filesystem::is_directory(LogName, ignored)) return "not a flight log: it is a folder";
  return std::string("cannot read: ") + Error.what();
}

std::string LogMessage(const std::string& LogName, const std::string& Text) {
  return OneLineFileName(LogName) + ": " + Text;
}
