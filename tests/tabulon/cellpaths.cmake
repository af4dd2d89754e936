# The cells of both spreadsheet writers against the element calls they stand for.
ventorel_add_gtest(test_tabulon_cellpaths
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_cellpaths.cpp
  LIBS tabulon_excelxml tabulon_ods)
