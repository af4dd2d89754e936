# Formula notation conversion between R1C1 and A1 references.
add_library(tabulon_formula STATIC ${CMAKE_CURRENT_LIST_DIR}/formula.cpp)
target_include_directories(tabulon_formula PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(tabulon_formula PUBLIC tabulon_core ventorel_base)
ventorel_warnings(tabulon_formula)
