# The window application: the main window and its chart helpers in a library that the GUI tests
# and benchmarks link, and the ventorel executable.
# QCustomPlot links Qt6::PrintSupport without finding it itself; Network fetches map tiles.
find_package(Qt6 REQUIRED COMPONENTS Core Gui Widgets PrintSupport Network)
find_package(QCustomPlotQt6 REQUIRED)

# The map's arithmetic (Web Mercator tiles, tile server templates), plain C++ tested without Qt.
add_library(ventorel_mapmath STATIC
  ${CMAKE_CURRENT_LIST_DIR}/tilesource.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tilesource.h
  ${CMAKE_CURRENT_LIST_DIR}/webmercator.cpp
  ${CMAKE_CURRENT_LIST_DIR}/webmercator.h)
target_include_directories(ventorel_mapmath PUBLIC ${CMAKE_SOURCE_DIR})
ventorel_warnings(ventorel_mapmath)

add_library(ventorel_gui STATIC
  ${CMAKE_CURRENT_LIST_DIR}/chartcursor.cpp
  ${CMAKE_CURRENT_LIST_DIR}/chartcursor.h
  ${CMAKE_CURRENT_LIST_DIR}/chartdecimation.cpp
  ${CMAKE_CURRENT_LIST_DIR}/chartdecimation.h
  ${CMAKE_CURRENT_LIST_DIR}/chartlegend.cpp
  ${CMAKE_CURRENT_LIST_DIR}/chartlegend.h
  ${CMAKE_CURRENT_LIST_DIR}/chartnavigator.cpp
  ${CMAKE_CURRENT_LIST_DIR}/chartnavigator.h
  ${CMAKE_CURRENT_LIST_DIR}/chartpanes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/chartpanes.h
  ${CMAKE_CURRENT_LIST_DIR}/chartseries.cpp
  ${CMAKE_CURRENT_LIST_DIR}/chartseries.h
  ${CMAKE_CURRENT_LIST_DIR}/elapsedtimeticker.cpp
  ${CMAKE_CURRENT_LIST_DIR}/elapsedtimeticker.h
  ${CMAKE_CURRENT_LIST_DIR}/eventmarks.cpp
  ${CMAKE_CURRENT_LIST_DIR}/eventmarks.h
  ${CMAKE_CURRENT_LIST_DIR}/filedialogs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/filedialogs.h
  ${CMAKE_CURRENT_LIST_DIR}/filedrop.cpp
  ${CMAKE_CURRENT_LIST_DIR}/filedrop.h
  ${CMAKE_CURRENT_LIST_DIR}/flightloader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/flightloader.h
  ${CMAKE_CURRENT_LIST_DIR}/flighteventsview.cpp
  ${CMAKE_CURRENT_LIST_DIR}/flighteventsview.h
  ${CMAKE_CURRENT_LIST_DIR}/flightpathview.cpp
  ${CMAKE_CURRENT_LIST_DIR}/flightpathview.h
  ${CMAKE_CURRENT_LIST_DIR}/flightsummaryview.cpp
  ${CMAKE_CURRENT_LIST_DIR}/flightsummaryview.h
  ${CMAKE_CURRENT_LIST_DIR}/flighttrack.cpp
  ${CMAKE_CURRENT_LIST_DIR}/flighttrack.h
  ${CMAKE_CURRENT_LIST_DIR}/flightviewsettings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/flightviewsettings.h
  ${CMAKE_CURRENT_LIST_DIR}/loadprogressview.cpp
  ${CMAKE_CURRENT_LIST_DIR}/loadprogressview.h
  ${CMAKE_CURRENT_LIST_DIR}/mapsourcedialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mapsourcedialog.h
  ${CMAKE_CURRENT_LIST_DIR}/nearestpointgrid.cpp
  ${CMAKE_CURRENT_LIST_DIR}/nearestpointgrid.h
  ${CMAKE_CURRENT_LIST_DIR}/pathmap.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pathmap.h
  ${CMAKE_CURRENT_LIST_DIR}/tileloader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tileloader.h
  ${CMAKE_CURRENT_LIST_DIR}/trackdrawing.cpp
  ${CMAKE_CURRENT_LIST_DIR}/trackdrawing.h
  ${CMAKE_CURRENT_LIST_DIR}/unit_about.cpp
  ${CMAKE_CURRENT_LIST_DIR}/unit_about.h
  ${CMAKE_CURRENT_LIST_DIR}/unit_main.cpp
  ${CMAKE_CURRENT_LIST_DIR}/unit_main.h
  ${CMAKE_CURRENT_LIST_DIR}/unit_main_events.cpp
  ${CMAKE_CURRENT_LIST_DIR}/windowfit.cpp
  ${CMAKE_CURRENT_LIST_DIR}/windowfit.h
  ${CMAKE_CURRENT_LIST_DIR}/windowload.cpp
  ${CMAKE_CURRENT_LIST_DIR}/windowload.h
  ${CMAKE_CURRENT_LIST_DIR}/windowtitle.cpp
  ${CMAKE_CURRENT_LIST_DIR}/windowtitle.h)
set_target_properties(ventorel_gui PROPERTIES AUTOMOC ON)
target_include_directories(ventorel_gui PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(ventorel_gui PUBLIC
  Qt6::Widgets Qt6::Gui Qt6::Network Qt6::Core QCustomPlotQt6::QCustomPlotQt6
  ventorel_mapmath ventorel_export flightlog tabulon_model ventorel_base ventorel_version)
ventorel_warnings(ventorel_gui)

add_executable(ventorel ${CMAKE_CURRENT_LIST_DIR}/main.cpp)
target_link_libraries(ventorel PRIVATE ventorel_gui ventorel_entry)
ventorel_warnings(ventorel)
