brsk_add_test(tst_unlha SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_unlha.cpp LIBS brsk_core LABELS hostile)
target_include_directories(tst_unlha PRIVATE ${CMAKE_SOURCE_DIR}/archivers/include)
