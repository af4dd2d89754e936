# ventorel-export: the batch export tool for users and scripts.
add_executable(ventorel-export ${CMAKE_CURRENT_LIST_DIR}/batchexport.cpp)
target_link_libraries(ventorel-export PRIVATE ventorel_export)
ventorel_warnings(ventorel-export)
