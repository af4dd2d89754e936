# Interop tests: the built programs convert sample flights, and LibreOffice Calc, gnumeric and
# GDAL read the results back. A reader that is not installed makes its tests skip.
include(${CMAKE_SOURCE_DIR}/tests/common/testsupport.cmake)
ventorel_add_gtest(test_interop_report
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/report_fixture.cpp
          ${CMAKE_CURRENT_LIST_DIR}/test_report_readers.cpp
          ${CMAKE_CURRENT_LIST_DIR}/test_report_kml.cpp
          ${CMAKE_CURRENT_LIST_DIR}/test_report_newuser.cpp
  LIBS flightgen ventorel_testsupport)
target_include_directories(test_interop_report PRIVATE ${CMAKE_SOURCE_DIR})
target_compile_definitions(test_interop_report PRIVATE
  VENTOREL_EXPORT_PROGRAM="$<TARGET_FILE:ventorel-export>")
add_dependencies(test_interop_report ventorel-export)

# `ventorel LOG OUT.xml` runs as the real program when the window application is built; otherwise
# its conversion runs in the test process.
if(TARGET ventorel)
  target_compile_definitions(test_interop_report PRIVATE VENTOREL_PROGRAM="$<TARGET_FILE:ventorel>")
  add_dependencies(test_interop_report ventorel)
elseif(TARGET ventorel_cli)
  target_link_libraries(test_interop_report PRIVATE ventorel_cli)
else()
  target_sources(test_interop_report PRIVATE ${CMAKE_SOURCE_DIR}/app/cliconvert.cpp)
  target_link_libraries(test_interop_report PRIVATE ventorel_export)
endif()

# Label the discovered tests "interop" (ctest -L interop) and give LibreOffice time to start.
set(_interop_props "${CMAKE_CURRENT_BINARY_DIR}/test_interop_report_props.cmake")
file(WRITE "${_interop_props}"
  "if(test_interop_report_TESTS)\n"
  "  set_tests_properties(\${test_interop_report_TESTS} PROPERTIES LABELS interop TIMEOUT 900)\n"
  "endif()\n")
set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${_interop_props}")
