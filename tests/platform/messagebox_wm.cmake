# A box under a real window manager, where activation behaves as on a desktop (needs Xvfb and openbox).
find_program(BRSK_XVFB Xvfb)
find_program(BRSK_OPENBOX openbox)
brsk_add_test_tool(brsk_boxstays SOURCES ${CMAKE_CURRENT_LIST_DIR}/boxstays_main.cpp LIBS brsk_platform)
if(BRSK_XVFB AND BRSK_OPENBOX)
  add_test(NAME messagebox_wm COMMAND ${BRSK_TEST_RUNNER} ${CMAKE_CURRENT_LIST_DIR}/messagebox-wm.sh
           $<TARGET_FILE:brsk_boxstays>)
  set_tests_properties(messagebox_wm PROPERTIES TIMEOUT 60 RUN_SERIAL TRUE)
endif()
