# One small library that plays every archiver library the lister drives, built under each library's file name in
# a folder of its own, so that the program's own search never finds it.
set(BRSK_FAKE_LISTER_DIR ${CMAKE_BINARY_DIR}/tests/fake-listers)
add_custom_target(brsk_fake_listers)
foreach(lib unlha32 unzip32 cab32 bga32 yz1 unarj32j ungca32 tar32 unrar unace ish32 lz32)
  add_library(fake_${lib} MODULE ${CMAKE_CURRENT_LIST_DIR}/fakelister.c)
  set_target_properties(fake_${lib} PROPERTIES PREFIX "" OUTPUT_NAME ${lib} SUFFIX ".so"
    LIBRARY_OUTPUT_DIRECTORY ${BRSK_FAKE_LISTER_DIR} C_VISIBILITY_PRESET hidden)
  target_include_directories(fake_${lib} PRIVATE ${CMAKE_SOURCE_DIR}/archivers/include)
  add_dependencies(brsk_fake_listers fake_${lib})
endforeach()
