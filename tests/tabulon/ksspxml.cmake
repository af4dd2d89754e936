include(${CMAKE_SOURCE_DIR}/tests/common/testsupport.cmake)
ventorel_add_gtest(test_tabulon_ksspxml
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_ksspxml.cpp
  LIBS tabulon_xml ventorel_testsupport)
