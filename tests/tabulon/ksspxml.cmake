ventorel_add_gtest(test_tabulon_ksspxml
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_ksspxml.cpp
  LIBS tabulon_xml)
