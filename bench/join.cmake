# The join benchmark's driver; bench/join/run-join-bench.sh builds and runs it against cat.
brsk_add_bench_driver(brsk_join_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/join/brsk_join_bench.cpp LIBS brsk_core)
