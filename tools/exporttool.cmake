# ventorel-export: the command-line export tool for users and scripts.
if(NOT TARGET CLI11::CLI11)
  find_package(CLI11 CONFIG REQUIRED)
endif()
add_executable(ventorel-export
  ${CMAKE_CURRENT_LIST_DIR}/batchconversion.cpp
  ${CMAKE_CURRENT_LIST_DIR}/exporttool.cpp
  ${CMAKE_CURRENT_LIST_DIR}/singleconversion.cpp
  ${CMAKE_CURRENT_LIST_DIR}/summarycommand.cpp)
target_link_libraries(ventorel-export PRIVATE ventorel_export ventorel_version CLI11::CLI11)
ventorel_warnings(ventorel-export)
