#!/usr/bin/env bash
# Extraction of the older LZH methods -lh2- (adaptive Huffman) and -lh3- (static Huffman) against -lh5-, all three
# through Unlha32 ("x") on the same data, packed by jlha's library (tests/fixtures/LzhOldMethods.java; needs a JDK):
# about 100 MB of text, and 20 MB of random bytes on their own (a worst case: every byte a literal, which an
# adaptive code must count one by one; writers store such files as -lh0-). Timed in turns, best of
# $BRSK_BENCH_RUNS. Goal: each within 1.0 x the -lh5- time. Inputs are made in $TMPDIR and removed afterwards.
# Usage: bench/lzh/run-lzh-old-methods-bench.sh [build folder]   (configures and builds <build> with -DBRSK_BENCH=ON)
set -euo pipefail
src="$(cd "$(dirname "$0")/../.." && pwd)"
build="$(realpath -m "${1:-$src/build-bench}")"
jobs=${BRSK_JOBS:-4}
runs=${BRSK_BENCH_RUNS:-5}
jar=/usr/share/java/jlha.jar

command -v java >/dev/null && [ -f "$jar" ] || { echo "java and jlha's library are needed (scripts/install-deps.sh)"; exit 2; }
source "$src/bench/bench-common.sh"
bench_build
"$driver" has Unlha32.dll Unlha || { echo "unlha32.so is not built"; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/brsk-lzh-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
echo "making inputs in $work ..."
mkdir -p "$work/text" "$work/random"
seq -f "line %.0f of a text file that compresses like source code or a log" 1 1450000 > "$work/text/text.txt"
head -c 20M /dev/urandom > "$work/random/random.bin"
for data in text random; do
  for m in lh2 lh3 lh5; do
    (cd "$work/$data" && java -Xmx2g -cp "$jar" "$src/tests/fixtures/LzhOldMethods.java" "-$m-" "$work/$data-$m.lzh" $(ls))
  done
done

verify() { diff -r "$work/$1" "$work/out" >/dev/null || { echo "FAILED: $2 extracted something else" >&2; exit 1; }; }

declare -A best=()
for _ in $(seq 1 "$runs"); do
  for data in text random; do
    for m in lh5 lh2 lh3; do
      best[$data-$m]=$(min "${best[$data-$m]:-}" "$(time_once "$driver" extract-lzh "$work/$data-$m.lzh" "$work/out/")")
      verify "$data" "-$m- $data"
    done
  done
done
status=0
for data in text random; do
  printf 'extract lzh %-6s -lh5-  %7.3f s  (%s MB packed)\n' "$data" "${best[$data-lh5]}" "$(du -m "$work/$data-lh5.lzh" | cut -f1)"
  for m in lh2 lh3; do
    ratio=$(awk -v a="${best[$data-$m]}" -v b="${best[$data-lh5]}" 'BEGIN { printf "%.2f", a / b }')
    ok=$(awk -v r="$ratio" 'BEGIN { print (r <= 1.0) ? "ok" : "MISSED" }')
    printf 'extract lzh %-6s -%s-  %7.3f s  (%s MB packed)   ratio to -lh5- %s   goal 1.00   %s\n' "$data" "$m" \
      "${best[$data-$m]}" "$(du -m "$work/$data-$m.lzh" | cut -f1)" "$ratio" "$ok"
    [ "$ok" = ok ] || status=1
  done
done
exit $status
