brsk_add_test(tst_iniaccess SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_iniaccess.cpp LIBS brsk_core)
