brsk_add_test(tst_sessionend SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_sessionend.cpp LIBS brsk_platform)
