brsk_add_test(tst_controls SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_controls.cpp LIBS brsk_core)
