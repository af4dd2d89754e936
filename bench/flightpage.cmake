# bench_flightpage: the flight page of a 1,000,000-record flight and of a log whose mode flickers
# (100,000 events), written to a file, with each page's size; and the parts of its time.
if(NOT TARGET benchmark::benchmark)
  find_package(benchmark REQUIRED)
endif()
add_executable(bench_flightpage ${CMAKE_CURRENT_LIST_DIR}/flightpage_bench.cpp)
target_link_libraries(bench_flightpage PRIVATE ventorel_export flightgen benchmark::benchmark)
ventorel_warnings(bench_flightpage)
