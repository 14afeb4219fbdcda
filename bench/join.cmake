# The join benchmark's driver; bench/join/run-join-bench.sh builds and runs it against cat.
if(TARGET brsk_join_bench)
  return()
endif()
add_executable(brsk_join_bench ${CMAKE_CURRENT_LIST_DIR}/join/brsk_join_bench.cpp)
target_link_libraries(brsk_join_bench PRIVATE brsk_core)
set_target_properties(brsk_join_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
