# Streaming a report-like document through the XML writer, beside libxml2's xmlTextWriter.
if(NOT TARGET benchmark::benchmark)
  find_package(benchmark REQUIRED)
endif()
find_package(LibXml2 REQUIRED)
add_executable(bench_ksspxml ${CMAKE_CURRENT_LIST_DIR}/bench_ksspxml.cpp)
target_link_libraries(bench_ksspxml PRIVATE tabulon_xml benchmark::benchmark LibXml2::LibXml2)
ventorel_warnings(bench_ksspxml)
