// Shared fixtures of the export tests: records built in code and the shared file and archive
// helpers.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "flightlog/flylog.h"
#include "tests/common/files.h"
#include "tests/common/zipfile.h"

class TTABULON;

// A record whose shown values are easy to check: latitude/longitude in micro-degrees, altitude,
// speed and the battery values in tenths.
TFlyOSDRecord MakeRecord(int Index, int32_t Latitude = -33868800, int32_t Longitude = 151209300,
                         int32_t Altitude = 585);

// A header of a version 2 log.
TFlyLogHeader MakeHeader();

using testsupport::ReadBytes;
using testsupport::ReadZipEntry;
using testsupport::TTempDir;
using testsupport::WriteBytes;
