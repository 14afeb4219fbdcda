#!/usr/bin/env bash
# The real program as a new user meets it, under a private X server with a window manager: open the settings
# from the main window's edit menu, choose "ファイルの解凍結合復元" for files given to the program and "ファイルと同じ
#場所" as their destination with the keyboard, press OK, close the window; then start the program with an archive
# as a file manager would (a whole path, another current folder) and check that it was extracted beside it.
# On the way: every tab shown leaves the dialog's size as it was, and the version window's link opens the README
# beside the program, or, for a program with none beside it and none installed, says so in a box.
# Usage: settings-e2e.sh <program> <fixtures folder> <archivers folder>
set -euo pipefail
program=$1 fixtures=$2 archivers=$3
work=$(mktemp -d "${TMPDIR:-/tmp}/brsk-settings-e2e.XXXXXX")
# shellcheck source=../e2e-display.sh
source "$(dirname "${BASH_SOURCE[0]}")/../e2e-display.sh"
apid=
cleanup() {
  [ -n "$apid" ] && kill "$apid" 2>/dev/null || true
  e2e_display_stop
  rm -rf "$work"
}
trap cleanup EXIT
# A failure leaves a picture of the screen where BRSK_E2E_SHOTS points, if it does.
fail() {
  echo "$*"
  [ -f "$work/app.log" ] && cat "$work/app.log"
  [ -n "${BRSK_E2E_SHOTS:-}" ] && import -window root "$BRSK_E2E_SHOTS/settings-e2e-failure.png" 2>/dev/null
  exit 1
}

e2e_display_start "$work" 1280x1024 || fail "no display with a window manager"
export BRSK_ARCHIVER_PATH=$archivers

# wait_window <name pattern>: the id of the first visible window so named, within ten seconds.
wait_window() {
  local id
  for _ in $(seq 100); do
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n1 || true)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  return 1
}
# wait_more_windows <count>: until the program shows more than count windows (a menu has popped up).
visible_windows() { xdotool search --onlyvisible --pid "$apid" 2>/dev/null | wc -l; }
wait_more_windows() {
  for _ in $(seq 100); do [ "$(visible_windows)" -gt "$1" ] && return 0; sleep 0.1; done
  return 1
}
wait_gone() {
  for _ in $(seq 100); do xdotool search --onlyvisible --name "$1" >/dev/null 2>&1 || return 0; sleep 0.1; done
  return 1
}

# A viewer of our own is the default program for text files, so that what a link opens can be seen.
mkdir -p "$work/bin" "$XDG_DATA_HOME/applications" "$XDG_CONFIG_HOME"
printf '#!/bin/sh\nprintf "%%s\\n" "$1" >> "%s/opened"\n' "$work" > "$work/bin/viewer"
chmod +x "$work/bin/viewer"
printf '[Desktop Entry]\nType=Application\nName=Viewer\nExec=%s %%f\nMimeType=text/markdown;text/plain;\n' \
  "$work/bin/viewer" > "$XDG_DATA_HOME/applications/brsk-e2e-viewer.desktop"
printf '[Default Applications]\ntext/markdown=brsk-e2e-viewer.desktop\ntext/plain=brsk-e2e-viewer.desktop\n' \
  > "$XDG_CONFIG_HOME/mimeapps.list"

# wait_other_window <name pattern> <id>: like wait_window, for a window other than the one given.
wait_other_window() {
  local id
  for _ in $(seq 100); do
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | grep -vx "$2" | head -n1 || true)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  return 1
}
# open_version_link: from the main window, ヘルプ(&H) > バージョン情報(&A), a double click on the list, はい;
# sets version (the window) and question (the box that asked).
open_version_link() {
  local before
  before=$(visible_windows)
  xdotool key --clearmodifiers alt+h
  wait_more_windows "$before" || fail "the help menu did not open"
  xdotool key a
  version=$(wait_window '^バージョン情報$') || fail "the version window did not open from the menu"
  xdotool windowactivate --sync "$version"
  xdotool mousemove --window "$version" 120 30 click --repeat 2 --delay 80 1
  question=$(wait_window '^Brosskandelar$') || fail "the link asked nothing"
  xdotool windowactivate --sync "$question" key --clearmodifiers Return
}

ini="$XDG_CONFIG_HOME/Brosskandelar/Brosskandelar.ini"
rm -f "$ini"
cd "$work"
"$program" >"$work/app.log" 2>&1 &
apid=$!
main=$(wait_window '^Brosskandelar v') || fail "no main window came up"
# The logo goes once the start-up is back in the event loop; then the main window alone is up.
for _ in $(seq 100); do [ "$(visible_windows)" -eq 1 ] && break; sleep 0.1; done
xdotool windowactivate --sync "$main"

