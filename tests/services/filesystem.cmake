brsk_add_test(tst_filesystem SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_filesystem.cpp LIBS brsk_core)
brsk_add_test(tst_changenotify SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_changenotify.cpp LIBS brsk_core)
