# Cell styles of the workbook model with the colours and the font they use, and the text forms
# the writers use (enumeration texts, colour hex).
add_library(tabulon_styles STATIC
  ${CMAKE_CURRENT_LIST_DIR}/colors.cpp
  ${CMAKE_CURRENT_LIST_DIR}/font.cpp
  ${CMAKE_CURRENT_LIST_DIR}/styles.cpp)
target_include_directories(tabulon_styles PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(tabulon_styles PUBLIC tabulon_core ventorel_base)
ventorel_warnings(tabulon_styles)
