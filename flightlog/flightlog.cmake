# The .r flight log reader and the display rules of its fields.
add_library(flightlog STATIC
  ${CMAKE_CURRENT_LIST_DIR}/flylog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/flydisplay.cpp
  ${CMAKE_CURRENT_LIST_DIR}/recordfields.cpp)
target_link_libraries(flightlog PUBLIC ventorel_base)
ventorel_warnings(flightlog)
