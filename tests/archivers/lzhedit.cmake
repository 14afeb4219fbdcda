brsk_add_test(tst_lzhedit SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_lzhedit.cpp
  ${CMAKE_SOURCE_DIR}/archivers/unlha32/LzhEdit.cpp ${CMAKE_SOURCE_DIR}/archivers/unlha32/LzhHeader.cpp
  LIBS brsk_core brsk_arc_backend PkgConfig::LHASA)
target_include_directories(tst_lzhedit PRIVATE ${CMAKE_SOURCE_DIR}/archivers/include)
target_include_directories(tst_lzhedit PRIVATE ${CMAKE_SOURCE_DIR}/archivers/unlha32)
