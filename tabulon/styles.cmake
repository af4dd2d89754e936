# Cell styles of the workbook model and the text forms the writers use (enumeration texts,
# colour hex, rich cell text).
add_library(tabulon_styles STATIC ${CMAKE_CURRENT_LIST_DIR}/styles.cpp)
target_include_directories(tabulon_styles PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(tabulon_styles PUBLIC tabulon_base tabulon_xml)
ventorel_warnings(tabulon_styles)
