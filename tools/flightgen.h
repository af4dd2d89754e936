// A generator of plausible sample flight logs (.r): take-off, climb, circuits around the start
// point, return, descent and landing, with battery sag under load and a drifting temperature.
// Deterministic for a given set of options (seed included).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "flightlog/flylog.h"

struct TFlightGenOptions {
  int Version = 2;           // 2: header block first; any other tag: record blocks only
  int32_t Records = 2400;    // two records a second: 2400 is 20 minutes
  uint32_t Seed = 1;
  double StartLat = 47.397742;  // degrees
  double StartLon = 8.545594;   // degrees
  double GroundAltitude = 430.0;  // metres above sea level
  double GroundTemperature = 2.0;  // degrees Celsius; cooler aloft and later, so it goes below zero
  int Year = 2024, Month = 6, Day = 15;
  int Hour = 10, Minute = 30, Second = 0;
  int TimeZone = 2;  // hours from UTC, stored in the header
  uint16_t SWVersion = 112;
  uint16_t HWVersion = 3;
  // Every n-th record block carries only ShortBlockRecords records (0: all blocks full).
  // The last block holds what is left either way.
  int ShortBlockEvery = 0;
  int ShortBlockRecords = 9;
  // End the file right after the last record instead of filling its block to 512 bytes.
  bool CutLastFiller = false;
};

// Throws std::invalid_argument for options that cannot describe a log (negative record count,
// version outside 0..255, date or time fields out of range, short blocks outside 0..17).
void CheckFlightGenOptions(const TFlightGenOptions& Options);

// The records of the flight, one per half second.
std::vector<TFlyOSDRecord> GenerateFlightRecords(const TFlightGenOptions& Options);
// The log header a version 2 log stores.
TFlyLogHeader GenerateFlightHeader(const TFlightGenOptions& Options);
// The bytes of a log holding Records, laid out as Options say (version, short blocks, cut).
std::string EncodeFlightLog(const TFlightGenOptions& Options, const std::vector<TFlyOSDRecord>& Records);
// GenerateFlightRecords and EncodeFlightLog in one.
std::string GenerateFlightLog(const TFlightGenOptions& Options);
