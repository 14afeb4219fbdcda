brsk_add_test(tst_rar SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_rar.cpp LIBS brsk_core ZLIB::ZLIB)
target_include_directories(tst_rar PRIVATE ${CMAKE_SOURCE_DIR}/archivers/include)
brsk_add_test(tst_rarhostile SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_rarhostile.cpp LIBS brsk_core
  LABELS hostile)
target_include_directories(tst_rarhostile PRIVATE ${CMAKE_SOURCE_DIR}/archivers/include)
brsk_add_test(tst_rarcrypto SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_rarcrypto.cpp
  ${CMAKE_SOURCE_DIR}/archivers/unrar/RarCrypto.cpp LIBS brsk_core PkgConfig::NETTLE LABELS hostile)
target_include_directories(tst_rarcrypto PRIVATE ${CMAKE_SOURCE_DIR}/archivers/include ${CMAKE_SOURCE_DIR}/archivers/unrar)
