# The flight report, the KML flight path and report saving.
add_library(ventorel_export STATIC
  ${CMAKE_CURRENT_LIST_DIR}/flyreport.cpp
  ${CMAKE_CURRENT_LIST_DIR}/kmlexport.cpp
  ${CMAKE_CURRENT_LIST_DIR}/reportsave.cpp)
target_link_libraries(ventorel_export PUBLIC flightlog tabulon_excelxml tabulon_ods tabulon_formula
                      tabulon_savehelpers tabulon_model tabulon_styles tabulon_xml tabulon_base)
ventorel_warnings(ventorel_export)
