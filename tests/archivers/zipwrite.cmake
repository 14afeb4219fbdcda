brsk_add_test(tst_zipwrite SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_zipwrite.cpp
  LIBS brsk_core PkgConfig::LIBZIP)
target_include_directories(tst_zipwrite PRIVATE ${CMAKE_SOURCE_DIR}/archivers/include)
brsk_add_test(tst_zipwritehostile SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_zipwritehostile.cpp
  LIBS brsk_core LABELS hostile)
target_include_directories(tst_zipwritehostile PRIVATE ${CMAKE_SOURCE_DIR}/archivers/include)
