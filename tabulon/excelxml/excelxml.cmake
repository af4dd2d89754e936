# Excel 2003 XML Spreadsheet writer: the styles section and the document with its worksheets.
add_library(tabulon_excelxml STATIC
  ${CMAKE_CURRENT_LIST_DIR}/excelstyles.cpp
  ${CMAKE_CURRENT_LIST_DIR}/excelxml.cpp)
target_include_directories(tabulon_excelxml PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(tabulon_excelxml PUBLIC tabulon_savehelpers tabulon_model tabulon_styles tabulon_richtext tabulon_xml
                      ventorel_base)
ventorel_warnings(tabulon_excelxml)
