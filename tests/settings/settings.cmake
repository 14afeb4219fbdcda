brsk_add_test(tst_settingsdialog SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_settingsdialog.cpp LIBS brsk_windows)

# The version window against a stand-in library under each library's file name, in a folder of its own.
set(BRSK_VERSION_FAKE_DIR ${CMAKE_BINARY_DIR}/tests/settings-fakes)
brsk_add_fake_archivers(versionfake SOURCE ${CMAKE_CURRENT_LIST_DIR}/fake_version.c DIR ${BRSK_VERSION_FAKE_DIR}
  LIBS unlha32 unzip32 cab32 bga32 yz1 unarj32j ish32 ungca32 tar32)
set(numbers 1 2 3 5 6 8 9 10 11)
foreach(target number IN ZIP_LISTS versionfake_TARGETS numbers)
  target_compile_definitions(${target} PRIVATE FAKE_LIB=${number})
endforeach()
brsk_add_test(tst_versionwindow SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_versionwindow.cpp LIBS brsk_windows)
add_dependencies(tst_versionwindow ${versionfake_TARGETS})
target_compile_definitions(tst_versionwindow PRIVATE BRSK_VERSION_FAKE_DIR="${BRSK_VERSION_FAKE_DIR}")
