#include "export/flyreport.h"

#include <algorithm>
#include <array>
#include <limits>
#include <string_view>

#include "flightlog/flydisplay.h"
#include "tabulon/numtext.h"
#include "tabulon/tabulon.h"

namespace {

// Style indexes of the report.
constexpr int32_t kStyleHeaderLabel = 0;  // bold, left, centred vertically
constexpr int32_t kStyleCell = 1;         // thin border on four sides
constexpr int32_t kStyleTitle = 2;        // bordered, bold, centred
constexpr int32_t kStyleHeaderValue = 3;  // header value, right aligned
constexpr int32_t kStyleStatLabel = 4;    // bordered, bold, left

constexpr int32_t kColumnCount = 15;
constexpr int32_t kFirstRecordRow = 10;
constexpr int32_t kTitleRow = 9;
constexpr int32_t kValueColumns = 13;
constexpr int32_t kFirstStatColumn = 2;

constexpr std::array<const char*, kValueColumns> kColumnTitles = {
    "Time",        "State",     "Latitude",    "longitude", "MSL_Altitude", "Speed",  "Azimuth",
    "Temperature", "RotateSpeed", "SYSBatVol", "SYSBatVideo", "SYSBatCur",  "FlyMode"};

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

// The replacement character, U+FFFD, in UTF-8.
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// Length of the well-formed UTF-8 sequence at the start of Text (RFC 3629: no overlong forms, no
// surrogates, nothing above U+10FFFF), or, negated, the length of its longest start that could
// begin one (at least 1), which is replaced as a whole.
int Utf8SequenceLength(std::string_view Text) {
  const auto lead = static_cast<unsigned char>(Text[0]);
  if (lead < 0x80) return 1;
  int length = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return -1;
  }
  for (int i = 1; i < length; ++i) {
    if (static_cast<size_t>(i) >= Text.size()) return -i;
    const auto next = static_cast<unsigned char>(Text[i]);
    if (next < low || next > high) return -i;
    low = 0x80;
    high = 0xBF;
  }
  return length;
}

// A character XML 1.0 does not allow in a document: C0 controls other than tab, LF and CR, and
// the non-characters U+FFFE and U+FFFF.
bool NotXmlChar(std::string_view Sequence) {
  if (Sequence.size() == 1) {
    const auto ch = static_cast<unsigned char>(Sequence[0]);
    return ch < 0x20 && ch != '\t' && ch != '\n' && ch != '\r';
  }
  return Sequence == "\xEF\xBF\xBE" || Sequence == "\xEF\xBF\xBF";
}

// The file name as text both documents can hold: they declare UTF-8, while a Linux file name is
// any bytes but '/' and NUL (a Latin-1 name from an old memory card, a control character). Bytes
// that are not UTF-8 and characters XML forbids become U+FFFD; everything else stays as it is.
std::string DisplayableFileName(std::string_view Name) {
  std::string text;
  text.reserve(Name.size());
  while (!Name.empty()) {
    const int length = Utf8SequenceLength(Name);
    const size_t taken = static_cast<size_t>(length < 0 ? -length : length);
    const std::string_view sequence = Name.substr(0, taken);
    if (length < 0 || NotXmlChar(sequence)) {
      text += kReplacement;
    } else {
      text += sequence;
    }
    Name.remove_prefix(taken);
  }
  return text;
}

void SetText(TKSheet& Sheet, int32_t Col, int32_t Row, std::string Text) {
  Sheet.Cell(Col, Row)->SetData(std::move(Text));
}

void WriteHeaderBlock(TKSheet& Sheet, const TFlyLogHeader& Header, int32_t Version, const std::string& FileName) {
  SetText(Sheet, 0, 0, "File Name:");
  SetText(Sheet, 1, 0, DisplayableFileName(FileName));
  SetText(Sheet, 0, 2, "Version:");
  SetText(Sheet, 1, 2, IntText(Version));
  if (Version >= 2) {
    SetText(Sheet, 0, 3, "iSWVer:");
    SetText(Sheet, 1, 3, IntText(Header.iSWVer));
    SetText(Sheet, 0, 4, "iHWVer:");
    SetText(Sheet, 1, 4, IntText(Header.iHWVer));
    SetText(Sheet, 0, 5, "Date:");
    SetText(Sheet, 1, 5, HeaderDateText(Header));
  }
  SetText(Sheet, 0, 6, "Time:");
  SetText(Sheet, 1, 6, HeaderTimeText(Header));
  if (Version >= 2) {
    SetText(Sheet, 0, 7, "Time Zone:");
    SetText(Sheet, 1, 7, HeaderTimeZoneText(Header));
  }
  Sheet.MergeCells()->AddAreaXY(1, 0, 12, 0);
  for (int32_t row = 0; row <= 7; ++row) {
    Sheet.Cell(0, row)->SetCellStyle(kStyleHeaderLabel);
    Sheet.Cell(1, row)->SetCellStyle(kStyleHeaderValue);
  }
  Sheet.Cell(1, 0)->SetCellStyle(-1);
}

void WriteColumnTitles(TKSheet& Sheet) {
  for (const TColumnWidth& width : kColumnWidths) Sheet.Columns(width.Column)->SetSizeMM(width.MM);
  for (int32_t col = 0; col < kValueColumns; ++col) {
    SetText(Sheet, col, kTitleRow, kColumnTitles[static_cast<size_t>(col)]);
    Sheet.Cell(col, kTitleRow)->SetCellStyle(kStyleTitle);
  }
}

// A value column of a record row: the stored integer and its divisor (1 for whole numbers).
struct TRecordField {
  int64_t Raw;
  int64_t Divisor;

