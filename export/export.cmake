# The flight as outputs: the flight value, the one conversion of a flight into files, what the
# command lines say about a log with no flight or a reading problem, the report and its layout,
# report saving, the formats in one table, the KML flight path, the GPX track and the CSV
# of the records, the flight summary and its texts, the flight's events and their texts, the
# measures and value texts the summary and the events share, the guard that keeps an output from
# replacing its log, the flight page (its data, its HTML pieces, the local frame of its path and
# the elapsed-time axis it shares with the window's charts) and the logbook page over many flights.
add_library(ventorel_export STATIC
  ${CMAKE_CURRENT_LIST_DIR}/csvexport.cpp
  ${CMAKE_CURRENT_LIST_DIR}/elapsedaxis.cpp
  ${CMAKE_CURRENT_LIST_DIR}/eventtext.cpp
  ${CMAKE_CURRENT_LIST_DIR}/flight.cpp
  ${CMAKE_CURRENT_LIST_DIR}/flightconversion.cpp
  ${CMAKE_CURRENT_LIST_DIR}/flightevents.cpp
  ${CMAKE_CURRENT_LIST_DIR}/flightformat.cpp
  ${CMAKE_CURRENT_LIST_DIR}/flightpage.cpp
  ${CMAKE_CURRENT_LIST_DIR}/flightpagedata.cpp
  ${CMAKE_CURRENT_LIST_DIR}/flightsummary.cpp
  ${CMAKE_CURRENT_LIST_DIR}/flighttime.cpp
  ${CMAKE_CURRENT_LIST_DIR}/flyreport.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gpxexport.cpp
  ${CMAKE_CURRENT_LIST_DIR}/htmltext.cpp
  ${CMAKE_CURRENT_LIST_DIR}/kmlexport.cpp
  ${CMAKE_CURRENT_LIST_DIR}/localframe.cpp
  ${CMAKE_CURRENT_LIST_DIR}/logbookpage.cpp
  ${CMAKE_CURRENT_LIST_DIR}/logcheck.cpp
  ${CMAKE_CURRENT_LIST_DIR}/outputguard.cpp
  ${CMAKE_CURRENT_LIST_DIR}/reportsave.cpp
  ${CMAKE_CURRENT_LIST_DIR}/summarytext.cpp
  ${CMAKE_CURRENT_LIST_DIR}/valuetext.cpp)
target_link_libraries(ventorel_export PUBLIC flightlog tabulon_excelxml tabulon_ods tabulon_formula
                      tabulon_savehelpers tabulon_model tabulon_styles tabulon_xml ventorel_base
                      PRIVATE ventorel_version)
ventorel_warnings(ventorel_export)
# nlohmann/json is header-only and used inside summarytext.cpp and eventtext.cpp alone: no header of
# ours exposes it.
if(NOT TARGET nlohmann_json::nlohmann_json)
  find_package(nlohmann_json 3 REQUIRED)
endif()
target_link_libraries(ventorel_export PRIVATE nlohmann_json::nlohmann_json)

# The flight page's style sheet and script, embedded in the program with the hash by which the
# page's Content-Security-Policy lets that script (and no other) run; the header is found through
# ventorel_version's include folder.
include(${CMAKE_SOURCE_DIR}/scripts/embedtext.cmake)
ventorel_embed_texts(export/flightpageassets.h
  kFlightPageStyle ${CMAKE_CURRENT_LIST_DIR}/flightpage.css
  kFlightPageScript ${CMAKE_CURRENT_LIST_DIR}/flightpage.js)
ventorel_embed_texts(export/logbookpageassets.h
  kLogbookPageStyle ${CMAKE_CURRENT_LIST_DIR}/logbookpage.css
  kLogbookPageScript ${CMAKE_CURRENT_LIST_DIR}/logbookpage.js)
