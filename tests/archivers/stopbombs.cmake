brsk_add_test(tst_stopbombs SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_stopbombs.cpp LIBS brsk_core LABELS hostile)
target_include_directories(tst_stopbombs PRIVATE ${CMAKE_SOURCE_DIR}/archivers/include)