# 編集(&E), then the last item, 設定(&S).
before=$(visible_windows)
xdotool key --clearmodifiers alt+e
wait_more_windows "$before" || fail "the edit menu did not open"
xdotool key Up Return
dialog=$(wait_window '^Brosskandelar 設定$') || fail "the settings dialog did not open from the menu"
xdotool windowactivate --sync "$dialog"
# Each tab in turn, and back to the first: the dialog keeps the size it opened with.
size() { xdotool getwindowgeometry "$dialog" | sed -n 's/.*Geometry: //p'; }
first=$(size)
for key in Right Right Right Right Right Left Left Left Left Left; do
  xdotool key "$key"
  sleep 0.2
  [ "$(size)" = "$first" ] || fail "the dialog changed from $first to $(size) when another tab was shown"
done
# The tab strip has the focus: the second tab, then past the pattern box into the action group (down one:
# "ファイルの解凍結合復元"), then the destination group (down three: "ファイルと同じ場所"), then Enter for OK.
xdotool key Right Tab Tab Down Tab Down Down Down Return
wait_gone '^Brosskandelar 設定$' || fail "OK did not close the settings dialog"
grep -q '^DropMode=1' "$ini" || { cat "$ini"; fail "DropMode was not stored as 1"; }
grep -q '^DropPath=3' "$ini" || { cat "$ini"; fail "DropPath was not stored as 3"; }

# The home-page link of a program run from its build folder opens the README beside it.
xdotool windowactivate --sync "$main"
open_version_link
for _ in $(seq 100); do [ -s "$work/opened" ] && break; sleep 0.1; done
readme="$(cd "$(dirname "$program")" && pwd)/README.md"
[ "$(cat "$work/opened" 2>/dev/null)" = "$readme" ] || fail "the link opened '$(cat "$work/opened" 2>/dev/null)', not $readme"
xdotool windowactivate --sync "$version" key --clearmodifiers Escape
wait_gone '^バージョン情報$' || fail "the version window did not close"

# Closed through the window manager, as a user closes it.
xdotool windowactivate --sync "$main" key --clearmodifiers alt+F4
for _ in $(seq 100); do kill -0 "$apid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$apid" 2>/dev/null && fail "the program did not end when its window was closed"
wait "$apid" 2>/dev/null || true
apid=

# A copy of the program with no README beside it (and none installed) answers the link with a box, not silence.
mkdir -p "$work/bare"
cp "$program" "$work/bare/brosskandelar"
rm -f "$work/opened"
"$work/bare/brosskandelar" >"$work/app.log" 2>&1 &
apid=$!
main=$(wait_window '^Brosskandelar v') || fail "no main window came up for the copy"
for _ in $(seq 100); do [ "$(visible_windows)" -eq 1 ] && break; sleep 0.1; done
xdotool windowactivate --sync "$main"
open_version_link
box=$(wait_other_window '^Brosskandelar$' "$question") || fail "a link that opens nothing said nothing"
[ -n "${BRSK_E2E_SHOTS:-}" ] && import -window root "$BRSK_E2E_SHOTS/settings-e2e-link-box.png" 2>/dev/null
xdotool windowactivate --sync "$box" key --clearmodifiers Return
wait_gone '^Brosskandelar$' || fail "the boxes did not close"
[ -e "$work/opened" ] && fail "the viewer was started for a README that is not there"
kill "$apid" 2>/dev/null || true
wait "$apid" 2>/dev/null || true
apid=

# A file manager passes the whole path and starts the program in a folder of its own.
mkdir -p "$work/downloads"
cp "$fixtures/lzh/level1.lzh" "$work/downloads/a.lzh"
(cd / && exec "$program" "$work/downloads/a.lzh") >"$work/app.log" 2>&1 &
apid=$!
box=$(wait_window '^Brosskandelar$') || fail "no closing message after the run"
xdotool windowactivate --sync "$box" key --clearmodifiers Return
for _ in $(seq 100); do kill -0 "$apid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$apid" 2>/dev/null && fail "the program did not end after its run"
wait "$apid" || fail "the run ended with a failure status"
apid=

status=0
for f in sub/numbers.txt "予定表/ソフト.txt"; do
  cmp -s "$work/downloads/$f" "$fixtures/lzh/src/$f" || { echo "not extracted beside the archive: $f"; status=1; }
done
exit "$status"
