# The GPX track read by GDAL's ogrinfo and converted by gpsbabel, and the CSV opened by LibreOffice
# Calc (headless); each reader's test is skipped, with a message, where that program is not
# installed.
include(${CMAKE_SOURCE_DIR}/tests/common/testsupport.cmake)
ventorel_add_gtest(test_interop_tracks
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_tracks_interop.cpp
  LIBS ventorel_export flightgen ventorel_testsupport)
