#!/usr/bin/env bash
# Peak memory of the ISH library against the size of the text: a crafted text of about 50 MB (a header, then
# one-line blocks) and a genuine text of about 34 MB (one file of random bytes), each listed (IshFileList, which
# decodes every file it lists) and extracted (Ish). Goal: peak resident size within 4 x the text's size. The
# figures include the Python interpreter that loads the library (its own peak is printed first). Inputs go to
# $TMPDIR and are removed.
# Usage: bench/ish/run-ish-memory.sh [build folder]   (configures and builds <build> with -DBRSK_BENCH=ON)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
src="$(cd "$here/../.." && pwd)"
build="$(realpath -m "${1:-$src/build-bench}")"
jobs=${BRSK_JOBS:-4}
cmake -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBRSK_BENCH=ON >/dev/null
cmake --build "$build" -j"$jobs" --target ish32 >/dev/null
export BRSK_ARCHIVER_PATH="$build/archivers"

work=$(mktemp -d "${TMPDIR:-/tmp}/brsk-ish-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
PYTHONPATH="$src/tests/fixtures/ish" python3 - "$work" <<'PY'
import os, sys, ishtext  # tests/fixtures/ish/ishtext.py
work = sys.argv[1]
with open(os.path.join(work, "crafted.ish"), "wb") as f:
    f.write(ishtext.crafted(50 * 1000 * 1000))
with open(os.path.join(work, "genuine.ish"), "wb") as f:
    f.write(ishtext.genuine(b"GENUINE BIN", os.urandom(26 * 1000 * 1000)))
PY
peak() {  # peak resident size in kB of one run
  /usr/bin/time -f '%M' -o "$work/rss" python3 "$here/ish-memory.py" "$@" >/dev/null
  cat "$work/rss"
}
base=$(/usr/bin/time -f '%M' python3 -c 'import ctypes' 2>&1 >/dev/null | tail -n 1)
printf 'interpreter alone: %s MB\n' "$((base / 1024))"
status=0
for text in crafted genuine; do
  size=$(stat -c %s "$work/$text.ish")
  for op in list extract; do
    rm -rf "$work/out" && mkdir -p "$work/out"
    kb=$(peak "$op" "$work/$text.ish" "$work/out")
    ratio=$(awk -v k="$kb" -v b="$base" -v s="$size" 'BEGIN { printf "%.2f", (k - b) * 1024 / s }')
    printf '%-8s %-8s text %4d MB  peak %5d MB  (%s x the text beyond the interpreter)\n' "$text" "$op" \
      "$((size / 1000000))" "$((kb / 1024))" "$ratio"
    awk -v r="$ratio" 'BEGIN { exit !(r <= 4) }' || status=1
  done
done
exit $status
