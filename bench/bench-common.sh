# Sourced by the extraction benchmarks after they set src, build and jobs: builds the bench driver and the
# archiver libraries, and times single runs. time_once needs $work.

# Configures and builds $build; sets driver and points the libraries' search at the fresh build.
bench_build() {
  cmake -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBRSK_BENCH=ON >/dev/null
  cmake --build "$build" -j"$jobs" --target brsk_bench_driver brsk_archivers >/dev/null
  driver="$build/bench/brsk_bench_driver"
  export BRSK_ARCHIVER_PATH="$build/archivers"
}

now() { date +%s.%N; }

# Seconds of one run; the output folder is emptied (and the disk synced) before it.
time_once() {
  local t0 t1
  rm -rf "$work/out" && mkdir -p "$work/out"
  sync
  t0=$(now); "$@" >/dev/null; t1=$(now)
  awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.4f", b - a }'
}

min() { awk -v a="$1" -v b="$2" 'BEGIN { print (a == "" || b < a) ? b : a }'; }
