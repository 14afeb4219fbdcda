brsk_add_test(tst_ace SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_ace.cpp LIBS brsk_core ZLIB::ZLIB)
target_include_directories(tst_ace PRIVATE ${CMAKE_SOURCE_DIR}/archivers/include)
brsk_add_test(tst_acehostile SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_acehostile.cpp LIBS brsk_core ZLIB::ZLIB
  LABELS hostile)
target_include_directories(tst_acehostile PRIVATE ${CMAKE_SOURCE_DIR}/archivers/include)
