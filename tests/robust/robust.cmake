# Robustness tests: failing saves and conversions, odd inputs, and the faults the fuzz targets found.
include(${CMAKE_SOURCE_DIR}/tests/common/testsupport.cmake)
ventorel_add_gtest(test_robust
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/robustfixture.cpp
          ${CMAKE_CURRENT_LIST_DIR}/test_failures.cpp
          ${CMAKE_CURRENT_LIST_DIR}/test_oddinputs.cpp
          ${CMAKE_CURRENT_LIST_DIR}/test_findings.cpp
  LIBS ventorel_export flightgen ventorel_testsupport)
target_compile_definitions(test_robust PRIVATE VENTOREL_EXPORT_PROGRAM="$<TARGET_FILE:ventorel-export>")
add_dependencies(test_robust ventorel-export)
# The command-line conversion is part of the window program's build.
if(TARGET ventorel_cli)
  target_link_libraries(test_robust PRIVATE ventorel_cli)
  target_compile_definitions(test_robust PRIVATE VENTOREL_HAVE_CLI)
endif()
