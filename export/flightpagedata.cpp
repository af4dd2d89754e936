/*
 * Reduces a flight's records to what the page draws. TPageColumns splits the records into at most
 * a given number of columns, and PageSeries keeps each chart field's first, lowest and highest
 * value per column. PagePath projects positions to decimetres east and south of the first record
 * with a position, and PageEventMarks thins event marks to one per column and kind.
 * PrepareFlightPage builds the columns first and passes them to the other three, so all of them
 * share one set of columns. Above kPathAllPoints records, the path keeps only each column's
 * extreme positions, collected by TColumnExtremes.
 */
#include "export/flightpagedata.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "export/flightposition.h"
#include "export/localframe.h"

namespace {

// Marks "no record yet"; it is larger than any index.
constexpr size_t kNone = std::numeric_limits<size_t>::max();

// Converts local metres to decimetres, rounded, with north negated so that y grows southward as in
// SVG: 12.34 m east and 5 m north give (123, -50).
TPagePoint Decimetres(const TLocalFrame& Frame, const TFlyOSDRecord& Record) {
  double east, north;
  Frame.ToMetres(Record, east, north);
  return {std::llround(east * 10), std::llround(-north * 10)};
}

// The records of one column that a reduced path keeps: the first and last with a position and
// those farthest west, east, north and south.
class TColumnExtremes {
 public:
  // The first position seeds every extreme. Later ones replace an extreme only when strictly
  // beyond it, so ties keep the earliest record.
  void Add(size_t Record, TPagePoint Point) {
    if (FFirst == kNone) {
      FFirst = FWest = FEast = FNorth = FSouth = Record;
      FWestX = FEastX = Point.X;
      FNorthY = FSouthY = Point.Y;
    }
    FLast = Record;
    if (Point.X < FWestX) FWestX = Point.X, FWest = Record;
    if (Point.X > FEastX) FEastX = Point.X, FEast = Record;
    if (Point.Y < FNorthY) FNorthY = Point.Y, FNorth = Record;
    if (Point.Y > FSouthY) FSouthY = Point.Y, FSouth = Record;
  }
  // The kept records in record order, each once; then empty again.
  std::array<size_t, 6> Take(size_t& Count) {
    // First 10, west 10, east 14, north 12, south 14 and last 19 sort to 10 10 12 14 14 19, and
    // unique leaves 10 12 14 19, so Count is 4. A column with no position gives Count 0.
    std::array<size_t, 6> kept{FFirst, FWest, FEast, FNorth, FSouth, FLast};
    Count = 0;
    if (FFirst != kNone) {
      std::sort(kept.begin(), kept.end());
      Count = static_cast<size_t>(std::unique(kept.begin(), kept.end()) - kept.begin());
    }
    *this = TColumnExtremes();
    return kept;
  }

 private:
  size_t FFirst = kNone, FLast = kNone, FWest = kNone, FEast = kNone, FNorth = kNone, FSouth = kNone;
  int64_t FWestX = 0, FEastX = 0, FNorthY = 0, FSouthY = 0;
};

}  // namespace

// Zero records give zero columns, and a MaxColumns of 0 counts as 1.
TPageColumns::TPageColumns(size_t Records, size_t MaxColumns)
    : FRecords(Records), FCount(std::min(Records, std::max<size_t>(MaxColumns, 1))) {}

std::array<TPageSeries, kChartFields.size()> PageSeries(std::span<const TFlyOSDRecord> Records,
                                                        const TPageColumns& Columns) {
  std::array<TPageSeries, kChartFields.size()> series;
  for (size_t s = 0; s < series.size(); ++s) {
    TPageSeries& line = series[s];
    line.Field = kChartFields[s];
    const auto raw = RecordFieldInfo(line.Field).Raw;
    line.Low.resize(Columns.Count());
    line.High.resize(Columns.Count());
    line.Start.resize(Columns.Count());
    // With no records the vectors stay empty, because there are zero columns.
    if (Records.empty()) continue;
    line.Min = line.Max = raw(Records[0]);
    line.Last = raw(Records.back());
    for (size_t c = 0; c < Columns.Count(); ++c) {
      // Column c runs from First(c) up to First(c + 1); the loop also uses First(c + 1) as the end
      // of the last column.
      const size_t first = Columns.First(c), last = Columns.First(c + 1);
      int64_t low = raw(Records[first]);
      int64_t high = low;
      // Start holds the column's first raw value, the value the page data sends for each column.
      line.Start[c] = low;
      for (size_t i = first + 1; i < last; ++i) {
        const int64_t value = raw(Records[i]);
        low = std::min(low, value);
        high = std::max(high, value);
      }
      line.Low[c] = low;
      line.High[c] = high;
      line.Min = std::min(line.Min, low);
      line.Max = std::max(line.Max, high);
    }
  }
  return series;
}

