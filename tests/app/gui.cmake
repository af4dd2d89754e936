# Qt Test programs of the window application, run on the offscreen platform.
#
# The offscreen platform's own screen (800 x 800) is smaller than the designed window, which fits
# itself to its screen: the tests give it a screen of a size they name. Each test has a settings
# folder of its own in the build tree, so that no test reads or writes the user's settings.
if(TARGET ventorel_gui)
  find_package(Qt6 REQUIRED COMPONENTS Test)

  # ventorel_add_gui_test(<name> <program> SCREEN <json> [ENV <variables...>])
  function(ventorel_add_gui_test name program)
    cmake_parse_arguments(ARG "" "SCREEN" "ENV" ${ARGN})
    add_test(NAME ${name} COMMAND ${program})
    set(_environment "QT_QPA_PLATFORM=offscreen:configfile=${CMAKE_CURRENT_LIST_DIR}/${ARG_SCREEN}"
                     "XDG_CONFIG_HOME=${CMAKE_CURRENT_BINARY_DIR}/gui-test-settings/${name}"
                     "XDG_CACHE_HOME=${CMAKE_CURRENT_BINARY_DIR}/gui-test-cache/${name}" ${ARG_ENV})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${_environment}" TIMEOUT 600)
  endfunction()

  foreach(_gui_test mainwindow chart about flight flightparts windowfit flightlayout map loading events)
    add_executable(test_gui_${_gui_test}
      ${CMAKE_CURRENT_LIST_DIR}/test_gui_${_gui_test}.cpp
      ${CMAKE_CURRENT_LIST_DIR}/guitestutil.h
      ${CMAKE_CURRENT_LIST_DIR}/windowtest.h)
    set_target_properties(test_gui_${_gui_test} PROPERTIES AUTOMOC ON)
    target_link_libraries(test_gui_${_gui_test} PRIVATE ventorel_gui flightgen Qt6::Test)
    target_compile_definitions(test_gui_${_gui_test} PRIVATE VENTOREL_PROGRAM="$<TARGET_FILE:ventorel>")
    ventorel_warnings(test_gui_${_gui_test})
  endforeach()
  foreach(_gui_test mainwindow chart about flight flightparts map loading events)
    ventorel_add_gui_test(test_gui_${_gui_test} test_gui_${_gui_test} SCREEN offscreen-1920x1080.json)
  endforeach()
  # The window on a 1600 x 1000 screen, as it is and scaled by 2 (an 800 x 500 screen to the window).
  ventorel_add_gui_test(test_gui_windowfit test_gui_windowfit SCREEN offscreen-1600x1000.json)
  ventorel_add_gui_test(test_gui_windowfit_scale2 test_gui_windowfit SCREEN offscreen-1600x1000.json
    ENV QT_SCALE_FACTOR=2)
  # A screen smaller than the minimum size (640 x 400 to the window): the screen wins.
  ventorel_add_gui_test(test_gui_windowfit_small test_gui_windowfit SCREEN offscreen-1280x800.json
    ENV QT_SCALE_FACTOR=2)
  # The flight panes at the first-run size, as they are and scaled by 2, and on a netbook's screen.
  ventorel_add_gui_test(test_gui_flightlayout test_gui_flightlayout SCREEN offscreen-1600x1000.json)
  ventorel_add_gui_test(test_gui_flightlayout_scale2 test_gui_flightlayout SCREEN offscreen-1600x1000.json
    ENV QT_SCALE_FACTOR=2)
  ventorel_add_gui_test(test_gui_flightlayout_1024x600 test_gui_flightlayout SCREEN offscreen-1024x600.json)
  # The documentation's pictures of the window (scripts/screenshots.sh); not a test.
  add_executable(ventorel_screenshots ${CMAKE_CURRENT_LIST_DIR}/screenshots.cpp)
  target_link_libraries(ventorel_screenshots PRIVATE ventorel_gui flightgen Qt6::Test)
  ventorel_warnings(ventorel_screenshots)
  # The entry test runs the program itself.
  add_dependencies(test_gui_about ventorel)
endif()
