include(${CMAKE_SOURCE_DIR}/tests/common/testsupport.cmake)
ventorel_add_gtest(test_base
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_base.cpp
          ${CMAKE_CURRENT_LIST_DIR}/test_blockstream.cpp
  LIBS ventorel_base ventorel_testsupport)
