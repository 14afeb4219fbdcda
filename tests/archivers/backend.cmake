brsk_add_test(tst_backend SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_backend.cpp LIBS brsk_arc_backend LABELS hostile)
