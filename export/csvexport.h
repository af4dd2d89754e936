// The flight's records as CSV, for pandas and spreadsheets.
//
// RFC 4180 text in UTF-8 (no byte-order mark), comma separated, CR LF after every row. The header
//
//   record,time,utc,state,latitude,longitude,altitude_m,speed,azimuth_deg,temperature_c,
//   rotate_speed,battery_v,video_battery_v,current_a,fly_mode
//
// (one line), then one row per record: its index from 0, its time of day as the report shows it
// ("09:05:03", the log's own clock), its UTC time "YYYY-MM-DDTHH:MM:SSZ", or
// "YYYY-MM-DDTHH:MM:SS.500Z" for the second record of a clock second (TRecordUtcTimes: the records
// of a second spread over it; empty when the log's date is not known or the time of day is
// impossible), and the report's twelve value texts in the report's column order. No field ever
// holds a comma, a quote or a line break, so none is quoted.
#pragma once

#include <string>

struct TFlight;

// Writes the CSV of Flight's records to FileName, replacing it atomically: when it cannot be created or
// written, an EStreamError descendant naming it is thrown and an existing file stays as it was.
void SaveFlightCsv(const std::string& FileName, const TFlight& Flight);
