brsk_add_test(tst_pathtext SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_pathtext.cpp LIBS brsk_core)
