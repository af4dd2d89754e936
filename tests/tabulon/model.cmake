ventorel_add_gtest(test_tabulon_model
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_model.cpp
          ${CMAKE_CURRENT_LIST_DIR}/test_gridstorage.cpp
  LIBS tabulon_model)