  double Value() const { return Divisor == 1 ? static_cast<double>(Raw) : ShownQuotient(Raw, Divisor); }
};

// The value columns of a record as the report shows them, columns 1 to 12 (0 is the time).
std::array<TRecordField, kValueColumns> RecordFields(const TFlyOSDRecord& R) {
  return {{{0, 1},
           {R.State, 1},
           {R.Latitude, kDegreesDivisor},
           {R.Longitude, kDegreesDivisor},
           {R.MSL_Altitude, kTenthsDivisor},
           {R.Speed, kTenthsDivisor},
           {R.Azimuth, kTenthsDivisor},
           {ShownTemperature(R), 1},
           {R.RotateSpeed, 1},
           {R.SYSBatVol, kTenthsDivisor},
           {R.SYSBatVideo, kTenthsDivisor},
           {R.SYSBatCur, kTenthsDivisor},
           {R.FlyMode, 1}}};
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

void WriteRecordRow(TKSheet& Sheet, int32_t Row, const TFlyOSDRecord& Record,
                    std::array<TColumnStats, kValueColumns>& Stats) {
  // Texts are made in place and copied into each cell once: a report holds millions of them.
  char text[kShownQuotientMaxLength];
  TKCell& time = *Sheet.Cell(0, Row);
  const uint8_t clock[3] = {Record.Hour, Record.Minute, Record.Second};
  if (clock[0] < 100 && clock[1] < 100 && clock[2] < 100) {
    for (int k = 0; k < 3; ++k) {
      text[3 * k] = static_cast<char>('0' + clock[k] / 10);
      text[3 * k + 1] = static_cast<char>('0' + clock[k] % 10);
      if (k < 2) text[3 * k + 2] = ':';
    }
    time.AssignData(std::string_view(text, 8));
  } else {
    time.SetData(RecordTimeText(Record));
  }
  time.SetCellStyle(kStyleCell);
  const std::array<TRecordField, kValueColumns> fields = RecordFields(Record);
  for (int32_t col = 1; col < kValueColumns; ++col) {
    const TRecordField& field = fields[static_cast<size_t>(col)];
    TKCell& cell = *Sheet.Cell(col, Row);
    cell.AssignData(std::string_view(text, static_cast<size_t>(PutShownQuotient(text, field.Raw, field.Divisor) - text)));
    cell.SetCellType(KCNumber);
    cell.SetCellStyle(kStyleCell);
    Stats[static_cast<size_t>(col)].Add(field.Value());
  }
}

void WriteStatisticsRows(TKSheet& Sheet, int32_t RecordCount, const std::array<TColumnStats, kValueColumns>& Stats) {
  const int32_t first = kFirstRecordRow + RecordCount;
  const std::array<const char*, 3> labels = {"MIN", "MAX", "AVG"};
  for (int32_t k = 0; k < 3; ++k) {
    SetText(Sheet, 0, first + k, labels[static_cast<size_t>(k)]);
    Sheet.MergeCells()->AddAreaXY(0, first + k, 1, first + k);
    Sheet.Cell(0, first + k)->SetCellStyle(kStyleStatLabel);
  }
  const std::string n = IntText(RecordCount);
  const std::string n1 = IntText(RecordCount + 1);
  const std::string n2 = IntText(RecordCount + 2);
  const std::array<std::string, 3> formulas = {"=MIN(R[-" + n + "]C:R[-1]C)", "=MAX(R[-" + n1 + "]C:R[-2]C)",
                                               "=AVERAGE(R[-" + n2 + "]C:R[-3]C)"};
  for (int32_t col = kFirstStatColumn; col < kValueColumns; ++col) {
    const TColumnStats& stats = Stats[static_cast<size_t>(col)];
    const std::array<double, 3> values = {stats.Min, stats.Max,
                                          static_cast<double>(stats.Sum / static_cast<long double>(RecordCount))};
    for (int32_t k = 0; k < 3; ++k) {
      TKCell& cell = *Sheet.Cell(col, first + k);
      cell.SetCellStyle(kStyleCell);
      cell.SetCellType(KCNumber);
      cell.SetFormula(formulas[static_cast<size_t>(k)]);
      cell.SetData(FormatGeneral(values[static_cast<size_t>(k)]));
    }
  }
}

}  // namespace

void BuildFlyReport(const TFlyOSDArray& Records, int32_t RecordCount, const TFlyLogHeader& Header,
                    int32_t Version, TTABULON& Workbook, const std::string& FileName) {
  // Never trust the count beyond the records actually there.
  RecordCount = std::clamp<int32_t>(RecordCount, 0, static_cast<int32_t>(Records.size()));

  TKSheets& sheets = *Workbook.Sheets();
  sheets.SetCount(1);
  TKSheet& sheet = *sheets.Sheet(0);
  sheet.Clear();
  sheet.MergeCells()->Clear();
  sheets.SetCount(1);

  SetupStyles(*Workbook.Styles());

  sheet.SetColCount(kColumnCount);
  sheet.SetRowCount(RecordCount + 20);
  TKSheetOptions& page = *sheet.SheetOptions();
  page.SetPortraitOrientation(false);
  page.SetMarginTop(10);
  page.SetMarginBottom(10);
  page.SetMarginLeft(10);
  page.SetMarginRight(10);

  WriteHeaderBlock(sheet, Header, Version, FileName);
  WriteColumnTitles(sheet);

  std::array<TColumnStats, kValueColumns> stats{};
  for (int32_t i = 0; i < RecordCount; ++i)
    WriteRecordRow(sheet, kFirstRecordRow + i, Records[static_cast<size_t>(i)], stats);

  if (RecordCount > 3) WriteStatisticsRows(sheet, RecordCount, stats);
}
