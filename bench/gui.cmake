# bench_gui: the main window with long flights: loading, full chart redraw, redraw after a pan,
# and mouse move to repainted hint and cursor line; the flight panes, the map and the Events pane.
if(TARGET ventorel_gui)
  if(NOT TARGET benchmark::benchmark)
    find_package(benchmark REQUIRED)
  endif()
  add_executable(bench_gui ${CMAKE_CURRENT_LIST_DIR}/gui_bench.cpp)
  target_link_libraries(bench_gui PRIVATE ventorel_gui flightgen benchmark::benchmark)
  ventorel_warnings(bench_gui)
endif()
