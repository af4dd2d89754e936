# bench_excelxml: saving a report-shaped sheet as Excel 2003 XML against libxml2's xmlTextWriter
# writing the same elements; prints the throughput ratio.
if(NOT TARGET benchmark::benchmark)
  find_package(benchmark REQUIRED)
endif()
find_package(LibXml2 REQUIRED)
add_executable(bench_excelxml ${CMAKE_CURRENT_LIST_DIR}/excelxml_bench.cpp)
target_link_libraries(bench_excelxml PRIVATE tabulon_excelxml benchmark::benchmark LibXml2::LibXml2)
ventorel_warnings(bench_excelxml)
