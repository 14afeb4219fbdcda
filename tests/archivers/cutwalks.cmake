brsk_add_test(tst_cutwalks SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_cutwalks.cpp LIBS brsk_core ZLIB::ZLIB LABELS hostile)
target_include_directories(tst_cutwalks PRIVATE ${CMAKE_SOURCE_DIR}/archivers/include)
brsk_add_test(tst_cutwalks_legacy SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_cutwalks_legacy.cpp LIBS brsk_core ZLIB::ZLIB
  LABELS hostile)
target_include_directories(tst_cutwalks_legacy PRIVATE ${CMAKE_SOURCE_DIR}/archivers/include)
