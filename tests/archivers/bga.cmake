brsk_add_test(tst_bga SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_bga.cpp LIBS brsk_core ZLIB::ZLIB BZip2::BZip2 LABELS hostile)
target_include_directories(tst_bga PRIVATE ${CMAKE_SOURCE_DIR}/archivers/include)
