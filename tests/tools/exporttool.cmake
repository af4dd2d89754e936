include(${CMAKE_SOURCE_DIR}/tests/common/testsupport.cmake)
ventorel_add_gtest(test_exporttool
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_exporttool.cpp
  LIBS flightgen ventorel_testsupport ventorel_version nlohmann_json::nlohmann_json)
target_compile_definitions(test_exporttool PRIVATE VENTOREL_EXPORT_PROGRAM="$<TARGET_FILE:ventorel-export>")
add_dependencies(test_exporttool ventorel-export)
