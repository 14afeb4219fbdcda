brsk_add_test(tst_stringtable SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_stringtable.cpp LIBS brsk_core)
