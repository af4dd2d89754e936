/*
 * Writes a flight's records as CSV, each row built in place in reserved block room, into a
 * temporary file that is committed only after the final flush.
 */
#include "export/csvexport.h"

#include <charconv>
#include <cstring>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/blockstream.h"
#include "base/bytecopy.h"
#include "base/streams.h"
#include "export/flight.h"
#include "export/flighttime.h"
#include "flightlog/flydisplay.h"
#include "flightlog/recordfields.h"

namespace {

constexpr std::string_view kRowEnd = "\r\n";

// The longest row: an index, the time, the UTC time, twelve values, fourteen commas, the row end.
constexpr size_t kRowBound = std::numeric_limits<size_t>::digits10 + 1 + kRecordTimeMaxLength +
                             kUtcMillisecondsTextLength + kRecordFields.size() * kShownQuotientMaxLength + 14 +
                             kRowEnd.size();

void WriteHeaderRow(TBlockWriteStream& Out) {
  std::string row = "record,";
  row += kRecordTimeCsvName;
  row += ",utc";
  for (const TRecordFieldInfo& field : kRecordFields) {
    row += ',';
    row += field.CsvName;
  }
  row += kRowEnd;
  Out.WriteString(row);
}

// Utc in milliseconds (TRecordUtcTimes).
void WriteRecordRow(TBlockWriteStream& Out, size_t Index, const TFlyOSDRecord& Record, std::optional<int64_t> Utc,
                    TUtcTextMaker& UtcTexts) {
  // kRowBound covers every field at its longest, so the row is written with no bound checks
  // between the steps.
  char* out = Out.Reserve(kRowBound);
  out = std::to_chars(out, out + std::numeric_limits<size_t>::digits10 + 1, Index).ptr;
  *out++ = ',';
  out = PutRecordTime(out, Record);
  *out++ = ',';
  // Without a UTC time the field stays empty between its two commas.
  if (Utc) out = UtcTexts.Put(out, *Utc);
  for (const TRecordFieldInfo& field : kRecordFields) {
    *out++ = ',';
    out = PutShownQuotient(out, field.Raw(Record), field.Divisor);
  }
  // Commit takes the pointer past the row end, so the held length grows by exactly this row's
  // bytes.
  Out.Commit(PutBytes(out, kRowEnd));
}

}  // namespace

void SaveFlightCsv(const std::string& FileName, const TFlight& Flight) {
  // An uncommitted stream removes its temporary file, so a failure leaves the target as it was.
  TSafeFileStream file(FileName);
  TBlockWriteStream out(file);
  WriteHeaderRow(out);
  // Next is called once per record, in record order, giving each row its UTC time.
  TRecordUtcTimes times(Flight.Header, Flight.Version, Flight.Records);
  TUtcTextMaker utcTexts;
  for (size_t i = 0; i < Flight.Records.size(); ++i) WriteRecordRow(out, i, Flight.Records[i], times.Next(), utcTexts);
  // Flush comes before Commit: otherwise the last partial block would be dropped with the stream
  // and the committed file would be short.
  out.Flush();
  file.Commit();
}
