# Qt Test programs of the window application, run on the offscreen platform.
if(TARGET ventorel_gui)
  find_package(Qt6 REQUIRED COMPONENTS Test)
  foreach(_gui_test mainwindow chart about)
    add_executable(test_gui_${_gui_test}
      ${CMAKE_CURRENT_LIST_DIR}/test_gui_${_gui_test}.cpp
      ${CMAKE_CURRENT_LIST_DIR}/guitestutil.h)
    set_target_properties(test_gui_${_gui_test} PROPERTIES AUTOMOC ON)
    target_link_libraries(test_gui_${_gui_test} PRIVATE ventorel_gui flightgen Qt6::Test)
    target_compile_definitions(test_gui_${_gui_test} PRIVATE VENTOREL_PROGRAM="$<TARGET_FILE:ventorel>")
    ventorel_warnings(test_gui_${_gui_test})
    add_test(NAME test_gui_${_gui_test} COMMAND test_gui_${_gui_test})
    set_tests_properties(test_gui_${_gui_test} PROPERTIES
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
      TIMEOUT 600)
  endforeach()
  # The entry test runs the program itself.
  add_dependencies(test_gui_about ventorel)
endif()
