# The screenshot tool of scripts/screenshot.sh (no test of its own).
add_executable(brsk_screenshot ${CMAKE_CURRENT_LIST_DIR}/screenshot_main.cpp)
set_target_properties(brsk_screenshot PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
target_link_libraries(brsk_screenshot PRIVATE brsk_windows)
if(TARGET brsk_archivers)
  add_dependencies(brsk_screenshot brsk_archivers)
endif()
