# bench_summary: the flight summary of 100,000- and 1,000,000-record flights, and where its time goes.
if(NOT TARGET benchmark::benchmark)
  find_package(benchmark REQUIRED)
endif()
add_executable(bench_summary ${CMAKE_CURRENT_LIST_DIR}/summary_bench.cpp)
target_link_libraries(bench_summary PRIVATE ventorel_export flightgen benchmark::benchmark)
ventorel_warnings(bench_summary)
