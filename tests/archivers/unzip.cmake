brsk_add_test(tst_unzip SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_unzip.cpp LIBS brsk_core PkgConfig::NETTLE
  LABELS hostile)
target_include_directories(tst_unzip PRIVATE ${CMAKE_SOURCE_DIR}/archivers/include)
