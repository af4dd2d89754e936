if(TARGET ventorel_cli)
  include(${CMAKE_SOURCE_DIR}/tests/common/testsupport.cmake)
  ventorel_add_gtest(test_cliconvert
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_cliconvert.cpp ${CMAKE_SOURCE_DIR}/tests/export/exportfixture.cpp
    LIBS ventorel_cli flightgen ventorel_testsupport)
endif()
