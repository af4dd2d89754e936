# bench_decode: speed of the .r reader from memory and from a cached file.
if(NOT TARGET benchmark::benchmark)
  find_package(benchmark REQUIRED)
endif()
add_executable(bench_decode ${CMAKE_CURRENT_LIST_DIR}/decode.cpp)
target_link_libraries(bench_decode PRIVATE flightgen flightlog benchmark::benchmark)
ventorel_warnings(bench_decode)
