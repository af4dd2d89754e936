/*
 * Turns a flight's values into readable text: fixed decimals without a negative zero, lengths
 * switching from metres to kilometres, quantities followed by the unit of their record field,
 * "hh:mm:ss" clocks, one-line file names and CSV fields. The helpers are independent of one
 * another and keep no state.
 */
#include "export/valuetext.h"

#include <charconv>
#include <string_view>

#include "base/numtext.h"
#include "export/flyreport.h"
#include "flightlog/recordfields.h"

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD
// Lengths from this on read as kilometres: it is where 0.1 m rounding would show "1000.0 m".
constexpr double kKilometreFrom = 999.95;

// Text followed by the unit of Field, when it has one.
std::string WithUnit(std::string Text, TRecordField Field) {
  const std::string_view unit = RecordFieldInfo(Field).Unit;
  if (!unit.empty()) (Text += ' ') += unit;
  return Text;
}

}  // namespace

std::string FixedText(double Value, int Decimals) {
  char text[400];  // the largest double in fixed notation with a few decimals
  const std::to_chars_result result = std::to_chars(text, text + sizeof text, Value, std::chars_format::fixed, Decimals);
  std::string out(text, result.ptr);
  // Rounding can leave a sign on a zero: -0.04 to one decimal gives "-0.0", which has no digit 1
  // to 9, so the minus is dropped.
  if (out.starts_with('-') && out.find_first_of("123456789") == std::string::npos) out.erase(0, 1);
  return out;
}

std::string LengthText(double Metres) {
  // 1234 m gives "1.23 km" and 999.9 m gives "999.9 m".
  if (Metres >= kKilometreFrom) return FixedText(Metres / 1000, 2) + " km";
  return FixedText(Metres, 1) + " m";
}

std::string AltitudeText(double Metres) { return WithUnit(FixedText(Metres, 1), TRecordField::Altitude); }
std::string SpeedText(double Speed) { return WithUnit(FixedText(Speed, 1), TRecordField::Speed); }
std::string VoltageText(double Volts) { return WithUnit(FixedText(Volts, 1), TRecordField::BatVol); }
std::string CurrentText(double Amperes) { return WithUnit(FixedText(Amperes, 1), TRecordField::BatCur); }
std::string TemperatureText(int Celsius) { return WithUnit(IntText(Celsius), TRecordField::Temperature); }

std::string TimeOfDayText(int32_t Seconds) {
  std::string text;
  AppendTimeOfDay(text, Seconds);
  return text;
}

void AppendTimeOfDay(std::string& Out, int32_t Seconds) {
  char text[3 * ZeroPaddedMaxLength(2)];
  char* end = PutZeroPadded(text, Seconds / 3600, 2);
  *end++ = ':';
  // Minutes come from the whole count modulo 60: 3725 s gives 01:02:05.
  end = PutZeroPadded(end, Seconds / 60 % 60, 2);
  *end++ = ':';
  end = PutZeroPadded(end, Seconds % 60, 2);
  Out.append(text, end);
}

std::string OneLineFileName(std::string_view Name) {
  std::string text;
  for (const char c : DisplayableFileName(Name)) {
    // DisplayableFileName keeps tab, CR and LF, so they are replaced here to keep the name on one
    // line.
    if (c == '\t' || c == '\r' || c == '\n') {
      text += kReplacement;
    } else {
      text += c;
    }
  }
  return text;
}

std::string CsvField(const std::string& Text) {
  if (Text.find_first_of(",\"\r\n") == std::string::npos) return Text;
  std::string quoted = "\"";
  for (const char c : Text) {
    // Each quote is doubled inside the quoted field: a"b becomes "a""b".
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + '"';
}
