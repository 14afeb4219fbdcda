# The real binary under a private X server with a window manager, as a user would start it (needs Xvfb, openbox
# and xdotool).
find_program(BRSK_XVFB Xvfb)
find_program(BRSK_XDOTOOL xdotool)
find_program(BRSK_OPENBOX openbox)
if(BRSK_XVFB AND BRSK_XDOTOOL AND BRSK_OPENBOX)
  add_test(NAME dropmode_e2e COMMAND ${BRSK_TEST_RUNNER} ${CMAKE_CURRENT_LIST_DIR}/dropmode-e2e.sh
           $<TARGET_FILE:brosskandelar> ${BRSK_FIXTURES_DIR} ${BRSK_ARCHIVER_OUTPUT_DIR}
           ${BRSK_LEGACY_FIXTURES_DIR})
  set_tests_properties(dropmode_e2e PROPERTIES TIMEOUT 120 RUN_SERIAL TRUE SKIP_RETURN_CODE 77)
endif()
