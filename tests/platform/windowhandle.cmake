brsk_add_test(tst_windowhandle SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_windowhandle.cpp LIBS brsk_core)
