#include "export/flyreport.h"

#include <algorithm>
#include <array>
#include <limits>
#include <string_view>

#include "base/numtext.h"
#include "export/flight.h"
#include "export/reportlayout.h"
#include "flightlog/flydisplay.h"
#include "flightlog/recordfields.h"
#include "tabulon/tabulon.h"
#include "tabulon/xml/ksspxml.h"

namespace {

// Style indexes of the report.
constexpr int32_t kStyleHeaderLabel = 0;  // bold, left, centred vertically
constexpr int32_t kStyleCell = 1;         // thin border on four sides
constexpr int32_t kStyleTitle = 2;        // bordered, bold, centred
constexpr int32_t kStyleHeaderValue = 3;  // header value, right aligned
constexpr int32_t kStyleStatLabel = 4;    // bordered, bold, left

static_assert(kRecordFields.size() + 1 == kReportValueColumns, "the time, then a column per record field");

struct TColumnWidth {
  int32_t Column;
  double MM;
};
constexpr std::array<TColumnWidth, 10> kColumnWidths = {{
    {0, 20}, {1, 20}, {4, 25}, {5, 15}, {6, 15}, {7, 23}, {8, 23}, {9, 20}, {10, 23}, {11, 20}}};

void SetupStyles(TKStyles& Styles) {
  Styles.SetCount(5);

  TKStyle& label = *Styles.Items(kStyleHeaderLabel);
  label.Font()->SetSize(10);
  label.Font()->SetStyleFlag(fsBold, true);
  label.Alignment()->SetHorizontal(KHLeft);
  label.Alignment()->SetVertical(KVCenter);

  TKStyle& cell = *Styles.Items(kStyleCell);
  TKBorder& border = *cell.Border();
  border.Left()->SetWeight(1);
  border.Left()->SetLineStyle(KEContinuous);
  border.SetTop(border.Left());
  border.SetRight(border.Left());
  border.SetBottom(border.Left());

  TKStyle& title = *Styles.Items(kStyleTitle);
  title.Assign(&cell);
  title.Font()->SetStyleFlag(fsBold, true);
  title.Alignment()->SetHorizontal(KHCenter);

  TKStyle& value = *Styles.Items(kStyleHeaderValue);
  value.Assign(&label);
  value.Font()->SetStyleFlag(fsBold, false);
  value.Alignment()->SetHorizontal(KHRight);

  TKStyle& statLabel = *Styles.Items(kStyleStatLabel);
  statLabel.Assign(&title);
  statLabel.Alignment()->SetHorizontal(KHLeft);
}

void SetText(TKSheet& Sheet, int32_t Col, int32_t Row, std::string Text) {
  Sheet.Cell(Col, Row)->SetData(std::move(Text));
}

// One line of the header block: its row, label and value text; a version 1 log has no header,
// so only the lines marked Always are written for it.
struct THeaderLine {
  int32_t Row;
  const char* Label;
  std::string Value;
  bool Always;
};

void WriteHeaderBlock(TKSheet& Sheet, const TFlyLogHeader& Header, int32_t Version, const std::string& FileName) {
  const THeaderLine lines[] = {
      {kReportFileNameRow, "File Name:", DisplayableFileName(FileName), true},
      {kReportVersionRow, "Version:", IntText(Version), true},
      {kReportSWVersionRow, "iSWVer:", IntText(Header.iSWVer), false},
      {kReportHWVersionRow, "iHWVer:", IntText(Header.iHWVer), false},
      {kReportDateRow, "Date:", HeaderDateText(Header), false},
      {kReportTimeRow, "Time:", HeaderTimeText(Header), true},
      {kReportTimeZoneRow, "Time Zone:", HeaderTimeZoneText(Header), false},
  };
  for (const THeaderLine& line : lines) {
    if (!line.Always && !ReportShowsLogHeader(Version)) continue;
    SetText(Sheet, kReportLabelColumn, line.Row, line.Label);
    SetText(Sheet, kReportValueColumn, line.Row, line.Value);
  }
  Sheet.MergeCells()->AddAreaXY(kReportValueColumn, kReportFileNameRow, kReportFileNameLastColumn, kReportFileNameRow);
  for (int32_t row = 0; row < kReportHeaderRows; ++row) {
    Sheet.Cell(kReportLabelColumn, row)->SetCellStyle(kStyleHeaderLabel);
    Sheet.Cell(kReportValueColumn, row)->SetCellStyle(kStyleHeaderValue);
  }
  Sheet.Cell(kReportValueColumn, kReportFileNameRow)->SetCellStyle(-1);
}

void WriteColumnTitles(TKSheet& Sheet) {
  for (const TColumnWidth& width : kColumnWidths) Sheet.Columns(width.Column)->SetSizeMM(width.MM);
  for (int32_t col = 0; col < kReportValueColumns; ++col) {
    const std::string_view title = col == kReportTimeColumn ? kRecordTimeTitle
                                                            : kRecordFields[static_cast<size_t>(col - 1)].ReportTitle;
    SetText(Sheet, col, kReportTitleRow, std::string(title));
    Sheet.Cell(col, kReportTitleRow)->SetCellStyle(kStyleTitle);
  }
}

// Running MIN/MAX/sum per column, so that the statistics rows can also carry their values:
// readers that show stored results instead of recalculating would otherwise show 0.
struct TColumnStats {
  double Min = std::numeric_limits<double>::infinity();
  double Max = -std::numeric_limits<double>::infinity();
  long double Sum = 0;

