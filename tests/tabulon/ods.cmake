# .ods writer: content.xml piece by piece, the package documents and archive, schema validation.
include(${CMAKE_SOURCE_DIR}/tests/common/testsupport.cmake)
ventorel_add_gtest(test_tabulon_ods
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_odscontent.cpp
          ${CMAKE_CURRENT_LIST_DIR}/test_odspackage.cpp
  LIBS tabulon_ods PkgConfig::LIBZIP ZLIB::ZLIB ventorel_testsupport)
