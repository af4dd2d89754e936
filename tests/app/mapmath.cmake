# The map's arithmetic without Qt: Web Mercator tiles and tile server templates.
if(TARGET ventorel_mapmath)
  ventorel_add_gtest(test_mapmath
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_mapmath.cpp
    LIBS ventorel_mapmath)
endif()
