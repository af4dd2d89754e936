# Cost of a report-sized sheet: resize time and resident bytes per cell.
if(NOT TARGET benchmark::benchmark)
  find_package(benchmark REQUIRED)
endif()
add_executable(bench_model ${CMAKE_CURRENT_LIST_DIR}/model_bench.cpp)
target_link_libraries(bench_model PRIVATE tabulon_model benchmark::benchmark)
ventorel_warnings(bench_model)
