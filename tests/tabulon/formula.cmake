ventorel_add_gtest(test_tabulon_formula
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_formula.cpp
  LIBS tabulon_formula)
