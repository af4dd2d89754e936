# Excel 2003 XML writer: byte forms of the document and the styles section, file results and
# atomic replacement; libxml2 checks that every document parses.
find_package(LibXml2 REQUIRED)
ventorel_add_gtest(test_tabulon_excelxml
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/excelxml_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/excelstyles_test.cpp
  LIBS tabulon_excelxml LibXml2::LibXml2)
