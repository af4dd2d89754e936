# The sample flight log generator: a library for tests and benchmarks, and a command-line tool.
add_library(flightgen STATIC ${CMAKE_CURRENT_LIST_DIR}/flightgen.cpp)
target_link_libraries(flightgen PUBLIC flightlog)
ventorel_warnings(flightgen)

add_executable(ventorel-flightgen ${CMAKE_CURRENT_LIST_DIR}/flightgen_main.cpp)
target_link_libraries(ventorel-flightgen PRIVATE flightgen ventorel_version ventorel_toolcli)
ventorel_warnings(ventorel-flightgen)
