# Excel 2003 XML writer: byte forms of the document and the styles section, file results and
# atomic replacement; libxml2 checks that every document parses.
include(${CMAKE_SOURCE_DIR}/tests/common/testsupport.cmake)
ventorel_add_gtest(test_tabulon_excelxml
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_excelxml.cpp
          ${CMAKE_CURRENT_LIST_DIR}/test_excelstyles.cpp
  LIBS tabulon_excelxml ventorel_testsupport)
