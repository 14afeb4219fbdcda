brsk_add_test(tst_messagebox SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_messagebox.cpp LIBS brsk_core)
