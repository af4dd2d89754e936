# The command-line conversion, without Qt, linked into the `ventorel` program.
add_library(ventorel_cli STATIC ${CMAKE_CURRENT_LIST_DIR}/cliconvert.cpp)
target_link_libraries(ventorel_cli PUBLIC ventorel_export)
ventorel_warnings(ventorel_cli)
