# What every part of the spreadsheet library shares: persistent objects and components, and
# date-times with the document clock.
add_library(tabulon_core STATIC
  ${CMAKE_CURRENT_LIST_DIR}/datetime.cpp
  ${CMAKE_CURRENT_LIST_DIR}/persistent.cpp)
target_include_directories(tabulon_core PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(tabulon_core PUBLIC ventorel_base)
ventorel_warnings(tabulon_core)
