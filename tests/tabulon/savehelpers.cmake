ventorel_add_gtest(test_tabulon_savehelpers
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_savehelpers.cpp
  LIBS tabulon_savehelpers)
