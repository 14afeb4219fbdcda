brsk_add_test(tst_specialfolders SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_specialfolders.cpp LIBS brsk_core)
