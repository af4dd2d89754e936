# Streaming XML writer, attribute list and escaping functions used by every XML document.
add_library(tabulon_xml STATIC
  ${CMAKE_CURRENT_LIST_DIR}/ksspxml.cpp)
target_link_libraries(tabulon_xml PUBLIC tabulon_core ventorel_base)
ventorel_warnings(tabulon_xml)
