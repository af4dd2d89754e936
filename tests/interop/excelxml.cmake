# Excel 2003 XML files opened by LibreOffice Calc (headless) and gnumeric's ssconvert; each
# reader's checks are skipped, with a message, where that program is not installed.
include(${CMAKE_SOURCE_DIR}/tests/common/testsupport.cmake)
ventorel_add_gtest(test_interop_excelxml
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_excelxml_interop.cpp
  LIBS tabulon_excelxml ventorel_testsupport)
