#!/usr/bin/env bash
# ARJ extraction against the format's own tool, in the same run on the same file: about 100 MB of text, random
# and repetitive data packed with "arj a -m1", extracted by UnArj32j ("x") and by "arj x", taken in turns.
# Goal: within 1.0 x arj. Inputs are made in $TMPDIR and removed afterwards.
# Usage: bench/arj/run-arj-bench.sh [build folder]   (configures and builds <build> with -DBRSK_BENCH=ON)
set -euo pipefail
src="$(cd "$(dirname "$0")/../.." && pwd)"
build="$(realpath -m "${1:-$src/build-bench}")"
jobs=${BRSK_JOBS:-4}
runs=${BRSK_BENCH_RUNS:-5}

command -v arj >/dev/null || { echo "arj is not installed (scripts/install-deps.sh)"; exit 2; }
source "$src/bench/bench-common.sh"
bench_build
"$driver" has UnArj32j.dll Unarj || { echo "unarj32j.so is not built"; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/brsk-arj-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
echo "making inputs in $work ..."
mkdir -p "$work/tree/text" "$work/tree/bin"
for i in 1 2 3; do
  seq -f "line %.0f of a text file that compresses like source code or a log" 1 $((180000 * i)) \
    > "$work/tree/text/log$i.txt"
done
head -c 15M /dev/urandom > "$work/tree/bin/random.bin"
for i in $(seq 1 2000); do printf 'record %06d %s\n' "$i" "$(printf '%0200d' "$i")"; done > "$work/pattern"
for _ in $(seq 1 24); do cat "$work/pattern"; done > "$work/tree/bin/records.dat"
rm "$work/pattern"
(cd "$work/tree" && arj a -m1 -r -y "$work/big.arj" >/dev/null)
printf 'data %s MB; big.arj %s MB\n' "$(du -sm "$work/tree" | cut -f1)" "$(du -m "$work/big.arj" | cut -f1)"

verify() { diff -r "$work/tree" "$work/out" >/dev/null || { echo "FAILED: $1 extracted something else" >&2; exit 1; }; }

ours="" theirs=""
for _ in $(seq 1 "$runs"); do
  ours=$(min "$ours" "$(time_once "$driver" extract-arj "$work/big.arj" "$work/out/")")
  verify UnArj32j
  theirs=$(min "$theirs" "$(time_once sh -c "cd '$work/out' && arj x -y '$work/big.arj'")")
  verify arj
done
ratio=$(awk -v a="$ours" -v b="$theirs" 'BEGIN { printf "%.2f", a / b }')
printf 'extract arj -m1 (UnArj32j) ours %.3f s   arj %.3f s   ratio %s   goal 1.00   ' "$ours" "$theirs" "$ratio"
if awk -v r="$ratio" 'BEGIN { exit !(r <= 1.0) }'; then echo ok; else echo MISSED; exit 1; fi
