brsk_add_test(tst_drivers SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_drivers.cpp LIBS brsk_windows)
brsk_add_test(tst_contentslist SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_contentslist.cpp LIBS brsk_windows)
