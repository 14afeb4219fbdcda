# A tiny library that plays an archiver for the loader test; it lives outside build/archivers so that the
# program's own search never finds it.
set(BRSK_FAKE_ARCHIVER_DIR ${CMAKE_BINARY_DIR}/tests/fake-archivers)
add_library(fakearc32 MODULE ${CMAKE_CURRENT_LIST_DIR}/fakearc32.c)
set_target_properties(fakearc32 PROPERTIES PREFIX "" SUFFIX ".so" LIBRARY_OUTPUT_DIRECTORY ${BRSK_FAKE_ARCHIVER_DIR})
brsk_add_test(tst_loader SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_loader.cpp LIBS brsk_platform LABELS hostile)
add_dependencies(tst_loader fakearc32)
target_compile_definitions(tst_loader PRIVATE BRSK_FAKE_ARCHIVER_DIR="${BRSK_FAKE_ARCHIVER_DIR}")
