#include "export/csvexport.h"

#include <algorithm>
#include <array>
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
#include "export/flyreport.h"
#include "export/reportlayout.h"
#include "flightlog/flydisplay.h"

namespace {

// The names of the columns after record, time and utc, in the report's column order (1 to 12).
constexpr std::array<std::string_view, kReportValueColumns - 1> kValueColumnNames = {
    "state",         "latitude",     "longitude", "altitude_m",      "speed",     "azimuth_deg",
    "temperature_c", "rotate_speed", "battery_v", "video_battery_v", "current_a", "fly_mode"};

constexpr std::string_view kRowEnd = "\r\n";

// The longest row: an index, the time, the UTC time, twelve values, fourteen commas, the row end.
constexpr size_t kRowBound = std::numeric_limits<size_t>::digits10 + 1 + kRecordTimeMaxLength +
                             kUtcMillisecondsTextLength + (kReportValueColumns - 1) * kShownQuotientMaxLength + 14 +
                             kRowEnd.size();

void WriteHeaderRow(TBlockWriteStream& Out) {
  std::string row = "record,time,utc";
  for (const std::string_view name : kValueColumnNames) {
    row += ',';
    row += name;
  }
  row += kRowEnd;
  Out.WriteString(row);
}

// Utc in milliseconds (TRecordUtcTimes).
void WriteRecordRow(TBlockWriteStream& Out, size_t Index, const TFlyOSDRecord& Record, std::optional<int64_t> Utc,
                    TUtcTextMaker& UtcTexts) {
  char* out = Out.Reserve(kRowBound);
  out = std::to_chars(out, out + std::numeric_limits<size_t>::digits10 + 1, Index).ptr;
  *out++ = ',';
  out = PutRecordTime(out, Record);
  *out++ = ',';
  if (Utc) out = UtcTexts.Put(out, *Utc);
  const TReportFields fields = ReportRecordFields(Record);
  for (int32_t col = kReportStateColumn; col < kReportValueColumns; ++col) {
    const TReportField& field = fields[static_cast<size_t>(col)];
    *out++ = ',';
    out = PutShownQuotient(out, field.Raw, field.Divisor);
  }
  Out.Commit(PutBytes(out, kRowEnd));
}

}  // namespace

void SaveFlightCsv(const std::string& FileName, const TFlight& Flight) {
  // An uncommitted stream removes its temporary file, so a failure leaves the target as it was.
  TSafeFileStream file(FileName);
  TBlockWriteStream out(file);
  WriteHeaderRow(out);
  TRecordUtcTimes times(Flight.Header, Flight.Version, Flight.Records);
  TUtcTextMaker utcTexts;
  for (size_t i = 0; i < Flight.Records.size(); ++i) WriteRecordRow(out, i, Flight.Records[i], times.Next(), utcTexts);
  out.Flush();
  file.Commit();
}
