# Stand-in archiver libraries for the detector's tests: one source built under every library file name, in a
# folder of its own that the program's search never reaches unless a test points BRSK_ARCHIVER_PATH at it.
set(BRSK_ENGINE_FAKE_DIR ${CMAKE_BINARY_DIR}/tests/engine-fakes)
set(brsk_engine_fakes)
foreach(pair unlha32:LZH unzip32:ZIP cab32:CAB unrar:RAR bga32:BGA yz1:YZ1 unace:ACE unarj32j:ARJ ish32:ISH
             ungca32:GCA tar32:TAR lz32:LZ)
  string(REPLACE ":" ";" parts ${pair})
  list(GET parts 0 lib)
  list(GET parts 1 tag)
  add_library(enginefake_${lib} MODULE ${CMAKE_CURRENT_LIST_DIR}/fakefamily.c)
  set_target_properties(enginefake_${lib} PROPERTIES PREFIX "" SUFFIX ".so" OUTPUT_NAME ${lib}
    LIBRARY_OUTPUT_DIRECTORY ${BRSK_ENGINE_FAKE_DIR} C_VISIBILITY_PRESET hidden)
  target_include_directories(enginefake_${lib} PRIVATE ${CMAKE_SOURCE_DIR}/archivers/include)
  target_compile_definitions(enginefake_${lib} PRIVATE FAKE_TAG="${tag}")
  list(APPEND brsk_engine_fakes enginefake_${lib})
endforeach()

foreach(suite arctype filefacts)
  brsk_add_test(tst_${suite} SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_${suite}.cpp LIBS brsk_core)
  add_dependencies(tst_${suite} ${brsk_engine_fakes})
  target_compile_definitions(tst_${suite} PRIVATE BRSK_ENGINE_FAKE_DIR="${BRSK_ENGINE_FAKE_DIR}")
endforeach()
set_tests_properties(tst_arctype PROPERTIES LABELS hostile)
