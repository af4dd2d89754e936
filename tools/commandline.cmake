# What the command-line tools share: parsing with CLI11 and their exit codes.
if(NOT TARGET CLI11::CLI11)
  find_package(CLI11 CONFIG REQUIRED)
endif()
add_library(ventorel_toolcli STATIC ${CMAKE_CURRENT_LIST_DIR}/commandline.cpp)
target_include_directories(ventorel_toolcli PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(ventorel_toolcli PUBLIC CLI11::CLI11)
ventorel_warnings(ventorel_toolcli)
