#!/usr/bin/env bash
# Runs one test program with its own HOME, XDG folders and TMPDIR, so that no test touches the user's settings,
# trash or desktop; removes them afterwards.
set -u
root=$(mktemp -d "${TMPDIR:-/tmp}/brsk-test.XXXXXX") || exit 1
trap 'chmod -R u+w "$root" 2>/dev/null; rm -rf "$root"' EXIT
mkdir -p "$root"/{home,config,data,cache,runtime,tmp}
chmod 700 "$root/runtime"
export HOME="$root/home" XDG_CONFIG_HOME="$root/config" XDG_DATA_HOME="$root/data" XDG_CACHE_HOME="$root/cache"
export XDG_RUNTIME_DIR="$root/runtime" TMPDIR="$root/tmp" QT_QPA_PLATFORM=offscreen
export LANG=${BRSK_TEST_LANG:-C.UTF-8} LC_ALL=${BRSK_TEST_LANG:-C.UTF-8}
"$@"
