# The Debian package, built by cpack from this build's programs and install rules, then listed,
# checked and run from an unpacked copy. Labelled `package`: the sanitizer run leaves it out (its
# programs would be the instrumented ones).
if(TARGET ventorel AND TARGET ventorel-export AND TARGET ventorel-flightgen)
  # Qt's own answer to "what type is this file", for the MIME test.
  add_executable(packaging_mimeprobe ${CMAKE_CURRENT_LIST_DIR}/mimeprobe.cpp)
  target_link_libraries(packaging_mimeprobe PRIVATE Qt6::Core)
  ventorel_warnings(packaging_mimeprobe)

  set(_package_work ${CMAKE_BINARY_DIR}/package-test)
  set(_package_check bash ${CMAKE_CURRENT_LIST_DIR}/check_package.sh)
  add_test(NAME package_build
    COMMAND ${_package_check} build ${_package_work} ${CMAKE_BINARY_DIR}/CPackConfig.cmake)
  set_tests_properties(package_build PROPERTIES FIXTURES_SETUP ventorel_deb)
  foreach(_step contents docs desktop_entry manpages hardening lintian programs)
    add_test(NAME package_${_step} COMMAND ${_package_check} ${_step} ${_package_work} ${PROJECT_VERSION})
    set_tests_properties(package_${_step} PROPERTIES FIXTURES_REQUIRED ventorel_deb)
  endforeach()
  set_tests_properties(package_lintian PROPERTIES SKIP_RETURN_CODE 77)
  add_test(NAME package_mime
    COMMAND ${_package_check} mime ${_package_work} $<TARGET_FILE:packaging_mimeprobe>)
  set_tests_properties(package_mime PROPERTIES FIXTURES_REQUIRED ventorel_deb SKIP_RETURN_CODE 77)
  set_tests_properties(package_build package_contents package_docs package_desktop_entry package_manpages
    package_hardening package_lintian package_programs package_mime PROPERTIES LABELS package TIMEOUT 300)
endif()
