brsk_add_test(tst_shell SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_shell.cpp LIBS brsk_core)
brsk_add_test(tst_sysinfo SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_sysinfo.cpp LIBS brsk_core)
