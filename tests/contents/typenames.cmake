brsk_add_test(tst_typenames SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_typenames.cpp LIBS brsk_core)
