brsk_add_test(tst_mounts SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_mounts.cpp LIBS brsk_platform)
