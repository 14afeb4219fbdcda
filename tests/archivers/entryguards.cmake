brsk_add_test(tst_entryguards SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_entryguards.cpp LIBS brsk_core LABELS hostile)
target_include_directories(tst_entryguards PRIVATE ${CMAKE_SOURCE_DIR}/archivers/include)
