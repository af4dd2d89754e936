# The flight as outputs: the decoded-log value and the log-to-report entry, the report and its
# layout, report saving, the KML flight path, the GPX track and the CSV of the records, and the
# guard that keeps an output from replacing its log.
add_library(ventorel_export STATIC
  ${CMAKE_CURRENT_LIST_DIR}/blockstream.cpp
  ${CMAKE_CURRENT_LIST_DIR}/csvexport.cpp
  ${CMAKE_CURRENT_LIST_DIR}/decodedlog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/flighttime.cpp
  ${CMAKE_CURRENT_LIST_DIR}/flyreport.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gpxexport.cpp
  ${CMAKE_CURRENT_LIST_DIR}/kmlexport.cpp
  ${CMAKE_CURRENT_LIST_DIR}/outputguard.cpp
  ${CMAKE_CURRENT_LIST_DIR}/reportsave.cpp)
target_link_libraries(ventorel_export PUBLIC flightlog tabulon_excelxml tabulon_ods tabulon_formula
                      tabulon_savehelpers tabulon_model tabulon_styles tabulon_xml ventorel_base
                      PRIVATE ventorel_version)
ventorel_warnings(ventorel_export)
