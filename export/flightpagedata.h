// A flight made ready for a page of bounded size, whatever the log's length: its six quantities
// reduced to at most kPageColumns columns that keep every extreme, its path in local metres
// reduced the same way, and the places where its events are marked. The HTML is written from this
// by export/flightpage.h.
//
// Columns. The records are cut into Count() runs of consecutive records, column c holding the
// records [First(c), First(c + 1)) with First(c) = floor(Records * c / Count()): one record a
// column up to kPageColumns records, then runs of equal length (within one record). A column keeps
// the lowest and highest value of its run, so that a spike of a single record is never lost, and
// the record at its start stands for it where one value is needed (the cursor's readout).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "export/flightevents.h"
#include "flightlog/flylog.h"
#include "flightlog/recordfields.h"

// The most columns a chart of the page has: about two per pixel of a wide screen.
inline constexpr size_t kPageColumns = 2000;

class TPageColumns {
 public:
  explicit TPageColumns(size_t Records, size_t MaxColumns = kPageColumns);

  size_t Records() const { return FRecords; }
  size_t Count() const { return FCount; }
  size_t First(size_t Column) const { return FRecords * Column / FCount; }
  // The column whose run holds Record.
  size_t ColumnOf(size_t Record) const { return ((Record + 1) * FCount + FRecords - 1) / FRecords - 1; }

 private:
  size_t FRecords;
  size_t FCount;
};

// One charted quantity, in the stored integers of its field (RecordFieldInfo(Field).Raw): the
// shown value is a stored integer over the field's divisor.
struct TPageSeries {
  TRecordField Field;
  std::vector<int64_t> Low;    // per column
  std::vector<int64_t> High;   // per column
  std::vector<int64_t> Start;  // per column: the value of its first record
  int64_t Last = 0;            // the last record's value
  int64_t Min = 0;             // over every record
  int64_t Max = 0;
};

// A point of the path in whole decimetres: X east of home, Y south of home (down, as SVG counts).
struct TPagePoint {
  int64_t X = 0;
  int64_t Y = 0;

  friend bool operator==(const TPagePoint&, const TPagePoint&) = default;
};

struct TPagePathVertex {
  TPagePoint Point;
  bool Joined = false;  // a line leads to it from the vertex before (no record without a position between)
};

struct TPagePath {
  // The vertices in record order: every record with a position while the log has at most
  // kPathAllPoints records, else in each column the first, last, westmost, eastmost, northmost and
  // southmost of its records with a position. Consecutive vertices on the same decimetre are one.
  std::vector<TPagePathVertex> Vertices;
  std::optional<TPagePoint> Home;  // (0, 0) when any record has a position
  std::optional<TPagePoint> Last;  // the last record with a position
  TPagePoint Low;                  // the box around every record with a position
  TPagePoint High;
  std::vector<std::optional<TPagePoint>> Columns;  // per column: its first record's point
};

// Where the events are marked: on the charts the mode changes and the battery events, on the path
// every event with a position; at most one mark of a kind per column.
struct TPageEventMarks {
  std::vector<size_t> ModeRecords;
  std::vector<size_t> BatteryRecords;
  std::vector<TPagePoint> PathPoints;
};

// Every record with a position in full up to this many records (six vertices a column at most).
inline constexpr size_t kPathAllPoints = 6 * kPageColumns;

struct TFlightPageData {
  TPageColumns Columns{0};
  std::array<TPageSeries, kChartFields.size()> Series;  // in chart order (kChartFields)
  TPagePath Path;
  TPageEventMarks Marks;
};

// Each piece prepared alone (tests), and all at once.
std::array<TPageSeries, kChartFields.size()> PageSeries(std::span<const TFlyOSDRecord> Records,
                                                        const TPageColumns& Columns);
TPagePath PagePath(std::span<const TFlyOSDRecord> Records, const TPageColumns& Columns);
TPageEventMarks PageEventMarks(std::span<const TFlyOSDRecord> Records, std::span<const TFlightEvent> Events,
                               const TPageColumns& Columns);
TFlightPageData PrepareFlightPage(std::span<const TFlyOSDRecord> Records, std::span<const TFlightEvent> Events);
