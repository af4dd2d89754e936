# Cell texts and comments as XML character data: plain text escaped, balanced rich-text tags kept.
add_library(tabulon_richtext STATIC ${CMAKE_CURRENT_LIST_DIR}/richtext.cpp)
target_include_directories(tabulon_richtext PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(tabulon_richtext PUBLIC tabulon_xml tabulon_core ventorel_base)
ventorel_warnings(tabulon_richtext)
