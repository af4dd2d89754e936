# The base layer under every library: persistent objects and components, streams (file, memory,
# atomic save, block writes), date-times, number texts, the byte classes and the message log.
add_library(ventorel_base STATIC
  ${CMAKE_CURRENT_LIST_DIR}/blockstream.cpp
  ${CMAKE_CURRENT_LIST_DIR}/persistent.cpp
  ${CMAKE_CURRENT_LIST_DIR}/streams.cpp
  ${CMAKE_CURRENT_LIST_DIR}/datetime.cpp
  ${CMAKE_CURRENT_LIST_DIR}/numtext.cpp)
target_include_directories(ventorel_base PUBLIC ${CMAKE_SOURCE_DIR})
ventorel_warnings(ventorel_base)
