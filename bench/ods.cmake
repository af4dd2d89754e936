# Saving a report-shaped sheet as .ods against libxlsxwriter writing it as .xlsx, and the cost of
# content.xml at each deflate level.
if(NOT TARGET benchmark::benchmark)
  find_package(benchmark REQUIRED)
endif()
find_package(PkgConfig REQUIRED)
pkg_check_modules(XLSXWRITER REQUIRED IMPORTED_TARGET xlsxwriter)
add_executable(bench_ods ${CMAKE_CURRENT_LIST_DIR}/bench_ods.cpp)
target_link_libraries(bench_ods PRIVATE tabulon_ods benchmark::benchmark PkgConfig::XLSXWRITER)
ventorel_warnings(bench_ods)
