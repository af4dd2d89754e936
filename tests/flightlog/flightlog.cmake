ventorel_add_gtest(test_flightlog
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_flylog.cpp
          ${CMAKE_CURRENT_LIST_DIR}/test_flydisplay.cpp
  LIBS flightlog)
