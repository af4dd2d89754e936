# Base layer shared by every library: persistent objects, components, streams, colours,
# the font, date-times, number texts and the message log.
add_library(tabulon_base STATIC
  ${CMAKE_CURRENT_LIST_DIR}/persistent.cpp
  ${CMAKE_CURRENT_LIST_DIR}/streams.cpp
  ${CMAKE_CURRENT_LIST_DIR}/colors.cpp
  ${CMAKE_CURRENT_LIST_DIR}/font.cpp
  ${CMAKE_CURRENT_LIST_DIR}/datetime.cpp
  ${CMAKE_CURRENT_LIST_DIR}/numtext.cpp)
target_include_directories(tabulon_base PUBLIC ${CMAKE_SOURCE_DIR})
ventorel_warnings(tabulon_base)
