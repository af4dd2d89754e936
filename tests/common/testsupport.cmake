# Helpers that several test programs share: scratch folders and whole-file reading and writing,
# ZIP archives read back with libzip, running programs with a time limit, the spreadsheet programs
# that read our files back (LibreOffice, gnumeric) with the CSV they write, and libxml2 reading of
# documents and validation against the schemas in tests/schemas. The fragments of the tests that use it include this file; it defines the library once.
include_guard(GLOBAL)
if(NOT TARGET LibXml2::LibXml2)
  find_package(LibXml2 REQUIRED)
endif()
if(NOT TARGET PkgConfig::LIBZIP)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
endif()
add_library(ventorel_testsupport STATIC
  ${CMAKE_CURRENT_LIST_DIR}/files.cpp
  ${CMAKE_CURRENT_LIST_DIR}/readers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/schemas.cpp
  ${CMAKE_CURRENT_LIST_DIR}/xmldoc.cpp
  ${CMAKE_CURRENT_LIST_DIR}/zipfile.cpp)
target_include_directories(ventorel_testsupport PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(ventorel_testsupport PUBLIC LibXml2::LibXml2 PRIVATE PkgConfig::LIBZIP)
# The schemas are read from the repository's own copies (tests/schemas).
target_compile_definitions(ventorel_testsupport PRIVATE VENTOREL_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
ventorel_warnings(ventorel_testsupport)
