#!/usr/bin/env bash
# Builds the program and saves pictures of it as a user sees it: the main window with an archive of the user's
# downloads listed, and the result window of its test:
#   scripts/screenshot.sh [OUTPUT.png] [RESULT.png]
# (default: build/screenshot.png and build/test-result.png). The archives are sample files under Japanese names in
# a home folder of their own: /home/hanako when the system lets the script mount a private /home (a mount
# namespace), else a temporary folder. Runs on a virtual X server (Xvfb) when there is one, else on Qt's offscreen
# platform, with private settings so that nothing of the user's is read or written.
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(realpath -m "${1:-build/screenshot.png}")
result=$(realpath -m "${2:-build/test-result.png}")
if [ "${BRSK_SHOT_INSIDE:-}" != 1 ]; then
  BRSK_JOBS=${BRSK_JOBS:-4} scripts/build.sh -DBRSK_TESTS=ON >/dev/null
  # A private /home shows the folder a user has; without the right to mount one, a temporary home serves.
  if unshare -rm true 2>/dev/null; then
    exec unshare -rm env BRSK_SHOT_INSIDE=1 BRSK_SHOT_HOME=/home/hanako "$0" "$out" "$result"
  fi
  exec env BRSK_SHOT_INSIDE=1 "$0" "$out" "$result"
fi
root=$(mktemp -d "${TMPDIR:-/tmp}/brsk-shot.XXXXXX")
trap 'rm -rf "$root"' EXIT
home=$root/home
if [ -n "${BRSK_SHOT_HOME:-}" ] && mount -t tmpfs none /home 2>/dev/null; then
  home=$BRSK_SHOT_HOME
fi
mkdir -p "$home/ダウンロード" "$root"/{config,runtime,tmp}
chmod 700 "$root/runtime"
fixtures=$PWD/tests/fixtures
cp "$fixtures/lzh/level1.lzh" "$home/ダウンロード/旅行の写真.lzh"
cp "$fixtures/zip/deflate.zip" "$home/ダウンロード/会議資料.zip"
cp "$fixtures/cab/mszip.cab" "$home/ダウンロード/ドライバ.cab"
cp "$fixtures/tar/sample.tar" "$home/ダウンロード/バックアップ.tar"
# Extraction into a folder of the destination history, one folder per archive.
mkdir -p "$home/デスクトップ" "$root/config/Brosskandelar"
printf '[Main]\nOption=0\nMakeDir=1\nComboTxt=%s\n[ExtractPath]\nExtDir0=%s\n' "$home/デスクトップ/" "$home/デスクトップ/" \
  > "$root/config/Brosskandelar/Brosskandelar.ini"
export HOME="$home" XDG_CONFIG_HOME="$root/config" XDG_RUNTIME_DIR="$root/runtime" TMPDIR="$root/tmp"
# LANGUAGE: the type names of the platform's file-type database in Japanese, as the rest of the window is.
export BRSK_ARCHIVER_PATH="$PWD/build/archivers" LANG=C.UTF-8 LANGUAGE=ja
tool=$PWD/build/tests/brsk_screenshot
archive="$home/ダウンロード/会議資料.zip"
if command -v xvfb-run >/dev/null; then
  xvfb-run -a -s "-screen 0 1280x800x24" "$tool" "$out" "$archive" "$result"
else
  QT_QPA_PLATFORM=offscreen "$tool" "$out" "$archive" "$result"
fi
echo "$out"
echo "$result"
