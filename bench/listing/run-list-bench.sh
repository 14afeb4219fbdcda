#!/usr/bin/env bash
# Listing speed: a ZIP of 100,000 entries listed through the contents lister into the list view, icons off,
# against "bsdtar -tvf" of the same file in the same run. Goal: within 2 x bsdtar. The input is made in $TMPDIR
# and removed afterwards.
# Usage: bench/listing/run-list-bench.sh [build folder]   (configures and builds it with -DBRSK_BENCH=ON)
set -euo pipefail
src="$(cd "$(dirname "$0")/../.." && pwd)"
build="$(realpath -m "${1:-$src/build-bench}")"
jobs=${BRSK_JOBS:-4}
runs=${BRSK_BENCH_RUNS:-3}

cmake -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBRSK_BENCH=ON \
  -DCMAKE_PROJECT_INCLUDE="$src/bench/listing/defer-listing.cmake" >/dev/null
cmake --build "$build" -j"$jobs" --target brsk_list_bench brsk_archivers >/dev/null
export BRSK_ARCHIVER_PATH="$build/archivers"
if [ ! -e "$BRSK_ARCHIVER_PATH/unzip32.so" ]; then
  echo "unzip32.so is not built: nothing to measure" >&2
  exit 1
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/brsk-list-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
python3 - "$work/many.zip" <<'PY'
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED) as z:
    for i in range(100000):
        z.writestr("folder%03d/entry%06d.txt" % (i // 1000, i), "entry %d\n" % i)
PY

now() { date +%s.%N; }
best_bsdtar=""
for _ in $(seq 1 "$runs"); do
  t0=$(now); bsdtar -tvf "$work/many.zip" >/dev/null; t1=$(now)
  t=$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.4f", b - a }')
  if [ -z "$best_bsdtar" ] || awk -v t="$t" -v b="$best_bsdtar" 'BEGIN { exit !(t < b) }'; then best_bsdtar=$t; fi
done
read -r _ rows _ ours _ autosize _ views < <("$build/bench/brsk_list_bench" "$work/many.zip" "$runs")
ratio=$(awk -v a="$ours" -v b="$best_bsdtar" 'BEGIN { printf "%.2f", a / b }')
printf 'list 100000-entry ZIP: ours %ss (%s rows; fitting the columns %ss more; four view modes %ss), bsdtar -tvf %ss, ratio %s (goal <= 2.00)\n' \
  "$ours" "$rows" "$autosize" "$views" "$best_bsdtar" "$ratio"
[ "$rows" = 100000 ] || { echo "FAILED: listed $rows rows" >&2; exit 1; }
awk -v r="$ratio" 'BEGIN { exit !(r <= 2.0) }' || { echo "goal missed" >&2; exit 1; }
