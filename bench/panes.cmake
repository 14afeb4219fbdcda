# The main window's panes over a large folder; bench/panes/run-panes-bench.sh builds and runs it.
brsk_add_bench_driver(brsk_panes_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/panes/brsk_panes_bench.cpp LIBS brsk_windows)
