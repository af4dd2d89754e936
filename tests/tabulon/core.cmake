# What the parts of the spreadsheet library share: persistent objects, components, date-times.
include(${CMAKE_SOURCE_DIR}/tests/common/testsupport.cmake)
ventorel_add_gtest(test_tabulon_core
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_core.cpp
  LIBS tabulon_core ventorel_testsupport)
