brsk_add_test(tst_mainwindow SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_mainwindow.cpp LIBS brsk_windows)
brsk_add_test(tst_selection SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_selection.cpp LIBS brsk_windows)
