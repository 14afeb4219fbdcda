# brsk-list FILE: a developer tool that prints a file's listing as the contents list would show it; built with
# the tests, never installed.
add_executable(brsk-list ${CMAKE_CURRENT_LIST_DIR}/brsk_list.cpp)
target_link_libraries(brsk-list PRIVATE brsk_core)
set_target_properties(brsk-list PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
if(TARGET brsk_archivers)
  add_dependencies(brsk-list brsk_archivers)
endif()

brsk_add_test(tst_brsklist SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_brsklist.cpp LIBS brsk_core)
add_dependencies(tst_brsklist brsk-list)
target_compile_definitions(tst_brsklist PRIVATE BRSK_LIST_TOOL="$<TARGET_FILE:brsk-list>")
