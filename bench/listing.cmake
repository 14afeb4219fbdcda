# The listing benchmark's driver; bench/listing/run-list-bench.sh builds and runs it against bsdtar -tvf.
brsk_add_bench_driver(brsk_list_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/listing/brsk_list_bench.cpp LIBS brsk_core
  ARCHIVERS)
