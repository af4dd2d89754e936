# bench_pipeline: decoding, the report, the five saves and the log-to-file conversions on flights
# of 10,000 to 1,000,000 records, and the batch conversion of 40 logs, beside libxml2 xmlTextWriter,
# libxlsxwriter, igzip, zlib, libdeflate, memcpy, plain std::to_chars formatting and LibreOffice.
# bench/run.sh prints its table.
if(NOT TARGET benchmark::benchmark)
  find_package(benchmark REQUIRED)
endif()
find_package(PkgConfig REQUIRED)
find_package(LibXml2 REQUIRED)
find_package(ZLIB REQUIRED)
pkg_check_modules(PIPELINE_ANCHORS REQUIRED IMPORTED_TARGET xlsxwriter libdeflate libisal libzip)
add_executable(bench_pipeline
  ${CMAKE_CURRENT_LIST_DIR}/pipeline.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pipeline_fixture.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pipeline_anchors.cpp)
target_link_libraries(bench_pipeline PRIVATE ventorel_exportforms ventorel_version flightgen benchmark::benchmark
                      LibXml2::LibXml2 ZLIB::ZLIB PkgConfig::PIPELINE_ANCHORS)
ventorel_warnings(bench_pipeline)
