#!/usr/bin/env bash
# Sets everything up, builds, and runs the whole test suite; then runs the tests labelled "hostile" (bad and
# malicious archives) once more in an AddressSanitizer build (build-asan/), and each libFuzzer harness for a few
# seconds on its seeds (build-fuzz/, scripts/fuzz-briefly.sh). BRSK_SKIP_ASAN=1 and BRSK_SKIP_FUZZ=1 leave those
# steps out.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${BRSK_JOBS:-$(nproc)}
scripts/install-deps.sh
BRSK_JOBS=$jobs scripts/build.sh -DBRSK_TESTS=ON
# A failure counts the first time: no suite is run again to pass.
ctest --test-dir build --output-on-failure -j"$jobs"

hostile_under_asan() {
  echo "== hostile tests under AddressSanitizer (build-asan)"
  local asan=build-asan
  cmake -S . -B "$asan" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DBRSK_SANITIZE=ON -DBRSK_TESTS=ON >/dev/null
  # Build only what the hostile tests need: their executables (each depends on the archiver libraries).
  local hostile
  # Disabled suites (no legacy samples beside the checkout) are listed as "<name> (Disabled)": not built here.
  mapfile -t hostile < <(ctest --test-dir "$asan" -N -L hostile | grep -v '(Disabled)' | sed -n 's/^ *Test *#[0-9]*: *//p')
  if [ ${#hostile[@]} -eq 0 ]; then
    echo "no hostile tests registered"
    return 0
  fi
  cmake --build "$asan" -j"$jobs" --target "${hostile[@]}"
  # Leak checks stay off: Qt keeps allocations alive until exit by design. Any other report fails the test.
  ASAN_OPTIONS=detect_leaks=0:abort_on_error=1:strict_string_checks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir "$asan" -L hostile --output-on-failure -j"$jobs"
}

[ "${BRSK_SKIP_ASAN:-0}" = 1 ] || hostile_under_asan
if [ "${BRSK_SKIP_FUZZ:-0}" != 1 ]; then
  echo "== libFuzzer harnesses, briefly (build-fuzz)"
  BRSK_JOBS=$jobs scripts/fuzz-briefly.sh
fi
