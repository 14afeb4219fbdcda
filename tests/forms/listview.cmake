brsk_add_test(tst_listview SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_listview.cpp LIBS brsk_forms)
