brsk_add_test(tst_peversion SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_peversion.cpp LIBS brsk_core LABELS hostile)
