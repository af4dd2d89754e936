# ventorel-export: the command-line export tool for users and scripts. Its forms (one log, many
# logs, summaries, events, the logbook) are a library that the benchmarks link too.
add_library(ventorel_exportforms STATIC
  ${CMAKE_CURRENT_LIST_DIR}/batchconversion.cpp
  ${CMAKE_CURRENT_LIST_DIR}/eventscommand.cpp
  ${CMAKE_CURRENT_LIST_DIR}/flightreading.cpp
  ${CMAKE_CURRENT_LIST_DIR}/logbookcommand.cpp
  ${CMAKE_CURRENT_LIST_DIR}/perlogcommand.cpp
  ${CMAKE_CURRENT_LIST_DIR}/singleconversion.cpp
  ${CMAKE_CURRENT_LIST_DIR}/summarycommand.cpp)
target_link_libraries(ventorel_exportforms PUBLIC ventorel_export ventorel_toolcli)
ventorel_warnings(ventorel_exportforms)

add_executable(ventorel-export ${CMAKE_CURRENT_LIST_DIR}/exporttool.cpp)
target_link_libraries(ventorel-export PRIVATE ventorel_exportforms ventorel_version)
ventorel_warnings(ventorel-export)