TPagePath PagePath(std::span<const TFlyOSDRecord> Records, const TPageColumns& Columns) {
  TPagePath path;
  path.Columns.resize(Columns.Count());
  // Home is the first record with a position. The local frame is centred there, so home is (0, 0),
  // and the bounding box starts as that point.
  const auto home = std::find_if(Records.begin(), Records.end(), [](const TFlyOSDRecord& R) { return HasPosition(R); });
  if (home == Records.end()) return path;
  const TLocalFrame frame(*home);
  // Up to kPathAllPoints records, every position becomes a vertex. Above that, each column keeps
  // at most six records, those chosen by TColumnExtremes.
  const bool reduce = Records.size() > kPathAllPoints;
  path.Home = TPagePoint{0, 0};
  path.Low = path.High = {0, 0};
  size_t lastKept = kNone;  // the record of the last vertex
  size_t lastGap = kNone;   // the last record without a position
  // Records come here in order, each after the gaps before it: a gap between the last vertex and
  // this one shows as lastGap > lastKept.
  const auto keep = [&](size_t Record, TPagePoint Point) {
    // A vertex joins the previous one unless no vertex exists yet or a record without a position
    // lies between them. A joined repeat of the same point is dropped, though lastKept still moves
    // on.
    const bool joined = lastKept != kNone && (lastGap == kNone || lastGap < lastKept);
    if (!(joined && path.Vertices.back().Point == Point)) path.Vertices.push_back({Point, joined});
    lastKept = Record;
  };
  TColumnExtremes extremes;
  std::vector<TPagePoint> columnPoints;  // of the column being reduced, by record - first
  std::vector<size_t> gaps;              // the records without a position of a reduced column
  for (size_t c = 0; c < Columns.Count(); ++c) {
    // Records before home are skipped, and a column lying wholly before it has last <= first and
    // keeps nothing.
    const size_t first = std::max(Columns.First(c), static_cast<size_t>(home - Records.begin()));
    const size_t last = Columns.First(c + 1);
    if (reduce) columnPoints.assign(last > first ? last - first : 0, TPagePoint{});
    gaps.clear();
    for (size_t i = first; i < last; ++i) {
      if (!HasPosition(Records[i])) {
        if (reduce) {
          gaps.push_back(i);
        } else {
          lastGap = i;
        }
        continue;
      }
      const TPagePoint point = Decimetres(frame, Records[i]);
      // Only the column's own first record sets its point, so a column whose first record has no
      // position stays empty.
      if (i == Columns.First(c)) path.Columns[c] = point;
      path.Last = point;
      path.Low = {std::min(path.Low.X, point.X), std::min(path.Low.Y, point.Y)};
      path.High = {std::max(path.High.X, point.X), std::max(path.High.Y, point.Y)};
      if (reduce) {
        columnPoints[i - first] = point;
        extremes.Add(i, point);
      } else {
        keep(i, point);
      }
    }
    if (!reduce) continue;
    size_t count = 0;
    const std::array<size_t, 6> kept = extremes.Take(count);
    auto gap = gaps.begin();
    for (size_t k = 0; k < count; ++k) {
      while (gap != gaps.end() && *gap < kept[k]) lastGap = *gap++;
      keep(kept[k], columnPoints[kept[k] - first]);
    }
    // Gaps after the column's last kept record count too, so the next column's first vertex starts
    // a new piece.
    if (!gaps.empty()) lastGap = gaps.back();
  }
  return path;
}

TPageEventMarks PageEventMarks(std::span<const TFlyOSDRecord> Records, std::span<const TFlightEvent> Events,
                               const TPageColumns& Columns) {
  TPageEventMarks marks;
  const auto home = std::find_if(Records.begin(), Records.end(), [](const TFlyOSDRecord& R) { return HasPosition(R); });
  std::optional<TLocalFrame> frame;
  if (home != Records.end()) frame.emplace(*home);
  size_t modeColumn = kNone, batteryColumn = kNone, pathColumn = kNone;
  for (const TFlightEvent& event : Events) {
    const size_t record = static_cast<size_t>(event.Record);
    // Events that name a record outside the log are skipped.
    if (record >= Records.size()) continue;
    const size_t column = Columns.ColumnOf(record);
    const bool battery =
        event.Kind == TFlightEventKind::BatteryLow || event.Kind == TFlightEventKind::BatteryCritical;
    // A mark is added only when its column differs from that of the previous mark of the same
    // kind, so events in record order leave at most one mark per column and kind.
    if (event.Kind == TFlightEventKind::Mode && column != modeColumn) {
      marks.ModeRecords.push_back(record);
      modeColumn = column;
    }
    if (battery && column != batteryColumn) {
      marks.BatteryRecords.push_back(record);
      batteryColumn = column;
    }
    // A path mark needs the event's Position flag, a frame and a position on the event's record.
    if (event.Position && frame && HasPosition(Records[record]) && column != pathColumn) {
      marks.PathPoints.push_back(Decimetres(*frame, Records[record]));
      pathColumn = column;
    }
  }
  return marks;
}

TFlightPageData PrepareFlightPage(std::span<const TFlyOSDRecord> Records, std::span<const TFlightEvent> Events) {
  TFlightPageData data;
  // Columns are built first because the three reductions all take them.
  data.Columns = TPageColumns(Records.size());
  data.Series = PageSeries(Records, data.Columns);
  data.Path = PagePath(Records, data.Columns);
  data.Marks = PageEventMarks(Records, Events, data.Columns);
  return data;
}
