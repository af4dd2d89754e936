# Helpers shared by the spreadsheet writers: sheet selection, XML declaration, date and number
# texts, cell text readers, column letters.
add_library(tabulon_savehelpers STATIC ${CMAKE_CURRENT_LIST_DIR}/savehelpers.cpp)
target_include_directories(tabulon_savehelpers PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(tabulon_savehelpers PUBLIC tabulon_model tabulon_xml tabulon_core ventorel_base)
ventorel_warnings(tabulon_savehelpers)
