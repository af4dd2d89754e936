if(NOT TARGET LibXml2::LibXml2)
  find_package(LibXml2 REQUIRED)
endif()
ventorel_add_gtest(test_tabulon_styles
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/styles_test.cpp
  LIBS tabulon_styles LibXml2::LibXml2)
