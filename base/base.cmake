# The base layer under every library: streams (file, memory, atomic save, block writes), number
# texts, the message log, the small-copy helper and the contract checks.
add_library(ventorel_base STATIC
  ${CMAKE_CURRENT_LIST_DIR}/blockstream.cpp
  ${CMAKE_CURRENT_LIST_DIR}/streams.cpp
  ${CMAKE_CURRENT_LIST_DIR}/numtext.cpp)
target_include_directories(ventorel_base PUBLIC ${CMAKE_SOURCE_DIR})
ventorel_warnings(ventorel_base)
