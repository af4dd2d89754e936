if(TARGET ventorel_cli)
  ventorel_add_gtest(test_cliconvert
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_cliconvert.cpp ${CMAKE_SOURCE_DIR}/tests/export/exportfixture.cpp
    LIBS ventorel_cli flightgen PkgConfig::LIBZIP)
  target_include_directories(test_cliconvert PRIVATE ${CMAKE_SOURCE_DIR}/tests/export)
endif()
