brsk_add_test(tst_ish SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_ish.cpp LIBS brsk_core)
target_include_directories(tst_ish PRIVATE ${CMAKE_SOURCE_DIR}/archivers/include)
brsk_add_test(tst_ishhostile SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_ishhostile.cpp LIBS brsk_core LABELS hostile)
target_include_directories(tst_ishhostile PRIVATE ${CMAKE_SOURCE_DIR}/archivers/include)
