#!/usr/bin/env bash
# Builds the libFuzzer harnesses (clang, AddressSanitizer + UBSan, build-fuzz/) and runs each one for a few
# seconds on its seed corpus: a short smoke run that shows a harness still works and finds nothing at once. New
# inputs and findings go to a scratch folder, never into the fixtures.
#   BRSK_FUZZ_SECONDS  time per harness (default 4)
#   BRSK_FUZZ_KEEP     folder that keeps the findings (default: a temporary one, removed unless something failed)
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${BRSK_JOBS:-$(nproc)}
seconds=${BRSK_FUZZ_SECONDS:-4}
build=build-fuzz
flags="-fsanitize=fuzzer-no-link,address,undefined"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" -DBRSK_FUZZ=ON >/dev/null

legacy=../shared/fixtures/legacy
[ -d "$legacy" ] || legacy=../../shared/fixtures/legacy
f=tests/fixtures
# harness -> seed folders (none: it starts from nothing)
declare -A seeds=(
  [fuzz_lzh]="$f/lzh $f/hostile"        [fuzz_lzhedit]="$f/lzhedit"
  [fuzz_zip]="$f/zip $f/zipwrite"       [fuzz_cab]="$f/cab"
  [fuzz_tar]="$f/tar"                   [fuzz_rar]="$f/rar"
  [fuzz_szdd]="$f/szdd"                 [fuzz_arj]="$legacy/arj"
  [fuzz_bga]="$legacy/bga"               [fuzz_ish]="$legacy/ish $f/ish"
  [fuzz_ace]="$legacy/ace"              [fuzz_cmdline]=""
  [fuzz_peversion]="$f/szdd/src"        [fuzz_signatures]="$f/hostile"
  [fuzz_listers]=""                     [fuzz_splitjoin]=""
)
# Every harness the build defines must have its line above, so that none is left out unnoticed.
mapfile -t defined < <(ninja -C "$build" -t targets all | sed -n 's/^\(fuzz_[a-z0-9]*\): .*/\1/p' | sort -u)
for h in "${defined[@]}"; do
  [ -v "seeds[$h]" ] || { echo "fuzz: no seed line for $h in $0"; exit 1; }
done
ninja -C "$build" -j"$jobs" "${defined[@]}"

scratch=${BRSK_FUZZ_KEEP:-$(mktemp -d "${TMPDIR:-/tmp}/brsk-fuzz.XXXXXX")}
mkdir -p "$scratch"
run_one() {  # run_one <harness>: its own corpus and artifact folders under the scratch folder
  local h=$1 bin
  bin=$build/$h
  [ -x "$bin" ] || bin=$build/fuzz-qt/$h
  mkdir -p "$scratch/$h/corpus" "$scratch/$h/found"
  local dirs=()
  for d in ${seeds[$h]}; do [ -d "$d" ] && dirs+=("$d"); done
  if QT_QPA_PLATFORM=offscreen "$bin" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=4096 -max_len=1048576 \
      -print_final_stats=0 -artifact_prefix="$scratch/$h/found/" "$scratch/$h/corpus" "${dirs[@]}" \
      >"$scratch/$h/log" 2>&1; then
    echo "fuzz: $h ok ($(grep -o 'Done [0-9]* runs' "$scratch/$h/log" | tail -n 1))"
  else
    echo "fuzz: $h FAILED; its log and findings are in $scratch/$h"
    tail -n 40 "$scratch/$h/log"
    return 1
  fi
}
failed=0
for h in "${defined[@]}"; do
  run_one "$h" || failed=1
done
if [ "$failed" -eq 0 ] && [ -z "${BRSK_FUZZ_KEEP:-}" ]; then rm -rf "$scratch"; fi
exit "$failed"