  void Add(double Value) {
    Min = std::min(Min, Value);
    Max = std::max(Max, Value);
    Sum += Value;
  }
};
using TReportStats = std::array<TColumnStats, kReportValueColumns>;

void WriteRecordRow(TKSheet& Sheet, int32_t Row, const TFlyOSDRecord& Record, TReportStats& Stats) {
  // Texts are made in place and copied into each cell once: a report holds millions of them.
  static_assert(kShownQuotientMaxLength >= kRecordTimeMaxLength);
  char text[kShownQuotientMaxLength];
  TKCell& time = *Sheet.Cell(kReportTimeColumn, Row);
  time.AssignData(std::string_view(text, static_cast<size_t>(PutRecordTime(text, Record) - text)));
  time.SetCellStyle(kStyleCell);
  // Columns 1 to 12 are the record fields in table order.
  for (size_t i = 0; i < kRecordFields.size(); ++i) {
    const TRecordFieldInfo& field = kRecordFields[i];
    const int64_t raw = field.Raw(Record);
    const int32_t col = kReportStateColumn + static_cast<int32_t>(i);
    TKCell& cell = *Sheet.Cell(col, Row);
    cell.AssignData(std::string_view(text, static_cast<size_t>(PutShownQuotient(text, raw, field.Divisor) - text)));
    cell.SetCellType(KCNumber);
    cell.SetCellStyle(kStyleCell);
    Stats[static_cast<size_t>(col)].Add(field.Divisor == 1 ? static_cast<double>(raw) : ShownQuotient(raw, field.Divisor));
  }
}

// The three statistics rows: label, R1C1 formula over the record rows of the cell's column (each
// row's formula reaches back to row 10 and up to the row above the statistics) and its value.
struct TStatisticsRow {
  const char* Label;
  const char* Function;
  double (*Value)(const TColumnStats&, int32_t RecordCount);
};
constexpr TStatisticsRow kStatisticsRows[kReportStatisticsRows] = {
    {kReportStatisticsMarker, "MIN", [](const TColumnStats& S, int32_t) { return S.Min; }},
    {"MAX", "MAX", [](const TColumnStats& S, int32_t) { return S.Max; }},
    {"AVG", "AVERAGE",
     [](const TColumnStats& S, int32_t N) { return static_cast<double>(S.Sum / static_cast<long double>(N)); }},
};

void WriteStatisticsRows(TKSheet& Sheet, int32_t RecordCount, const TReportStats& Stats) {
  const int32_t first = kReportFirstRecordRow + RecordCount;
  for (int32_t k = 0; k < kReportStatisticsRows; ++k) {
    const TStatisticsRow& statistic = kStatisticsRows[k];
    const int32_t row = first + k;
    SetText(Sheet, kReportLabelColumn, row, statistic.Label);
    Sheet.MergeCells()->AddAreaXY(kReportLabelColumn, row, kReportValueColumn, row);
    Sheet.Cell(kReportLabelColumn, row)->SetCellStyle(kStyleStatLabel);
  }
  for (int32_t k = 0; k < kReportStatisticsRows; ++k) {
    const TStatisticsRow& statistic = kStatisticsRows[k];
    // Row first + k reaches back over RecordCount + k rows to row 10 and ends k + 1 rows above.
    const std::string formula = std::string("=") + statistic.Function + "(R[-" + IntText(RecordCount + k) + "]C:R[-" +
                                IntText(k + 1) + "]C)";
    for (int32_t col = kReportFirstStatisticsColumn; col < kReportValueColumns; ++col) {
      TKCell& cell = *Sheet.Cell(col, first + k);
      cell.SetCellStyle(kStyleCell);
      cell.SetCellType(KCNumber);
      cell.SetFormula(formula);
      cell.SetData(FormatGeneral(statistic.Value(Stats[static_cast<size_t>(col)], RecordCount)));
    }
  }
}

}  // namespace

std::string DisplayableFileName(std::string_view Name) { return XmlSafeText(Name); }


void BuildFlyReport(const TFlyOSDArray& Records, int32_t RecordCount, const TFlyLogHeader& Header,
                    int32_t Version, TTABULON& Workbook, const std::string& FileName) {
  // Callers of this entry give the count beside the array; a flight's is its array's size.
  RecordCount = std::clamp<int32_t>(RecordCount, 0, static_cast<int32_t>(Records.size()));

  // One sheet, emptied: cells, column widths and merged areas of an earlier report do not survive.
  TKSheets& sheets = *Workbook.Sheets();
  sheets.SetCount(1);
  TKSheet& sheet = *sheets.Sheet(0);
  sheet.Clear();
  sheet.MergeCells()->Clear();

  SetupStyles(*Workbook.Styles());

  sheet.SetColCount(kReportColumnCount);
  sheet.SetRowCount(RecordCount + kReportRowsBesideRecords);
  TKSheetOptions& page = *sheet.SheetOptions();
  page.SetPortraitOrientation(false);
  page.SetMarginTop(10);
  page.SetMarginBottom(10);
  page.SetMarginLeft(10);
  page.SetMarginRight(10);

  WriteHeaderBlock(sheet, Header, Version, FileName);
  WriteColumnTitles(sheet);

  TReportStats stats{};
  for (int32_t i = 0; i < RecordCount; ++i)
    WriteRecordRow(sheet, kReportFirstRecordRow + i, Records[static_cast<size_t>(i)], stats);

  if (RecordCount >= kReportMinRecordsForStatistics) WriteStatisticsRows(sheet, RecordCount, stats);
}

void BuildFlyReport(const TFlight& Flight, TTABULON& Workbook) {
  BuildFlyReport(Flight.Records, static_cast<int32_t>(Flight.Records.size()), Flight.Header, Flight.Version, Workbook,
                 Flight.Name);
}
