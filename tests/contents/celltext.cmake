brsk_add_test(tst_celltext SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_celltext.cpp LIBS brsk_core)
