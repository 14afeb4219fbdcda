# Given as CMAKE_PROJECT_INCLUDE by run-list-bench.sh: adds the listing driver once every library target exists,
# whether or not bench/CMakeLists.txt includes bench/listing.cmake itself.
get_filename_component(BRSK_LIST_BENCH_CMAKE ${CMAKE_CURRENT_LIST_DIR}/../listing.cmake ABSOLUTE)
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL include ${BRSK_LIST_BENCH_CMAKE})
