# Children killed while they extract, join or change an archive (the child is a test tool of its own).
brsk_add_test_tool(brsk_killchild SOURCES ${CMAKE_CURRENT_LIST_DIR}/brsk_killchild.cpp LIBS brsk_core brsk_test_support)
target_include_directories(brsk_killchild PRIVATE ${CMAKE_SOURCE_DIR}/archivers/include)
brsk_add_test(tst_killsafety SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_killsafety.cpp LIBS brsk_core PkgConfig::LIBZIP)
target_include_directories(tst_killsafety PRIVATE ${CMAKE_SOURCE_DIR}/archivers/include)
add_dependencies(tst_killsafety brsk_killchild)
