brsk_add_test(tst_drivers SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_drivers.cpp LIBS brsk_windows)
brsk_add_test(tst_contentslist SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_contentslist.cpp LIBS brsk_windows)

# The real binary under a private X server with a window manager, clicked as a user would (needs Xvfb, openbox
# and xdotool); the geometry tool tells where the controls stand.
brsk_add_test_tool(mainwindow_geometry SOURCES ${CMAKE_CURRENT_LIST_DIR}/mainwindow_geometry.cpp LIBS brsk_windows Qt6::Test)
find_program(BRSK_XVFB Xvfb)
find_program(BRSK_XDOTOOL xdotool)
find_program(BRSK_OPENBOX openbox)
if(BRSK_XVFB AND BRSK_XDOTOOL AND BRSK_OPENBOX)
  add_test(NAME mainwindow_e2e COMMAND ${BRSK_TEST_RUNNER} ${CMAKE_CURRENT_LIST_DIR}/mainwindow-e2e.sh
           $<TARGET_FILE:brosskandelar> $<TARGET_FILE:mainwindow_geometry> ${BRSK_FIXTURES_DIR}
           ${BRSK_ARCHIVER_OUTPUT_DIR})
  set_tests_properties(mainwindow_e2e PROPERTIES TIMEOUT 180 RUN_SERIAL TRUE)
endif()
