include(${CMAKE_SOURCE_DIR}/tests/common/testsupport.cmake)
ventorel_add_gtest(test_flightgen
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_flightgen.cpp
  LIBS flightgen ventorel_testsupport)
target_compile_definitions(test_flightgen PRIVATE VENTOREL_FLIGHTGEN="$<TARGET_FILE:ventorel-flightgen>")
add_dependencies(test_flightgen ventorel-flightgen)
