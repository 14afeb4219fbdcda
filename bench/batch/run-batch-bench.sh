#!/usr/bin/env bash
# Batch extraction of a folder tree: 1,000 small ZIP and LZH archives in 50 folders among 20,000 other files,
# through the batch run (every file identified, every archive extracted), against a shell loop of bsdtar -xf over
# the same archives only, in the same run. Goals: within 1.3 x the loop, peak memory under 100 MiB.
# Usage: bench/batch/run-batch-bench.sh [build folder]   (configures and builds <build> when needed)
set -euo pipefail
src="$(cd "$(dirname "$0")/../.." && pwd)"
build="$(realpath -m "${1:-$src/build-bench}")"
jobs=${BRSK_JOBS:-4}
runs=${BRSK_BENCH_RUNS:-3}

cmake -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBRSK_BENCH=ON >/dev/null
cmake --build "$build" -j"$jobs" --target brsk_batch_bench brsk_archivers >/dev/null
driver="$build/bench/brsk_batch_bench"
export BRSK_ARCHIVER_PATH="$build/archivers"

work=$(mktemp -d "${TMPDIR:-/tmp}/brsk-batch-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
echo "making the tree in $work ..."
mkdir -p "$work/proto"
for i in 1 2 3; do
  seq -f "line %.0f of a small text file inside an archive" 1 $((100 * i)) > "$work/proto/text$i.txt"
done
head -c 1500 /dev/urandom > "$work/proto/random.bin"
(cd "$work/proto" && zip -q -9 "$work/proto.zip" ./* && lha -aq "$work/proto.lzh" ./* >/dev/null)
for d in $(seq 1 50); do
  folder="$work/tree/folder$d"
  mkdir -p "$folder"
  for a in $(seq 1 10); do
    cp "$work/proto.zip" "$folder/zip$a.zip"
    cp "$work/proto.lzh" "$folder/lzh$a.lzh"
  done
  for f in $(seq 1 400); do
    printf 'an ordinary file %s/%s\n' "$d" "$f" > "$folder/note$f.txt"
  done
done
find "$work/tree" \( -name '*.zip' -o -name '*.lzh' \) | sort > "$work/archives.txt"
printf '%s archives, %s files in all\n' "$(wc -l < "$work/archives.txt")" "$(find "$work/tree" -type f | wc -l)"

# best of $runs: wall seconds and peak resident KiB, the output folder emptied before each run
best() {
  local best_time="" best_rss="" line t rss
  for _ in $(seq 1 "$runs"); do
    rm -rf "$work/out" && mkdir -p "$work/out" && sync
    line=$(/usr/bin/time -f '%e %M' "$@" 2>&1 >/dev/null | tail -n 1)
    t=${line% *}; rss=${line#* }
    if [ -z "$best_time" ] || awk -v t="$t" -v b="$best_time" 'BEGIN { exit !(t < b) }'; then best_time=$t; fi
    if [ -z "$best_rss" ] || [ "$rss" -gt "$best_rss" ]; then best_rss=$rss; fi
  done
  echo "$best_time $best_rss"
}

read -r loop_time loop_rss < <(best sh -c "while read -r f; do bsdtar -xf \"\$f\" -C '$work/out'; done < '$work/archives.txt'")
read -r ours_time ours_rss < <(best "$driver" "$work/tree" "$work/out")
for f in "$work"/proto/*; do
  cmp -s "$f" "$work/out/$(basename "$f")" || { echo "FAILED: $(basename "$f") differs" >&2; exit 1; }
done

ratio=$(awk -v o="$ours_time" -v l="$loop_time" 'BEGIN { printf "%.2f", (l > 0 ? o / l : 0) }')
printf 'batch %s s (peak %s KiB), bsdtar loop %s s: %s x the loop\n' "$ours_time" "$ours_rss" "$loop_time" "$ratio"
status=0
awk -v r="$ratio" 'BEGIN { exit !(r <= 1.3) }' || { echo "goal missed: more than 1.3 x the loop"; status=1; }
[ "$ours_rss" -lt 102400 ] || { echo "goal missed: peak memory of 100 MiB or more"; status=1; }
exit $status
