# Rich cell text to XML character data; libxml2 checks that the results parse.
include(${CMAKE_SOURCE_DIR}/tests/common/testsupport.cmake)
ventorel_add_gtest(test_tabulon_richtext
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_richtext.cpp
  LIBS tabulon_richtext ventorel_testsupport)
