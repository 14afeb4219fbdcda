#!/usr/bin/env bash
# Listing at scale: brsk-list (the contents lister into a list view, every row printed) of ZIPs of 100,000 and
# 1,000,000 entries against "bsdtar -tvf" of the same files, in turns, in the same run. Goals: peak memory at most
# 2 x bsdtar's, time at most 0.7 x bsdtar's, at both sizes. Inputs are made in $TMPDIR and removed.
# Usage: bench/listing/run-list-memory-bench.sh [build folder]   (configures and builds it with -DBRSK_BENCH=ON)
set -euo pipefail
src="$(cd "$(dirname "$0")/../.." && pwd)"
build="$(realpath -m "${1:-$src/build-bench}")"
jobs=${BRSK_JOBS:-4}
runs=${BRSK_BENCH_RUNS:-5}

cmake -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBRSK_BENCH=ON -DBRSK_TESTS=ON >/dev/null
cmake --build "$build" -j"$jobs" --target brsk-list brsk_archivers >/dev/null
export BRSK_ARCHIVER_PATH="$build/archivers" QT_QPA_PLATFORM=offscreen
lister="$build/tests/brsk-list"

work=$(mktemp -d "${TMPDIR:-/tmp}/brsk-list-memory.XXXXXX")
trap 'rm -rf "$work"' EXIT
for n in 100000 1000000; do
  python3 - "$work/$n.zip" "$n" <<'PY'
import sys, zipfile
n = int(sys.argv[2])
with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_STORED) as z:
    for i in range(n):
        z.writestr("folder%03d/entry%07d.txt" % (i // 1000 % 1000, i), "e%d\n" % i)
PY
done

# median of a list of numbers
median() { sort -g | awk '{ a[NR] = $1 } END { print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2 }'; }
status=0
for n in 100000 1000000; do
  : > "$work/ours" && : > "$work/theirs"
  for _ in $(seq 1 "$runs"); do
    /usr/bin/time -f '%e %M' -a -o "$work/ours" "$lister" "$work/$n.zip" >/dev/null 2>"$work/err" \
      || { cat "$work/err" >&2; exit 1; }
    /usr/bin/time -f '%e %M' -a -o "$work/theirs" bsdtar -tvf "$work/$n.zip" >/dev/null
  done
  rows=$("$lister" "$work/$n.zip" 2>/dev/null | wc -l)
  [ "$rows" = $((n + 1)) ] || { echo "FAILED: brsk-list printed $rows lines for $n entries" >&2; exit 1; }
  ot=$(cut -d' ' -f1 "$work/ours" | median); om=$(cut -d' ' -f2 "$work/ours" | median)
  tt=$(cut -d' ' -f1 "$work/theirs" | median); tm=$(cut -d' ' -f2 "$work/theirs" | median)
  read -r tr mr < <(awk -v a="$ot" -v b="$tt" -v c="$om" -v d="$tm" 'BEGIN { printf "%.2f %.2f\n", a / b, c / d }')
  printf 'list %7s-entry ZIP: ours %6.2f s %7.1f MiB, bsdtar -tvf %6.2f s %7.1f MiB: time %s x (goal <= 0.70), memory %s x (goal <= 2.00)\n' \
    "$n" "$ot" "$(awk -v k="$om" 'BEGIN { print k / 1024 }')" "$tt" "$(awk -v k="$tm" 'BEGIN { print k / 1024 }')" "$tr" "$mr"
  awk -v t="$tr" -v m="$mr" 'BEGIN { exit !(t <= 0.7 && m <= 2.0) }' || { echo "goal missed at $n entries"; status=1; }
done
exit $status
