/*
 * Builds the expected spreadsheet and KML content of a flight log, and checks what other programs
 * read back from the real outputs against it. ContentOf and ExpectedReport turn generated records
 * into a grid of expected cells: header rows, one row per record from row 11, and MIN/MAX/AVG rows
 * when there are more than three records. SheetMatches compares that grid cell by cell, allowing a
 * relative tolerance for numbers. ConvertMatrix writes sample logs for two versions and several
 * record counts, and runs ventorel and ventorel-export on each. GnumericFormulas, ReadKmlWithGdal
 * and KmlShowsFlight read formulas and placemarks back through gnumeric and GDAL.
 */
#include "tests/interop/report_fixture.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <regex>
#include <sstream>

#ifndef VENTOREL_PROGRAM
#include "app/cliconvert.h"
#endif

namespace interop {

// ---------------------------------------------------------------- the programs under test

bool VentorelIsAProgram() {
#ifdef VENTOREL_PROGRAM
  return true;
#else
  return false;
#endif
}

// Converts Log into Output, through the separate program when VENTOREL_PROGRAM is defined and
// in-process otherwise.
TRunResult RunVentorel(const std::string& Log, const std::string& Output, const fs::path& WorkDir) {
#ifdef VENTOREL_PROGRAM
  return RunProgram({VENTOREL_PROGRAM, Log, Output}, WorkDir);
#else
  // The note goes to stderr once per process, so the in-process path shows in the log without
  // repeating for every flight.
  static bool told = false;
  if (!told) {
    std::fprintf(stderr,
                 "note: the ventorel program is not part of this build (VENTOREL_BUILD_APP=OFF); "
                 "its conversion runs in-process through RunCommandLineConversion\n");
    told = true;
  }
  // Switches the process's current directory around the call and restores it afterwards, so
  // relative paths resolve against WorkDir; an empty WorkDir leaves the directory alone. This path
  // sets only ExitCode.
  const fs::path before = fs::current_path();
  if (!WorkDir.empty()) fs::current_path(WorkDir);
  TRunResult result;
  result.ExitCode = RunCommandLineConversion(Log, Output);
  if (!WorkDir.empty()) fs::current_path(before);
  return result;
#endif
}

// The arguments are the log followed by every output in order, so one run writes all forms of one
// log.
TRunResult RunVentorelExport(const std::string& Log, const std::vector<std::string>& Outputs,
                             const fs::path& WorkDir) {
  std::vector<std::string> argv = {VENTOREL_EXPORT_PROGRAM, Log};
  argv.insert(argv.end(), Outputs.begin(), Outputs.end());
  return RunProgram(argv, WorkDir);
}

// ---------------------------------------------------------------- expected report

namespace {

// The columns A to M of the record rows; kTitles give the header texts of row 10 and also label
// faults in SheetMatches.
constexpr int kValueColumns = 13;
const char* const kTitles[kValueColumns] = {"Time",        "State",       "Latitude",    "longitude", "MSL_Altitude",
                                            "Speed",       "Azimuth",     "Temperature", "RotateSpeed",
                                            "SYSBatVol",   "SYSBatVideo", "SYSBatCur",   "FlyMode"};

// Pads with zeros to at least Width characters: Padded(5, 2) is "05" and Padded(7, 4) is "0007".
std::string Padded(long Value, int Width) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%0*ld", Width, Value);
  return buffer;
}

std::string TimeText(long H, long M, long S) { return Padded(H, 2) + ":" + Padded(M, 2) + ":" + Padded(S, 2); }
std::string RecordTime(const TFlyOSDRecord& R) { return TimeText(R.Hour, R.Minute, R.Second); }

// Divides in long double and rounds once to double: Quotient(-22951916, 1000000) is -22.951916 at
// double precision.
double Quotient(long long Raw, long long Divisor) {
  return static_cast<double>(static_cast<long double>(Raw) / static_cast<long double>(Divisor));
}

// The values a record shows in columns 1 to 12 (index 0 unused).
std::array<double, kValueColumns> ShownValues(const TFlyOSDRecord& R) {
  // Temperatures above 200 wrap below zero: 250 shows as -5, while 200 stays 200.
  const int temperature = R.Temperature <= 200 ? R.Temperature : R.Temperature - 255;
  // Latitude and longitude are read as millionths of a degree; altitude, speed, azimuth and the
  // three battery values as tenths.
  return {0,
          static_cast<double>(R.State),
          Quotient(R.Latitude, 1000000),
          Quotient(R.Longitude, 1000000),
          Quotient(R.MSL_Altitude, 10),
          Quotient(R.Speed, 10),
          Quotient(R.Azimuth, 10),
          static_cast<double>(temperature),
          static_cast<double>(R.RotateSpeed),
          Quotient(R.SYSBatVol, 10),
          Quotient(R.SYSBatVideo, 10),
          Quotient(R.SYSBatCur, 10),
          static_cast<double>(R.FlyMode)};
}

// Builders for expected cells; a Number cell's text stays empty and is never compared.
TExpectedCell Text(std::string T) { return {TCellKind::Text, std::move(T), 0}; }
TExpectedCell Number(double V) { return {TCellKind::Number, {}, V}; }

// A relative tolerance of 1e-9 with an absolute floor of 1e-12 near zero: 47.5 matches
// 47.50000000001, and 0 matches 1e-13. A NaN on either side never matches.
bool NearlyEqual(double A, double B) {
  const double diff = std::fabs(A - B);
  return diff <= 1e-9 * std::max(std::fabs(A), std::fabs(B)) || diff <= 1e-12;
}

std::string Trim(const std::string& S) {
  size_t b = 0, e = S.size();
  while (b < e && std::isspace(static_cast<unsigned char>(S[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(S[e - 1]))) --e;
  return S.substr(b, e - b);
}

// std::from_chars rejects a leading '+', so it is skipped. The whole trimmed text must parse, so
// "12 m" and "12,5" fail, and an empty cell is no number.
bool ParseNumber(const std::string& Text, double& Value) {
  const std::string t = Trim(Text);
  if (t.empty()) return false;
  const char* first = t.data();
  if (*first == '+') ++first;
  const auto [end, ec] = std::from_chars(first, t.data() + t.size(), Value);
  return ec == std::errc() && end == t.data() + t.size();
}

std::string Describe(const TExpectedCell& Cell) {
  switch (Cell.Kind) {
    case TCellKind::Empty: return "an empty cell";
    case TCellKind::Text: return "text '" + Cell.Text + "'";
    case TCellKind::Number: {
      char buffer[64];
      // %.17g prints enough digits to tell any two doubles apart in a failure message.
      std::snprintf(buffer, sizeof buffer, "the number %.17g", Cell.Number);
      return buffer;
    }
  }
  return {};
}

// Empty expects no text at all; Text compares exactly; Number parses the read text and compares it
// with NearlyEqual.
bool CellMatches(const TExpectedCell& Expected, const std::string& Actual) {
  switch (Expected.Kind) {
    case TCellKind::Empty: return Actual.empty();
    case TCellKind::Text: return Actual == Expected.Text;
    case TCellKind::Number: {
      double value = 0;
      return ParseNumber(Actual, value) && NearlyEqual(value, Expected.Number);
    }
  }
  return false;
}

}  // namespace

// Version 2 logs get a generated header. For other versions only the hour and minute come from the
// first record and the rest of the header is left as constructed; with no records nothing is set.
TLogContent ContentOf(const TFlightGenOptions& Options, std::vector<TFlyOSDRecord> Records) {
  TLogContent content;
  content.Version = Options.Version;
  if (Options.Version == 2) {
    content.Header = GenerateFlightHeader(Options);
  } else if (!Records.empty()) {
    content.Header.Hour = Records.front().Hour;
    content.Header.Minute = Records.front().Minute;
  }
  content.Records = std::move(Records);
  return content;
}

// Rows 2 and 9 (indexes 1 and 8) stay empty; for versions below 2, rows 4, 5, 6 and 8 do as well.
TExpectedSheet ExpectedReport(const TLogContent& Content, const std::string& FileName) {
  const TFlyLogHeader& h = Content.Header;
  const bool full = Content.Version >= 2;
  // Ten header rows, indexes 0 to 9, so the first record lands at index 10 (row 11), where the
  // statistics formulas begin.
  TExpectedSheet sheet(10);
  sheet[0] = {Text("File Name:"), Text(FileName)};
  sheet[2] = {Text("Version:"), Text(std::to_string(Content.Version))};
  if (full) {
    sheet[3] = {Text("iSWVer:"), Text(std::to_string(h.iSWVer))};
    sheet[4] = {Text("iHWVer:"), Text(std::to_string(h.iHWVer))};
    sheet[5] = {Text("Date:"), Text(Padded(h.Year, 4) + "." + Padded(h.Month, 2) + "." + Padded(h.Day, 2))};
  }
  sheet[6] = {Text("Time:"), Text(TimeText(h.Hour, h.Minute, h.Second))};
  if (full) sheet[7] = {Text("Time Zone:"), Text(std::to_string(h.TimeZone))};
  for (const char* title : kTitles) sheet[9].push_back(Text(title));

  const size_t n = Content.Records.size();
  // Minimum and maximum start at infinity and minus infinity, so the first record sets both; sums
  // use long double to limit rounding over thousands of records.
  std::array<double, kValueColumns> min, max;
  std::array<long double, kValueColumns> sum{};
  min.fill(INFINITY);
  max.fill(-INFINITY);
  for (const TFlyOSDRecord& r : Content.Records) {
    const auto values = ShownValues(r);
    // Column A of a record row is its time, as text.
    std::vector<TExpectedCell> row = {Text(RecordTime(r))};
    for (int c = 1; c < kValueColumns; ++c) {
      row.push_back(Number(values[c]));
      min[c] = std::min(min[c], values[c]);
      max[c] = std::max(max[c], values[c]);
      sum[c] += values[c];
    }
    sheet.push_back(std::move(row));
  }
  // Statistics rows appear only for more than three records. With 4 records they are rows 15 to
  // 17, and AVG is the mean of the four values in each column.
  if (n > 3) {
    const char* labels[3] = {"MIN", "MAX", "AVG"};
    for (int k = 0; k < 3; ++k) {
      // Column B of a statistics row is a default-constructed cell and the values start at column
      // C, so State is not summarised.
      std::vector<TExpectedCell> row = {Text(labels[k]), {}};
      for (int c = 2; c < kValueColumns; ++c) {
        // The average divides the long double sum by n before rounding to double.
        const double value = k == 0 ? min[c] : k == 1 ? max[c] : static_cast<double>(sum[c] / n);
        row.push_back(Number(value));
      }
      sheet.push_back(std::move(row));
    }
  }
  return sheet;
}

// Zero-based column to letters: 0 is A, 25 is Z, and 27 gives c = 28, which yields B and then A,
// so "AB".
std::string ColumnName(int Column) {
  std::string name;
  for (int c = Column + 1; c > 0; c = (c - 1) / 26) name.insert(name.begin(), static_cast<char>('A' + (c - 1) % 26));
  return name;
}

::testing::AssertionResult SheetMatches(const TExpectedSheet& Expected, const TTable& Actual) {
  // A cell past the end of a row on either side counts as empty, so the check covers the union of
  // both shapes. A surplus read cell fails against the empty expectation, and a missing one is
  // read as "".
  const TExpectedCell empty;
  const std::string none;
  size_t rows = std::max(Expected.size(), Actual.size());
  std::ostringstream faults;
  int count = 0;
  for (size_t r = 0; r < rows; ++r) {
    const size_t cols = std::max(r < Expected.size() ? Expected[r].size() : 0, r < Actual.size() ? Actual[r].size() : 0);
    for (size_t c = 0; c < cols; ++c) {
      const TExpectedCell& want = r < Expected.size() && c < Expected[r].size() ? Expected[r][c] : empty;
      const std::string& got = r < Actual.size() && c < Actual[r].size() ? Actual[r][c] : none;
      if (CellMatches(want, got)) continue;
      // Only the first 12 differences are described, but count includes them all.
      if (++count <= 12) {
        faults << "\n  " << ColumnName(static_cast<int>(c)) << r + 1;
        // Indexes from 10 on are record and statistics rows, whose cells are labelled with their
        // column title.
        if (c < kValueColumns && r >= 10) faults << " (" << kTitles[c] << ")";
        faults << ": expected " << Describe(want) << ", read '" << got << "'";
      }
    }
  }
  if (count == 0) return ::testing::AssertionSuccess();
  if (count > 12) faults << "\n  ... " << count - 12 << " more";
  return ::testing::AssertionFailure() << count << " cell(s) differ:" << faults.str();
}

// With Column 2 and RecordCount 4 this accepts =MIN(C11:C14) or =min($C11:$C14): $ is optional on
// each column, the last row is 10 + RecordCount, and the whole formula must match. Any label other
// than MIN or MAX means AVERAGE.
bool IsStatisticsFormula(const std::string& Formula, const std::string& Label, int Column, int RecordCount) {
  const std::string function = Label == "MIN" ? "MIN" : Label == "MAX" ? "MAX" : "AVERAGE";
  const std::string col = "\\$?" + ColumnName(Column);
  const std::regex pattern("=" + function + "\\(" + col + "11:" + col + std::to_string(RecordCount + 10) + "\\)",
                           std::regex::icase);
  return std::regex_match(Formula, pattern);
}

// ---------------------------------------------------------------- the matrix of sample flights

TFlightGenOptions MatrixOptions(int Version, int Records) {
  // Only version 2 sets the date, the time, the time zone and the two version numbers, matching
  // ContentOf, which takes a header only from version 2 logs.
  TFlightGenOptions o;
  o.Version = Version;
  o.Records = Records;
  if (Version == 2) {
    o.Seed = 7;
    o.StartLat = -22.951916;
    o.StartLon = -43.210487;
    o.GroundAltitude = 700;
    o.Year = 2023, o.Month = 11, o.Day = 5;
    o.Hour = 23, o.Minute = 59, o.Second = 50;
    o.TimeZone = -3;
    o.SWVersion = 1207;
    o.HWVersion = 4;
  } else {
    o.Seed = 3;
    o.StartLat = 31.559;
    o.StartLon = 35.473;
    o.GroundAltitude = -400;  // the lowest the generator takes: altitudes stay below zero
    o.GroundTemperature = 0.5;
    o.ShortBlockEvery = 3;
  }
  return o;
}

// Two versions times six record counts give 12 flights. Counts 3 and 4 fall on either side of the
// statistics threshold in ExpectedReport, 0 covers a log with no flight, and 3000 a long one.
std::vector<TConvertedFlight> ConvertMatrix(const fs::path& Dir) {
  std::vector<TConvertedFlight> flights;
  for (int version : {1, 2}) {
    for (int records : {0, 1, 3, 4, 5, 3000}) {
      const TFlightGenOptions options = MatrixOptions(version, records);
      TConvertedFlight f;
      // The names contain spaces and non-ASCII letters, so both programs must handle such paths.
      f.Name = "Flug über den Säntis v" + std::to_string(version) + " n" + std::to_string(records);
      const std::vector<TFlyOSDRecord> generated = GenerateFlightRecords(options);
      f.Content = ContentOf(options, generated);
      f.Log = Dir / (f.Name + ".r");
      // The log's bytes and the expected content come from the same generated records, so both
      // describe one flight.
      WriteBytes(f.Log, EncodeFlightLog(options, generated));

      // Readers name what they write after the file's stem: every stem differs.
      const fs::path cliXml = Dir / (f.Name + " (ventorel).xml");
      const TRunResult cli = RunVentorel(f.Log.string(), cliXml.string());
      EXPECT_EQ(cli.ExitCode, 0) << "ventorel " << f.Log << " " << cliXml << "\n" << cli.Err;
      // Each entry pairs a label for failure messages with the file whose sheet is compared.
      f.Sheets.emplace_back("ventorel .xml", cliXml);

      std::vector<std::string> outputs = {(Dir / (f.Name + " (ventorel-export).xml")).string(),
                                          (Dir / (f.Name + " (ventorel-export, ods).ods")).string(),
                                          (Dir / (f.Name + " (ventorel-export).kml")).string()};
      const TRunResult batch = RunVentorelExport(f.Log.string(), outputs);
      if (records == 0) {
        // A log without a record holds no flight: ventorel-export writes nothing for it.
        EXPECT_EQ(batch.ExitCode, 1) << "ventorel-export " << f.Log << "\n" << batch.Err;
        for (const std::string& output : outputs) EXPECT_FALSE(fs::exists(output)) << output;
      } else {
        EXPECT_EQ(batch.ExitCode, 0) << "ventorel-export " << f.Log << "\n" << batch.Err;
        // The labels follow the order of outputs: xml, ods, then kml.
        f.Sheets.emplace_back("ventorel-export .xml", outputs[0]);
        f.Sheets.emplace_back("ventorel-export .ods", outputs[1]);
        f.Kml = outputs[2];
      }
      flights.push_back(std::move(f));
    }
  }
  return flights;
}

// ---------------------------------------------------------------- readers

namespace {

// Prepending a space lets the first attribute match too, and the - 1 undoes that shift. Example:
// in Col="2" Row="5", the name Row is found at 8 in the prefixed text, so begin is 8 + 6 - 1 = 13,
// and the result is "5".
std::string Attribute(const std::string& Attributes, const std::string& Name) {
  const std::string key = " " + Name + "=\"";
  const size_t at = (" " + Attributes).find(key);
  if (at == std::string::npos) return {};
  const size_t begin = at + key.size() - 1;
  const size_t end = Attributes.find('"', begin);
  return end == std::string::npos ? std::string() : Attributes.substr(begin, end - begin);
}

// The inverse of ColumnName: "AB" gives 1 * 26 + 2 - 1 = 27.
int ColumnIndex(const std::string& Letters) {
  int index = 0;
  for (char ch : Letters) index = index * 26 + (std::toupper(static_cast<unsigned char>(ch)) - 'A' + 1);
  return index - 1;
}

// Moves the relative parts of the A1 references of Formula by the given columns and rows.
std::string ShiftReferences(const std::string& Formula, int Columns, int Rows) {
  // The groups are an optional $, column letters, an optional $ and row digits; a $ marks that
  // part absolute, so it is kept as it is. Example: "=SUM(B2:$C$3)" moved by 1 column and 2 rows
  // gives "=SUM(C4:$C$3)".
  static const std::regex reference("(\\$?)([A-Za-z]{1,3})(\\$?)([0-9]+)");
  std::string out;
  auto begin = std::sregex_iterator(Formula.begin(), Formula.end(), reference);
  size_t last = 0;
  for (auto it = begin; it != std::sregex_iterator(); ++it) {
    const std::smatch& m = *it;
    const size_t pos = static_cast<size_t>(m.position(0));
    // A function name directly followed by digits does not occur; letters after other letters
    // belong to a name, not a reference.
    if (pos > 0 && std::isalpha(static_cast<unsigned char>(Formula[pos - 1]))) continue;
    // The text between references is copied unchanged, and any skipped match is copied with it.
    out += Formula.substr(last, pos - last);
    const int col = ColumnIndex(m[2].str()) + (m[1].length() ? 0 : Columns);
    const long row = std::stol(m[4].str()) + (m[3].length() ? 0 : Rows);
    out += m[1].str() + ColumnName(col) + m[3].str() + std::to_string(row);
    last = pos + static_cast<size_t>(m.length(0));
  }
  out += Formula.substr(last);
  return out;
}

// "LINESTRING Z (1 2 3,4 5 6)" gives Type "LINESTRING Z" and two points. A missing or unreadable
// coordinate becomes NaN, which never matches in SamePlace; text without parentheses yields only
// the Type.
std::vector<std::array<double, 3>> ParseWktPoints(const std::string& Wkt, std::string& Type) {
  std::vector<std::array<double, 3>> points;
  const size_t open = Wkt.find('(');
  const size_t close = Wkt.rfind(')');
  Type = Trim(Wkt.substr(0, open == std::string::npos ? Wkt.size() : open));
  if (open == std::string::npos || close == std::string::npos || close < open) return points;
  std::stringstream list(Wkt.substr(open + 1, close - open - 1));
  std::string tuple;
  while (std::getline(list, tuple, ',')) {
    std::stringstream parts(tuple);
    std::array<double, 3> p{NAN, NAN, NAN};
    std::string part;
    for (size_t i = 0; i < 3 && parts >> part; ++i)
      if (!ParseNumber(part, p[i])) p[i] = NAN;
    points.push_back(p);
  }
  return points;
}

std::string Lower(std::string S) {
  std::transform(S.begin(), S.end(), S.begin(), [](unsigned char c) { return std::tolower(c); });
  return S;
}

}  // namespace

// A formula cell whose text starts with "=" is recorded under its column and row. A later cell
// carrying the same ExprID but no formula text gets the first cell's text, with its relative
// references moved by the offset between the two cells.
TGnumericFormulas GnumericFormulas(const fs::path& File, const fs::path& WorkFile) {
  TGnumericFormulas result;
  result.Run = testsupport::GnumericToXml(File, WorkFile);
  const std::string xml = ReadBytes(WorkFile);
  struct TShared {
    int Col, Row;
    std::string Text;
  };
  std::map<std::string, TShared> shared;
  // Cells are <gnm:Cell attributes/> or <gnm:Cell attributes>text</gnm:Cell>; a plain scan, as a
  // regular expression is far too slow for a few thousand rows.
  const std::string open = "<gnm:Cell ", close = "</gnm:Cell>";
  for (size_t at = xml.find(open); at != std::string::npos; at = xml.find(open, at)) {
    const size_t tagEnd = xml.find('>', at);
    if (tagEnd == std::string::npos) break;
    // A '/' before '>' marks a self-closing cell, which has no text.
    const bool empty = xml[tagEnd - 1] == '/';
    const std::string attributes = xml.substr(at + open.size(), tagEnd - at - open.size() - (empty ? 1 : 0));
    std::string text;
    at = tagEnd + 1;
    if (!empty) {
      const size_t textEnd = xml.find(close, at);
      if (textEnd == std::string::npos) break;
      text = xml.substr(at, textEnd - at);
      at = textEnd + close.size();
    }
    const int col = std::stoi(Attribute(attributes, "Col"));
    const int row = std::stoi(Attribute(attributes, "Row"));
    const std::string exprId = Attribute(attributes, "ExprID");
    // A cell with a ValueType holds a value, not a formula, even if its text starts with '='.
    const bool formula = !text.empty() && text[0] == '=' && Attribute(attributes, "ValueType").empty();
    if (formula) {
      result.Formulas[{col, row}] = text;
      if (!exprId.empty()) shared[exprId] = {col, row, text};
    } else if (!exprId.empty()) {
      const auto def = shared.find(exprId);
      if (def == shared.end()) {
        result.Problems.push_back("shared formula " + exprId + " used before it is defined");
        // at already points past this cell, so the scan continues with the next one.
        continue;
      }
      result.Formulas[{col, row}] = ShiftReferences(def->second.Text, col - def->second.Col, row - def->second.Row);
    }
  }
  return result;
}

TKmlReading ReadKmlWithGdal(const fs::path& Kml, const std::string& Driver) {
  TKmlReading reading;
  // GDAL_SKIP turns off the other KML driver, so the requested one reads the file; LC_ALL fixes
  // the locale of the output.
  const std::string other = Driver == "KML" ? "LIBKML" : "KML";
  reading.Run = RunProgram({"ogr2ogr", "-f", "CSV", "/vsistdout/", Kml.string(), "-lco", "GEOMETRY=AS_WKT"}, {},
                           {"GDAL_SKIP=" + other, "LC_ALL=C.UTF-8"});
  const TTable table = ParseCsv(reading.Run.Out);
  if (table.empty()) return reading;
  std::map<std::string, size_t> columns;
  // Header names are lowercased, so lookups work whatever case the driver writes; a missing column
  // reads as "".
  for (size_t c = 0; c < table[0].size(); ++c) columns[Lower(table[0][c])] = c;
  auto field = [&](const std::vector<std::string>& Row, const std::string& Name) {
    const auto it = columns.find(Name);
    return it != columns.end() && it->second < Row.size() ? Row[it->second] : std::string();
  };
  for (size_t r = 1; r < table.size(); ++r) {
    TKmlFeature feature;
    feature.Name = field(table[r], "name");
    feature.Description = Trim(field(table[r], "description"));
    feature.AltitudeMode = field(table[r], "altitudemode");
    feature.Points = ParseWktPoints(field(table[r], "wkt"), feature.GeometryType);
    reading.Features.push_back(std::move(feature));
  }
  return reading;
}

namespace {

// lon, lat, altitude of a record as the KML must place it.
std::array<double, 3> PlaceOf(const TFlyOSDRecord& R) {
  // WKT gives x first, so the order is longitude, latitude, altitude.
  const auto v = ShownValues(R);
  return {v[3], v[2], v[4]};
}

bool SamePlace(const std::array<double, 3>& A, const std::array<double, 3>& B) {
  return NearlyEqual(A[0], B[0]) && NearlyEqual(A[1], B[1]) && NearlyEqual(A[2], B[2]);
}

std::string PlaceText(const std::array<double, 3>& P) {
  char buffer[96];
  std::snprintf(buffer, sizeof buffer, "(%.15g %.15g %.15g)", P[0], P[1], P[2]);
  return buffer;
}

}  // namespace

::testing::AssertionResult KmlShowsFlight(const TKmlReading& Reading, const TLogContent& Content) {
  const auto& records = Content.Records;
  const auto& f = Reading.Features;
  // Exactly three placemarks are expected, in order: start point, path, stop point. Every
  // difference is collected, so one failure reports them all.
  if (records.empty()) return ::testing::AssertionFailure() << "a flight without records has no KML";
  if (f.size() != 3)
    return ::testing::AssertionFailure() << "GDAL read " << f.size() << " placemarks instead of 3; its output:\n"
                                         << Reading.Run.Out << Reading.Run.Err;
  std::ostringstream faults;
  auto point = [&](const TKmlFeature& Feature, const char* Name, const std::string& Description,
                   const TFlyOSDRecord& At) {
    if (Feature.Name != Name) faults << "\n  placemark named '" << Feature.Name << "' where '" << Name << "' belongs";
    if (Feature.Description != Description)
      faults << "\n  " << Name << ": description '" << Feature.Description << "', expected '" << Description << "'";
    if (Feature.GeometryType != "POINT Z" || Feature.Points.size() != 1)
      faults << "\n  " << Name << ": geometry " << Feature.GeometryType << " of " << Feature.Points.size()
             << " points, expected one POINT Z";
    else if (!SamePlace(Feature.Points[0], PlaceOf(At)))
      faults << "\n  " << Name << ": at " << PlaceText(Feature.Points[0]) << ", expected " << PlaceText(PlaceOf(At));
  };
  // The start description is "Start time: hh:mm:ss<br>", with the date and another <br> added for
  // version 2 and later.
  std::string start = "Start time: " + RecordTime(records.front()) + "<br>";
  if (Content.Version >= 2) {
    const TFlyLogHeader& h = Content.Header;
    start += "Date: " + Padded(h.Year, 4) + "." + Padded(h.Month, 2) + "." + Padded(h.Day, 2) + "<br>";
  }
  point(f[0], "Start point", start, records.front());

  const TKmlFeature& path = f[1];
  if (path.Name != "Flight path") faults << "\n  path placemark named '" << path.Name << "'";
  // An empty altitude mode is accepted; any other value must be absolute.
  if (!path.AltitudeMode.empty() && path.AltitudeMode != "absolute")
    faults << "\n  path altitude mode '" << path.AltitudeMode << "', expected 'absolute'";
  if (path.GeometryType != "LINESTRING Z" || path.Points.size() != records.size()) {
    faults << "\n  path: geometry " << path.GeometryType << " of " << path.Points.size() << " points, expected "
           << "LINESTRING Z of " << records.size();
  } else {
    int wrong = 0;
    for (size_t i = 0; i < records.size(); ++i) {
      if (SamePlace(path.Points[i], PlaceOf(records[i]))) continue;
      // At most five wrong path points are listed, and the rest are counted.
      if (++wrong <= 5)
        faults << "\n  path point " << i + 1 << " at " << PlaceText(path.Points[i]) << ", expected "
               << PlaceText(PlaceOf(records[i]));
    }
    if (wrong > 5) faults << "\n  ... " << wrong - 5 << " more path points differ";
  }

  // Unlike the start description, the stop description has no trailing <br>.
  point(f[2], "Stop point", "Stop time: " + RecordTime(records.back()), records.back());
  if (faults.str().empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "the KML reads differently:" << faults.str();
}

}  // namespace interop
