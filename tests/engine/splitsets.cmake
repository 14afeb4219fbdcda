brsk_add_test(tst_splitsets SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_splitsets.cpp LIBS brsk_core)
