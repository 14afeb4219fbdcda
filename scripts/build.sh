#!/usr/bin/env bash
# Configures and builds into build/ (or $BRSK_BUILD_DIR).
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${BRSK_BUILD_DIR:-build}
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=${BRSK_BUILD_TYPE:-RelWithDebInfo} "$@" >/dev/null
cmake --build "$dir" -j"${BRSK_JOBS:-$(nproc)}"
