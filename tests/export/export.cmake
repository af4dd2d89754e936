include(${CMAKE_SOURCE_DIR}/tests/common/testsupport.cmake)
ventorel_add_gtest(test_export
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_csvexport.cpp
          ${CMAKE_CURRENT_LIST_DIR}/test_eventtext.cpp
          ${CMAKE_CURRENT_LIST_DIR}/test_flightevents.cpp
          ${CMAKE_CURRENT_LIST_DIR}/test_flightexports.cpp
          ${CMAKE_CURRENT_LIST_DIR}/test_flightpage.cpp
          ${CMAKE_CURRENT_LIST_DIR}/test_flightsummary.cpp
          ${CMAKE_CURRENT_LIST_DIR}/test_flighttime.cpp
          ${CMAKE_CURRENT_LIST_DIR}/test_flyreport.cpp
          ${CMAKE_CURRENT_LIST_DIR}/test_gpxexport.cpp
          ${CMAKE_CURRENT_LIST_DIR}/test_kmlexport.cpp
          ${CMAKE_CURRENT_LIST_DIR}/test_logbookpage.cpp
          ${CMAKE_CURRENT_LIST_DIR}/test_logcheck.cpp
          ${CMAKE_CURRENT_LIST_DIR}/test_reportsave.cpp
          ${CMAKE_CURRENT_LIST_DIR}/exportfixture.cpp
          ${CMAKE_CURRENT_LIST_DIR}/trackfixture.cpp
  LIBS ventorel_export flightgen ventorel_testsupport ventorel_version nlohmann_json::nlohmann_json)
