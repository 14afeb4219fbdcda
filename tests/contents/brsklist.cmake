# brsk-list FILE: a developer tool that prints a file's listing as the contents list would show it; built with
# the tests, never installed.
brsk_add_test_tool(brsk-list SOURCES ${CMAKE_CURRENT_LIST_DIR}/brsk_list.cpp LIBS brsk_core)

brsk_add_test(tst_brsklist SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_brsklist.cpp LIBS brsk_core)
add_dependencies(tst_brsklist brsk-list)
target_compile_definitions(tst_brsklist PRIVATE BRSK_LIST_TOOL="$<TARGET_FILE:brsk-list>")
