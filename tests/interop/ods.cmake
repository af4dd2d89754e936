# .ods files opened by LibreOffice Calc (headless) and gnumeric's ssconvert; each reader's checks
# are skipped, with a message, where that program is not installed.
include(${CMAKE_SOURCE_DIR}/tests/common/testsupport.cmake)
ventorel_add_gtest(test_interop_ods
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_ods_interop.cpp
  LIBS tabulon_ods ventorel_testsupport)
