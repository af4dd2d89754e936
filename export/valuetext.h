// Readable texts of a flight's values, shared by the texts of the summary (export/summarytext.h)
// and of the events (export/eventtext.h) so that a value reads the same in both: the decimals
// and units of each quantity, times of day, a log's name on one line and a CSV field.
//
// Number texts never depend on the locale.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Value rounded to Decimals decimals, with no minus sign when it rounds to zero ("-0.0").
std::string FixedText(double Value, int Decimals);

// Quantities for reading. Lengths in metres to 0.1 m, from 1 km on in kilometres to 0.01 km
// ("1.23 km"); altitudes and heights in metres, the speed (in the log's own unit, which the format
// does not name), volts and amperes to one decimal, temperatures whole; each with the unit of its
// record field.
std::string LengthText(double Metres);
std::string AltitudeText(double Metres);
std::string SpeedText(double Speed);
std::string VoltageText(double Volts);
std::string CurrentText(double Amperes);
std::string TemperatureText(int Celsius);

// "hh:mm:ss" of a valid time of day in seconds since midnight.
std::string TimeOfDayText(int32_t Seconds);
void AppendTimeOfDay(std::string& Out, int32_t Seconds);

// A log's name as one line of readable text (summaries, events, messages on standard error): as
// in the report (DisplayableFileName), and tab, CR and LF as U+FFFD too.
std::string OneLineFileName(std::string_view Name);

// Text as a CSV field (RFC 4180): quoted when it holds a comma, a quote, CR or LF, its quotes
// doubled.
std::string CsvField(const std::string& Text);
