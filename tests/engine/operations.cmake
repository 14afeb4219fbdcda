include(${CMAKE_CURRENT_LIST_DIR}/engine_helpers.cmake)
brsk_add_engine_test(tst_operations WINDOWS)
