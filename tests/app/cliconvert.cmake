if(TARGET ventorel_cli)
  include(${CMAKE_SOURCE_DIR}/tests/common/testsupport.cmake)
  ventorel_add_gtest(test_cliconvert
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_cliconvert.cpp ${CMAKE_SOURCE_DIR}/tests/export/exportfixture.cpp
    LIBS ventorel_cli flightgen ventorel_testsupport)
endif()
# The entry's decision, and the program run without a window system.
if(TARGET ventorel_entry AND TARGET ventorel)
  ventorel_add_gtest(test_entry
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_entry.cpp
    LIBS ventorel_entry flightgen ventorel_testsupport)
  target_compile_definitions(test_entry PRIVATE VENTOREL_PROGRAM="$<TARGET_FILE:ventorel>")
  add_dependencies(test_entry ventorel)
endif()
# Every front end of the command line writes the same bytes, pinned for a table of logs.
if(TARGET ventorel AND TARGET ventorel-export)
  ventorel_add_gtest(test_frontends
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_frontends.cpp
    LIBS flightgen ventorel_testsupport)
  target_compile_definitions(test_frontends PRIVATE VENTOREL_PROGRAM="$<TARGET_FILE:ventorel>"
                             VENTOREL_EXPORT_PROGRAM="$<TARGET_FILE:ventorel-export>")
  add_dependencies(test_frontends ventorel ventorel-export)
endif()
