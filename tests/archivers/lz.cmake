brsk_add_test(tst_lz SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_lz.cpp LIBS brsk_core LABELS hostile)
target_include_directories(tst_lz PRIVATE ${CMAKE_SOURCE_DIR}/archivers/include)
