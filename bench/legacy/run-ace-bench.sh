#!/usr/bin/env bash
# ACE extraction speed beside our LZH and ZIP extraction, in the same run on the same data: the largest ACE
# sample set (multivolume.ace with its two further volumes, ACE 1.0 solid) is extracted again and again until about
# 50 MB have been written; its extracted tree, packed as LZH (lha) and ZIP (zip -6), is extracted as often.
# Goal: ACE within 2 x our ZIP extraction time per output byte. Outputs go to $TMPDIR and are removed.
# Usage: bench/legacy/run-ace-bench.sh [build folder]   (configures and builds <build> with -DBRSK_BENCH=ON)
set -euo pipefail
src="$(cd "$(dirname "$0")/../.." && pwd)"
build="$(realpath -m "${1:-$src/build-bench}")"
jobs=${BRSK_JOBS:-4}
runs=${BRSK_BENCH_RUNS:-5}
fixtures="$src/../shared/fixtures/legacy/ace"
[ -d "$fixtures" ] || fixtures="$src/../../shared/fixtures/legacy/ace"
[ -d "$fixtures" ] || { echo "no ACE sample files beside the checkout (../shared/fixtures/legacy/ace)" >&2; exit 2; }

source "$src/bench/bench-common.sh"
bench_build

work=$(mktemp -d "${TMPDIR:-/tmp}/brsk-ace-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
for f in multivolume.ace multivolume.c00 multivolume.c01; do cp "$fixtures/$f" "$work/"; done
"$driver" extract-ace "$work/multivolume.ace" "$work/tree/"
bytes=$(find "$work/tree" -type f -printf '%s\n' | awk '{ s += $1 } END { print s }')
times=$(( (50 * 1000 * 1000 + bytes - 1) / bytes ))
(cd "$work/tree" && zip -q -r -6 "$work/tree.zip" . && lha -aq "$work/tree.lzh" $(find . -type f | sed 's|^\./||'))
printf 'one extraction writes %s bytes; %s extractions each (%s MB)\n' "$bytes" "$times" \
  "$(( bytes * times / 1000000 ))"

best() {  # best time of $runs runs of the command, into an emptied output folder
  local b="" t0 t1 t
  for _ in $(seq 1 "$runs"); do
    rm -rf "$work/out" && mkdir -p "$work/out" && sync
    t0=$(now); "$@" >/dev/null; t1=$(now)
    t=$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.4f", b - a }')
    b=$(awk -v a="$b" -v t="$t" 'BEGIN { print (a == "" || t < a) ? t : a }')
  done
  echo "$b"
}
ace=$(best "$driver" repeat "$times" extract-ace "$work/multivolume.ace" "$work/out/")
diff -r "$work/tree" "$work/out/1" >/dev/null || { echo "FAILED: ACE extracted something else" >&2; exit 1; }
lzh=$(best "$driver" repeat "$times" extract-lzh "$work/tree.lzh" "$work/out/")
diff -r "$work/tree" "$work/out/1" >/dev/null || { echo "FAILED: LZH extracted something else" >&2; exit 1; }
zip=$(best "$driver" repeat "$times" extract-zip "$work/tree.zip" "$work/out/")
diff -r "$work/tree" "$work/out/1" >/dev/null || { echo "FAILED: ZIP extracted something else" >&2; exit 1; }

mb() { awk -v s="$1" -v b="$bytes" -v n="$times" 'BEGIN { printf "%.1f", b * n / s / 1e6 }'; }
printf '%-12s %7.3f s  %7s MB/s\n' "ACE (unace)" "$ace" "$(mb "$ace")" "LZH (unlha)" "$lzh" "$(mb "$lzh")" \
  "ZIP (unzip)" "$zip" "$(mb "$zip")"
ratio=$(awk -v a="$ace" -v z="$zip" 'BEGIN { printf "%.2f", a / z }')
ok=$(awk -v r="$ratio" 'BEGIN { print (r <= 2.0) ? 1 : 0 }')
printf 'ACE / ZIP time per output byte: %s   goal 2.00   %s\n' "$ratio" "$([ "$ok" = 1 ] && echo ok || echo MISSED)"
[ "$ok" = 1 ]
