#!/usr/bin/env bash
# Builds the program and saves a picture of its main window with an archive listed:
#   scripts/screenshot.sh [OUTPUT.png] [ARCHIVE]
# (default: build/screenshot.png, the LZH fixture). Runs on a virtual X server (Xvfb) when there is one, else on
# Qt's offscreen platform, with a private HOME and settings so that nothing of the user's is read or written.
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(realpath -m "${1:-build/screenshot.png}")
archive=$(realpath "${2:-tests/fixtures/lzh/lh6.lzh}")
BRSK_JOBS=${BRSK_JOBS:-4} scripts/build.sh -DBRSK_TESTS=ON >/dev/null
root=$(mktemp -d "${TMPDIR:-/tmp}/brsk-shot.XXXXXX")
trap 'rm -rf "$root"' EXIT
mkdir -p "$root"/{home,config,runtime,tmp}
chmod 700 "$root/runtime"
export HOME="$root/home" XDG_CONFIG_HOME="$root/config" XDG_RUNTIME_DIR="$root/runtime" TMPDIR="$root/tmp"
# LANGUAGE: the type names of the platform's file-type database in Japanese, as the rest of the window is.
export BRSK_ARCHIVER_PATH="$PWD/build/archivers" LANG=C.UTF-8 LANGUAGE=ja
tool=build/tests/brsk_screenshot
if command -v xvfb-run >/dev/null; then
  xvfb-run -a -s "-screen 0 1280x800x24" "$tool" "$out" "$archive"
else
  QT_QPA_PLATFORM=offscreen "$tool" "$out" "$archive"
fi
echo "$out"
