# ventorel-export: the command-line export tool for users and scripts. Its forms (one log, many
# logs, summaries) are a library that the benchmarks link too.
if(NOT TARGET CLI11::CLI11)
  find_package(CLI11 CONFIG REQUIRED)
endif()
add_library(ventorel_exportforms STATIC
  ${CMAKE_CURRENT_LIST_DIR}/batchconversion.cpp
  ${CMAKE_CURRENT_LIST_DIR}/singleconversion.cpp
  ${CMAKE_CURRENT_LIST_DIR}/summarycommand.cpp)
target_link_libraries(ventorel_exportforms PUBLIC ventorel_export)
ventorel_warnings(ventorel_exportforms)

add_executable(ventorel-export ${CMAKE_CURRENT_LIST_DIR}/exporttool.cpp)
target_link_libraries(ventorel-export PRIVATE ventorel_exportforms ventorel_version CLI11::CLI11)
ventorel_warnings(ventorel-export)
