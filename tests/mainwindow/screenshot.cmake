# The screenshot tool of scripts/screenshot.sh (no test of its own).
brsk_add_test_tool(brsk_screenshot SOURCES ${CMAKE_CURRENT_LIST_DIR}/screenshot_main.cpp LIBS brsk_windows)
