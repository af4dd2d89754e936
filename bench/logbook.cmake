# bench_logbook: the logbook of 200 logs of 3,600 records with their flight pages, one and two jobs.
if(NOT TARGET benchmark::benchmark)
  find_package(benchmark REQUIRED)
endif()
add_executable(bench_logbook ${CMAKE_CURRENT_LIST_DIR}/logbook_bench.cpp)
target_link_libraries(bench_logbook PRIVATE ventorel_exportforms flightgen benchmark::benchmark)
ventorel_warnings(bench_logbook)
