brsk_add_test(tst_settingsschema SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_settingsschema.cpp LIBS brsk_core)
