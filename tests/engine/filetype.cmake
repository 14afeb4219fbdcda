# Stand-in archiver libraries for the detector's tests, one build per library with its family's tag (see
# brsk_add_fake_archivers).
set(BRSK_ENGINE_FAKE_DIR ${CMAKE_BINARY_DIR}/tests/engine-fakes)
brsk_add_fake_archivers(enginefake SOURCE ${CMAKE_CURRENT_LIST_DIR}/fakefamily.c DIR ${BRSK_ENGINE_FAKE_DIR}
  LIBS unlha32:LZH unzip32:ZIP cab32:CAB unrar:RAR bga32:BGA yz1:YZ1 unace:ACE unarj32j:ARJ ish32:ISH ungca32:GCA
       tar32:TAR lz32:LZ)

foreach(suite arctype filefacts)
  brsk_add_test(tst_${suite} SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_${suite}.cpp LIBS brsk_core)
  add_dependencies(tst_${suite} ${enginefake_TARGETS})
  target_compile_definitions(tst_${suite} PRIVATE BRSK_ENGINE_FAKE_DIR="${BRSK_ENGINE_FAKE_DIR}")
endforeach()
set_tests_properties(tst_arctype PROPERTIES LABELS hostile)
