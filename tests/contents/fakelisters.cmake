# One small library that plays every archiver library the lister drives (see brsk_add_fake_archivers).
set(BRSK_FAKE_LISTER_DIR ${CMAKE_BINARY_DIR}/tests/fake-listers)
brsk_add_fake_archivers(fake SOURCE ${CMAKE_CURRENT_LIST_DIR}/fakelister.c DIR ${BRSK_FAKE_LISTER_DIR}
  LIBS unlha32 unzip32 cab32 bga32 yz1 unarj32j ungca32 tar32 unrar unace ish32 lz32)
add_custom_target(brsk_fake_listers)
add_dependencies(brsk_fake_listers ${fake_TARGETS})
