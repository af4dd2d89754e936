// Where the flight report keeps what: the rows and columns of its one sheet, read by the builder,
// the KML flight path (which takes positions and times back from the cells) and report saving
// (which finds the statistics formulas). Columns and rows count from 0; N is the record count.
//
//   rows 0..7      header block: labels in column 0, values in column 1
//   row 9          column titles
//   rows 10..N+9   one row per record
//   rows N+10..12  MIN, MAX, AVG with formulas, only for N > 3
//   N + 20 rows and 15 columns in all
#pragma once

#include <cstdint>

inline constexpr int32_t kReportColumnCount = 15;
// Rows the sheet has besides its record rows.
inline constexpr int32_t kReportRowsBesideRecords = 20;
// The last record row is RowCount - kReportRowsAfterLastRecord.
inline constexpr int32_t kReportRowsAfterLastRecord = 11;

// The header block.
inline constexpr int32_t kReportHeaderRows = 8;
inline constexpr int32_t kReportLabelColumn = 0;
inline constexpr int32_t kReportValueColumn = 1;
inline constexpr int32_t kReportFileNameRow = 0;
inline constexpr int32_t kReportVersionRow = 2;
inline constexpr int32_t kReportSWVersionRow = 3;
inline constexpr int32_t kReportHWVersionRow = 4;
inline constexpr int32_t kReportDateRow = 5;  // empty for a version 1 log
inline constexpr int32_t kReportTimeRow = 6;
inline constexpr int32_t kReportTimeZoneRow = 7;
// A log of version 2 or above has a header: its lines (software and hardware version, date, time
// zone) are shown. Version 1 logs have none, and their time is that of the first record.
constexpr bool ReportShowsLogHeader(int32_t Version) { return Version >= 2; }
// The file name is merged over columns 1 to 12 of its row.
inline constexpr int32_t kReportFileNameLastColumn = 12;

inline constexpr int32_t kReportTitleRow = 9;
inline constexpr int32_t kReportFirstRecordRow = 10;

// The columns of a record row: the time text, then twelve number columns.
inline constexpr int32_t kReportValueColumns = 13;
inline constexpr int32_t kReportTimeColumn = 0;
inline constexpr int32_t kReportStateColumn = 1;
inline constexpr int32_t kReportLatitudeColumn = 2;
inline constexpr int32_t kReportLongitudeColumn = 3;
inline constexpr int32_t kReportAltitudeColumn = 4;

// The statistics rows: their labels stand in column 0 (merged with column 1), their formulas in
// columns 2 to 12. Column 0 of the first of them reads the marker, which ends the record rows.
inline constexpr int32_t kReportStatisticsRows = 3;
inline constexpr int32_t kReportFirstStatisticsColumn = 2;
inline constexpr int32_t kReportMinRecordsForStatistics = 4;
inline constexpr const char* kReportStatisticsMarker = "MIN";

// Saving looks for formulas in columns 1 to 14 of the last 30 rows, which always hold the
// statistics rows: RowCount - 30 = N - 10 lies above row N + 10.
inline constexpr int32_t kReportFormulaRowsFromEnd = 30;
inline constexpr int32_t kReportFirstFormulaColumn = 1;
inline constexpr int32_t kReportLastFormulaColumn = 14;
