// The KML flight paths of sample flights as GDAL reads them, through both of its KML drivers:
// start point, a path of every record with its altitude, and stop point.
#include <gtest/gtest.h>

#include "tests/interop/report_fixture.h"

namespace interop {
namespace {

class GdalReadsKml : public ::testing::TestWithParam<std::string> {};

TEST_P(GdalReadsKml, StartPointPathWithAltitudesAndStopPointOfEveryFlight) {
  INTEROP_REQUIRE_PROGRAM("ogr2ogr");
  const std::string driver = GetParam();
  const TRunResult formats = RunProgram({"ogrinfo", "--formats"});
  if (formats.Out.find("  " + driver + " -vector-") == std::string::npos)
    GTEST_SKIP() << "GDAL has no " << driver << " driver here; not checked";

  TTempDir dir;
  const std::vector<TConvertedFlight> flights = ConvertMatrix(dir.Path());
  for (const TConvertedFlight& f : flights) {
    if (f.Kml.empty()) continue;
    SCOPED_TRACE(f.Name);
    ASSERT_TRUE(fs::exists(f.Kml));
    const TKmlReading reading = ReadKmlWithGdal(f.Kml, driver);
    EXPECT_EQ(reading.Run.ExitCode, 0) << reading.Run.Err;
    EXPECT_TRUE(KmlShowsFlight(reading, f.Content));
  }
}

INSTANTIATE_TEST_SUITE_P(Drivers, GdalReadsKml, ::testing::Values("LIBKML", "KML"),
                         [](const ::testing::TestParamInfo<std::string>& Info) { return Info.param; });

}  // namespace
}  // namespace interop
