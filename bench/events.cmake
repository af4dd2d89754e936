# bench_events: the events of 100,000- and 1,000,000-record flights, of a log whose mode flickers at
# every record, and the texts of 100,000 events.
if(NOT TARGET benchmark::benchmark)
  find_package(benchmark REQUIRED)
endif()
add_executable(bench_events ${CMAKE_CURRENT_LIST_DIR}/events_bench.cpp)
target_link_libraries(bench_events PRIVATE ventorel_export flightgen benchmark::benchmark)
ventorel_warnings(bench_events)
