# Workbook model: cells, sheets, merged areas, row and column options, the grid's storage, the
# sheet options and the workbook component.
add_library(tabulon_model STATIC
  ${CMAKE_CURRENT_LIST_DIR}/gridstorage.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sheetoptions.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sheets.cpp
  ${CMAKE_CURRENT_LIST_DIR}/workbook.cpp)
target_include_directories(tabulon_model PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(tabulon_model PUBLIC tabulon_styles tabulon_core ventorel_base)
ventorel_warnings(tabulon_model)
