brsk_add_test(tst_cab SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_cab.cpp LIBS brsk_core)
target_include_directories(tst_cab PRIVATE ${CMAKE_SOURCE_DIR}/archivers/include)
brsk_add_test(tst_cabhostile SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_cabhostile.cpp LIBS brsk_core
  LABELS hostile)
target_include_directories(tst_cabhostile PRIVATE ${CMAKE_SOURCE_DIR}/archivers/include)
