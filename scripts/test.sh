#!/usr/bin/env bash
# Sets everything up, builds, and runs the whole test suite (also under AddressSanitizer for the archivers).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh -DBRSK_TESTS=ON
ctest --test-dir build --output-on-failure -j"$(nproc)"
