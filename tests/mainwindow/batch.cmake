brsk_add_test(tst_batch SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_batch.cpp LIBS brsk_windows)
# The real binary under a private X server with a window manager (needs Xvfb, xdotool and openbox).
find_program(BRSK_XVFB Xvfb)
find_program(BRSK_XDOTOOL xdotool)
find_program(BRSK_OPENBOX openbox)
if(BRSK_XVFB AND BRSK_XDOTOOL AND BRSK_OPENBOX)
  add_test(NAME batch_e2e COMMAND ${BRSK_TEST_RUNNER} ${CMAKE_CURRENT_LIST_DIR}/batch-e2e.sh
           $<TARGET_FILE:brosskandelar> ${BRSK_FIXTURES_DIR} ${BRSK_ARCHIVER_OUTPUT_DIR})
  set_tests_properties(batch_e2e PROPERTIES TIMEOUT 120 RUN_SERIAL TRUE)
endif()
