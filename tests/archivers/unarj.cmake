brsk_add_test(tst_unarj SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_unarj.cpp LIBS brsk_core ZLIB::ZLIB LABELS hostile)
target_include_directories(tst_unarj PRIVATE ${CMAKE_SOURCE_DIR}/archivers/include)
