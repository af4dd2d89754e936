// The fields of a flight record as every output names and shows them: one table for the charts,
// the report, the CSV, the GPX and the summary texts.
//
// A field's shown value is its stored integer over its divisor (1 for whole numbers, 10 for
// tenths, 1,000,000 for micro-degrees); the temperature's stored integer is already the shown
// one (ShownTemperature). Its text is PutShownQuotient(Out, Raw(Record), Divisor).
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "flightlog/flydisplay.h"
#include "flightlog/flylog.h"

enum class TRecordField {
  State,
  Latitude,
  Longitude,
  Altitude,
  Speed,
  Azimuth,
  Temperature,
  RotateSpeed,
  BatVol,
  BatVideo,
  BatCur,
  FlyMode,
};

struct TRecordFieldInfo {
  TRecordField Field;
  std::string_view ReportTitle;  // the report's column title: "MSL_Altitude"
  std::string_view ChartTitle;   // the chart series' title: "MSL Altitude"; "" for a field not charted
  std::string_view CsvName;      // the CSV column: "altitude_m"
  std::string_view Unit;         // "m", "V", "°C"...; "" where the log names none (speed) or it has none
  int64_t Divisor;               // 1, kTenthsDivisor or kDegreesDivisor
  int64_t (*Raw)(const TFlyOSDRecord&);
};

// The twelve number fields in the report's column order (columns 1 to 12), each at the index of
// its enumerator. In the header, so that a loop over it compiles to the plain field reads.
inline constexpr std::array<TRecordFieldInfo, 12> kRecordFields = {{
    {TRecordField::State, "State", "", "state", "", 1, [](const TFlyOSDRecord& R) -> int64_t { return R.State; }},
    {TRecordField::Latitude, "Latitude", "", "latitude", "°", kDegreesDivisor,
     [](const TFlyOSDRecord& R) -> int64_t { return R.Latitude; }},
    {TRecordField::Longitude, "longitude", "", "longitude", "°", kDegreesDivisor,
     [](const TFlyOSDRecord& R) -> int64_t { return R.Longitude; }},
    {TRecordField::Altitude, "MSL_Altitude", "MSL Altitude", "altitude_m", "m", kTenthsDivisor,
     [](const TFlyOSDRecord& R) -> int64_t { return R.MSL_Altitude; }},
    {TRecordField::Speed, "Speed", "Speed", "speed", "", kTenthsDivisor,
     [](const TFlyOSDRecord& R) -> int64_t { return R.Speed; }},
    {TRecordField::Azimuth, "Azimuth", "", "azimuth_deg", "°", kTenthsDivisor,
     [](const TFlyOSDRecord& R) -> int64_t { return R.Azimuth; }},
    {TRecordField::Temperature, "Temperature", "Temperature", "temperature_c", "°C", 1,
     [](const TFlyOSDRecord& R) -> int64_t { return ShownTemperature(R.Temperature); }},
    {TRecordField::RotateSpeed, "RotateSpeed", "", "rotate_speed", "", 1,
     [](const TFlyOSDRecord& R) -> int64_t { return R.RotateSpeed; }},
    {TRecordField::BatVol, "SYSBatVol", "SysBatVoltage", "battery_v", "V", kTenthsDivisor,
     [](const TFlyOSDRecord& R) -> int64_t { return R.SYSBatVol; }},
    {TRecordField::BatVideo, "SYSBatVideo", "SysBatVideo", "video_battery_v", "V", kTenthsDivisor,
     [](const TFlyOSDRecord& R) -> int64_t { return R.SYSBatVideo; }},
    {TRecordField::BatCur, "SYSBatCur", "SysBatCur", "current_a", "A", kTenthsDivisor,
     [](const TFlyOSDRecord& R) -> int64_t { return R.SYSBatCur; }},
    {TRecordField::FlyMode, "FlyMode", "", "fly_mode", "", 1, [](const TFlyOSDRecord& R) -> int64_t { return R.FlyMode; }},
}};

constexpr const TRecordFieldInfo& RecordFieldInfo(TRecordField Field) { return kRecordFields[static_cast<size_t>(Field)]; }

// The six charted quantities in the chart's series order: MSL Altitude, Speed, SysBatVoltage,
// SysBatCur, SysBatVideo, Temperature.
inline constexpr std::array<TRecordField, 6> kChartFields = {TRecordField::Altitude, TRecordField::Speed,
                                                            TRecordField::BatVol,   TRecordField::BatCur,
                                                            TRecordField::BatVideo, TRecordField::Temperature};

// The record's time of day column: its report title and CSV name.
inline constexpr std::string_view kRecordTimeTitle = "Time";
inline constexpr std::string_view kRecordTimeCsvName = "time";

// The shown value of Field: RawOf / Divisor in extended precision, rounded once (ShownQuotient).
double ShownValue(const TFlyOSDRecord& Record, const TRecordFieldInfo& Field);
