# The flight page in a real browser: Debian's Chromium (headless, through chromium-driver and
# python3-selenium) opens pages that ventorel-export writes, offline; pdfinfo counts the printed
# pages and python3-html5lib parses the page strictly. Skipped, with the reason, where Chromium, its
# driver or Selenium is missing. The system's Python is the one Debian's python3-* packages are for.
find_program(VENTOREL_SYSTEM_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH)
if(NOT VENTOREL_SYSTEM_PYTHON)
  find_program(VENTOREL_SYSTEM_PYTHON python3 REQUIRED)
endif()
add_test(NAME interop_flightpage_browser
  COMMAND ${VENTOREL_SYSTEM_PYTHON} ${CMAKE_CURRENT_LIST_DIR}/test_flightpage_browser.py
          --export $<TARGET_FILE:ventorel-export> --flightgen $<TARGET_FILE:ventorel-flightgen>)
set_tests_properties(interop_flightpage_browser PROPERTIES LABELS interop TIMEOUT 900 SKIP_RETURN_CODE 77
                     ENVIRONMENT "PYTHONDONTWRITEBYTECODE=1")
