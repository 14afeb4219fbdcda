#!/usr/bin/env bash
# The main window over a folder of 50,000 files, the folder restored from the settings as at every start:
#   start-up to the exposed window, against the same start-up in an empty folder and against reading the folder
#   ("ls -U"), in turns in the same run; goals: at most 0.3 s, and what the large folder adds at most 4 x what
#   reading it costs;
#   change polling while a file is made or removed in the folder every 0.5 s for 30 s, against the same 30 s with
#   nothing changing; goal: at most 3 % of a core.
# Usage: bench/panes/run-panes-bench.sh [build folder]   (configures and builds it with -DBRSK_BENCH=ON)
set -euo pipefail
src="$(cd "$(dirname "$0")/../.." && pwd)"
build="$(realpath -m "${1:-$src/build-bench}")"
jobs=${BRSK_JOBS:-4}
runs=${BRSK_BENCH_RUNS:-7}
files=${BRSK_BENCH_FILES:-50000}
seconds=${BRSK_BENCH_SECONDS:-30}

cmake -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBRSK_BENCH=ON >/dev/null
cmake --build "$build" -j"$jobs" --target brsk_panes_bench brsk_archivers >/dev/null
driver="$build/bench/brsk_panes_bench"
export BRSK_ARCHIVER_PATH="$build/archivers" QT_QPA_PLATFORM=offscreen

work=$(mktemp -d "${TMPDIR:-/tmp}/brsk-panes-bench.XXXXXX")
trap 'if [ -n "${churn:-}" ]; then kill "$churn" 2>/dev/null || true; fi; rm -rf "$work"' EXIT
mkdir -p "$work/big" "$work/empty" "$work/runtime"
chmod 700 "$work/runtime"
(cd "$work/big" && seq -f "file%06.0f.txt" 1 "$files" | xargs touch)
# settings <folder>: a fresh settings file whose last folder is <folder>
settings() {
  rm -rf "$work/config" && mkdir -p "$work/config/Brosskandelar"
  printf '[Main]\nLastDir=%s\n' "$1" > "$work/config/Brosskandelar/Brosskandelar.ini"
}
export XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime"
median() { sort -g | awk '{ a[NR] = $1 } END { print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2 }'; }
now() { date +%s.%N; }
elapsed() { local t0 t1; t0=$(now); "$@" >/dev/null; t1=$(now); awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.4f\n", b - a }'; }

: > "$work/t_big"; : > "$work/t_empty"; : > "$work/t_read"
for _ in $(seq 1 "$runs"); do
  settings "$work/big"; elapsed "$driver" startup >> "$work/t_big"
  settings "$work/empty"; elapsed "$driver" startup >> "$work/t_empty"
  elapsed ls -U "$work/big" >> "$work/t_read"
done
settings "$work/big"
rows=$("$driver" startup | awk '{ print $2 }')
[ "$rows" = "$files" ] || { echo "FAILED: the file list showed $rows rows of $files" >&2; exit 1; }
big=$(median < "$work/t_big"); empty=$(median < "$work/t_empty"); read=$(median < "$work/t_read")
added=$(awk -v b="$big" -v e="$empty" 'BEGIN { printf "%.4f", b - e }')
printf 'start-up, %s files: %s s; empty folder %s s; the folder adds %s s, reading it (ls -U) takes %s s\n' \
  "$files" "$big" "$empty" "$added" "$read"
status=0
awk -v b="$big" 'BEGIN { exit !(b <= 0.3) }' || { echo "goal missed: start-up over 0.3 s"; status=1; }
awk -v a="$added" -v r="$read" 'BEGIN { exit !(a <= 4 * r + 0.02) }' \
  || { echo "goal missed: the folder adds more than 4 x its reading"; status=1; }

read -r _ _ _ idle < <("$driver" poll "$seconds")
( i=0; while :; do
    if [ $((i % 2)) = 0 ]; then : > "$work/big/churn$i.txt"; else rm -f "$work/big/churn$((i - 1)).txt"; fi
    i=$((i + 1)); sleep 0.5
  done ) &
churn=$!
read -r _ _ _ busy < <("$driver" poll "$seconds")
kill "$churn"; churn=
share=$(awk -v c="$busy" -v s="$seconds" 'BEGIN { printf "%.2f", 100 * c / s }')
printf 'polling, %s files, a file made or removed every 0.5 s: %s s of processor in %s s (%s %% of a core); with no change %s s\n' \
  "$files" "$busy" "$seconds" "$share" "$idle"
awk -v p="$share" 'BEGIN { exit !(p <= 3) }' || { echo "goal missed: more than 3 % of a core"; status=1; }
exit $status
