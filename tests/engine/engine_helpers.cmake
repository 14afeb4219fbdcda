include_guard(GLOBAL)
# The fake archiver of the engine tests: one library linked under every library name in a folder of the test's
# own (see FakeArchivers.h). Kept out of build/archivers so that the program's own search never finds it.
set(BRSK_CMD_FAKE_DIR ${CMAKE_BINARY_DIR}/tests/engine-cmdfake)
add_library(fake_engine_arc MODULE ${CMAKE_CURRENT_LIST_DIR}/fake_engine_arc.c)
target_include_directories(fake_engine_arc PRIVATE ${CMAKE_SOURCE_DIR}/archivers/include)
set_target_properties(fake_engine_arc PROPERTIES PREFIX "" SUFFIX ".so" LIBRARY_OUTPUT_DIRECTORY ${BRSK_CMD_FAKE_DIR})

# brsk_add_engine_test(<name> [WINDOWS] [extra sources]): a suite of this folder that may use the fake archiver;
# WINDOWS links the engine's small windows as well (the suite registers them), the others run the engine alone.
function(brsk_add_engine_test name)
  cmake_parse_arguments(A "WINDOWS" "" "" ${ARGN})
  set(libs brsk_core)
  if(A_WINDOWS)
    set(libs brsk_engine_windows)
  endif()
  brsk_add_test(${name} SOURCES ${CMAKE_CURRENT_LIST_DIR}/${name}.cpp ${A_UNPARSED_ARGUMENTS} LIBS ${libs})
  add_dependencies(${name} fake_engine_arc fake_noentry)
  target_compile_definitions(${name} PRIVATE BRSK_ENGINE_FAKE="${BRSK_CMD_FAKE_DIR}/fake_engine_arc.so"
    BRSK_ENGINE_NOENTRY="${BRSK_CMD_FAKE_DIR}/fake_noentry.so")
  target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_LIST_DIR})
endfunction()

add_library(fake_noentry MODULE ${CMAKE_CURRENT_LIST_DIR}/fake_noentry.c)
set_target_properties(fake_noentry PROPERTIES PREFIX "" SUFFIX ".so" LIBRARY_OUTPUT_DIRECTORY ${BRSK_CMD_FAKE_DIR})
