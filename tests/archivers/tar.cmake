brsk_add_test(tst_tar SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_tar.cpp LIBS brsk_core)
target_include_directories(tst_tar PRIVATE ${CMAKE_SOURCE_DIR}/archivers/include)
brsk_add_test(tst_tar_hostile SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_tar_hostile.cpp LIBS brsk_core
  LABELS hostile)
target_include_directories(tst_tar_hostile PRIVATE ${CMAKE_SOURCE_DIR}/archivers/include)
