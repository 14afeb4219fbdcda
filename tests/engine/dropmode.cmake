include(${CMAKE_CURRENT_LIST_DIR}/engine_helpers.cmake)
brsk_add_engine_test(tst_dropmode WINDOWS)
set_tests_properties(tst_dropmode PROPERTIES LABELS hostile)
