ventorel_add_gtest(test_tabulon_styles
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_styles.cpp
  LIBS tabulon_styles)
