brsk_add_test(tst_batch SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_batch.cpp LIBS brsk_windows)
