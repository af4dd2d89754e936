# libFuzzer targets (clang only). Configure a build directory of their own with clang, with
# VENTOREL_SANITIZE=ON and -fsanitize=fuzzer-no-link in CMAKE_CXX_FLAGS so that the libraries are
# instrumented; scripts/fuzz.sh does this, makes the seed corpus and runs every target.
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "VENTOREL_BUILD_FUZZ needs clang (libFuzzer); this build uses ${CMAKE_CXX_COMPILER_ID}")
endif()
if(NOT CMAKE_CXX_FLAGS MATCHES "fuzzer-no-link")
  message(WARNING "CMAKE_CXX_FLAGS lacks -fsanitize=fuzzer-no-link: the libraries are not instrumented for coverage")
endif()
find_package(LibXml2 REQUIRED)
if(NOT TARGET nlohmann_json::nlohmann_json)
  find_package(nlohmann_json 3 REQUIRED)
endif()

add_library(fuzzcheck STATIC ${CMAKE_CURRENT_LIST_DIR}/fuzzcheck.cpp)
# Included by full path ("fuzz/fuzzcheck.h"), as everything else.
target_include_directories(fuzzcheck PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(fuzzcheck PUBLIC LibXml2::LibXml2 PRIVATE nlohmann_json::nlohmann_json)
# The checks are not what is being explored: no coverage feedback from them.
target_compile_options(fuzzcheck PRIVATE -fno-sanitize=fuzzer-no-link)
ventorel_warnings(fuzzcheck)

# fuzz_<name>: one libFuzzer program per entry point.
set(_fuzz_targets
  flylog:ventorel_export
  outputs:ventorel_export
  richtext:tabulon_excelxml
  escape:tabulon_xml
  formula:tabulon_formula
  names:tabulon_savehelpers
  columnindex:tabulon_formula)
set(VENTOREL_FUZZ_TARGETS "")
foreach(_entry IN LISTS _fuzz_targets)
  string(REPLACE ":" ";" _parts "${_entry}")
  list(GET _parts 0 _name)
  list(GET _parts 1 _lib)
  add_executable(fuzz_${_name} ${CMAKE_CURRENT_LIST_DIR}/fuzz_${_name}.cpp)
  target_link_libraries(fuzz_${_name} PRIVATE ${_lib} fuzzcheck)
  target_compile_options(fuzz_${_name} PRIVATE -fsanitize=fuzzer)
  target_link_options(fuzz_${_name} PRIVATE -fsanitize=fuzzer)
  ventorel_warnings(fuzz_${_name})
  list(APPEND VENTOREL_FUZZ_TARGETS fuzz_${_name})
endforeach()

# The seed corpus is made at run time from the sample generator; it is never stored.
add_executable(fuzz_seeds ${CMAKE_CURRENT_LIST_DIR}/fuzz_seeds.cpp)
target_link_libraries(fuzz_seeds PRIVATE flightgen)
ventorel_warnings(fuzz_seeds)

add_custom_target(fuzz_all DEPENDS ${VENTOREL_FUZZ_TARGETS} fuzz_seeds)
