#!/usr/bin/env bash
# Joining a numbered split set of 2 GiB (8 parts of 256 MiB) against cat of the same parts, in the same run.
# Goals: within 1.2 x cat, peak memory under 64 MiB. Inputs are made in $TMPDIR and removed afterwards.
# Usage: bench/join/run-join-bench.sh [build folder]   (configures and builds <build> when needed)
set -euo pipefail
src="$(cd "$(dirname "$0")/../.." && pwd)"
build="$(realpath -m "${1:-$src/build-bench}")"
jobs=${BRSK_JOBS:-4}
runs=${BRSK_BENCH_RUNS:-3}
parts=${BRSK_JOIN_PARTS:-8}
part_mib=${BRSK_JOIN_PART_MIB:-256}

cmake -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBRSK_BENCH=ON \
  -DCMAKE_PROJECT_INCLUDE="$src/bench/join/defer-join.cmake" >/dev/null
cmake --build "$build" -j"$jobs" --target brsk_join_bench >/dev/null
driver="$build/bench/brsk_join_bench"

work=$(mktemp -d "${TMPDIR:-/tmp}/brsk-join-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
echo "making $parts parts of $part_mib MiB in $work ..."
for i in $(seq 1 "$parts"); do
  head -c "${part_mib}M" /dev/urandom > "$work/set.bin.$(printf %03d "$i")"
done

# best of $runs: wall seconds and peak resident KiB of a command, the output removed before each run
best() {
  local out=$1; shift
  local best_time="" best_rss="" line t rss
  for _ in $(seq 1 "$runs"); do
    rm -f "$out"; sync
    line=$(/usr/bin/time -f '%e %M' "$@" 2>&1 >/dev/null | tail -n 1)
    t=${line% *}; rss=${line#* }
    if [ -z "$best_time" ] || awk -v t="$t" -v b="$best_time" 'BEGIN { exit !(t < b) }'; then best_time=$t; fi
    if [ -z "$best_rss" ] || [ "$rss" -gt "$best_rss" ]; then best_rss=$rss; fi
  done
  echo "$best_time $best_rss"
}

read -r cat_time cat_rss < <(best "$work/cat.out" sh -c "cat '$work'/set.bin.* > '$work/cat.out'")
read -r join_time join_rss < <(best "$work/joined.out" "$driver" "$work/set.bin.001" "$work/joined.out")
cmp -s "$work/cat.out" "$work/joined.out" || { echo "FAILED: the joined file differs from cat's" >&2; exit 1; }

ratio=$(awk -v j="$join_time" -v c="$cat_time" 'BEGIN { printf "%.2f", (c > 0 ? j / c : 0) }')
printf 'join %s s (peak %s KiB), cat %s s (peak %s KiB): %s x cat\n' "$join_time" "$join_rss" "$cat_time" "$cat_rss" "$ratio"
status=0
awk -v r="$ratio" 'BEGIN { exit !(r <= 1.2) }' || { echo "goal missed: more than 1.2 x cat"; status=1; }
[ "$join_rss" -lt 65536 ] || { echo "goal missed: peak memory of 64 MiB or more"; status=1; }
exit $status
