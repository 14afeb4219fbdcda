# Given as CMAKE_PROJECT_INCLUDE by run-join-bench.sh: adds the join driver once every library target exists,
# whether or not bench/CMakeLists.txt includes bench/join.cmake itself.
get_filename_component(BRSK_JOIN_BENCH_CMAKE ${CMAKE_CURRENT_LIST_DIR}/../join.cmake ABSOLUTE)
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL include ${BRSK_JOIN_BENCH_CMAKE})
