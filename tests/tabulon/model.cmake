ventorel_add_gtest(test_tabulon_model
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/model_test.cpp
  LIBS tabulon_model)
