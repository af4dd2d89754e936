# The command-line conversion, without Qt, and the entry's decision over the command line, on Qt
# Core only (no window system): both linked into the `ventorel` program and testable without a
# display.
add_library(ventorel_cli STATIC ${CMAKE_CURRENT_LIST_DIR}/cliconvert.cpp)
target_link_libraries(ventorel_cli PUBLIC ventorel_export)
ventorel_warnings(ventorel_cli)

find_package(Qt6 REQUIRED COMPONENTS Core)
add_library(ventorel_entry STATIC ${CMAKE_CURRENT_LIST_DIR}/commandline.cpp)
target_link_libraries(ventorel_entry PUBLIC ventorel_cli ventorel_version Qt6::Core)
ventorel_warnings(ventorel_entry)
