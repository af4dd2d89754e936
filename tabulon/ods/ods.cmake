# OpenDocument spreadsheet writer: content.xml, the other package documents and the ZIP archive.
find_package(PkgConfig REQUIRED)
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
pkg_check_modules(LIBISAL REQUIRED IMPORTED_TARGET libisal)
find_package(ZLIB REQUIRED)
find_package(Threads REQUIRED)
add_library(tabulon_ods STATIC
  ${CMAKE_CURRENT_LIST_DIR}/odscontent.cpp
  ${CMAKE_CURRENT_LIST_DIR}/odspackage.cpp
  ${CMAKE_CURRENT_LIST_DIR}/odszip.cpp)
target_include_directories(tabulon_ods PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(tabulon_ods
  PUBLIC tabulon_savehelpers tabulon_model tabulon_styles tabulon_xml tabulon_core ventorel_base
  PRIVATE PkgConfig::LIBZIP PkgConfig::LIBISAL ZLIB::ZLIB Threads::Threads)
ventorel_warnings(tabulon_ods)
