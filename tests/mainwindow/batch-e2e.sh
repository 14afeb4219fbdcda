#!/usr/bin/env bash
# The batch window as a user reaches it: the real program under a private X server with a window manager
# (openbox), the folder pop-up's "一括処理(&A)" item, a destination typed in, 処理開始; then the archive's files
# are compared byte for byte, the one row (a file that is no archive) is sent to the trash from the list, and
# closing the window writes the folder history. Usage: batch-e2e.sh <program> <fixtures folder> <archivers folder>
set -euo pipefail
program=$1 fixtures=$2 archivers=$3
work=$(mktemp -d "${TMPDIR:-/tmp}/brsk-batch-e2e.XXXXXX")
# shellcheck source=../e2e-display.sh
source "$(dirname "${BASH_SOURCE[0]}")/../e2e-display.sh"
apid=
cleanup() {
  [ -n "$apid" ] && kill "$apid" 2>/dev/null || true
  e2e_display_stop
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "$1"; cat "$work/app.log"; exit 1; }

e2e_display_start "$work" 1280x800
export BRSK_ARCHIVER_PATH=$archivers

tree="$work/tree" out="$work/out put/"
mkdir -p "$tree/sub" "$XDG_CONFIG_HOME/Brosskandelar"
cp "$fixtures/zip/deflate.zip" "$tree/sub/a.zip"
printf 'no archive\n' > "$tree/note.txt"
printf '[Main]\nLastDir=%s\n' "$tree" > "$XDG_CONFIG_HOME/Brosskandelar/Brosskandelar.ini"

# waits until a visible window's name matches; prints its id
wait_window() {
  local w
  for _ in $(seq 300); do
    w=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n1 || true)
    [ -n "$w" ] && { echo "$w"; return 0; }
    sleep 0.1
  done
  return 1
}
gone() { for _ in $(seq 50); do xdotool search --onlyvisible --name "$1" >/dev/null 2>&1 || return 0; sleep 0.1; done; return 1; }

"$program" >"$work/app.log" 2>&1 &
apid=$!
main=$(wait_window '^Brosskandelar v') || fail "the main window did not come up"
sleep 0.5

# Right button on the folder list, below its rows: the folder pop-up; "a" is its batch item. Tried again while
# a loaded machine is still drawing the window.
batch=
for _ in 1 2 3 4 5; do
  xdotool mousemove --window "$main" 70 170 click 3
  sleep 0.5
  xdotool key a
  batch=$(wait_window '^指定ディレクトリ以下一括解凍$') && break
  xdotool key Escape
done
[ -n "$batch" ] || fail "the batch window did not open from the folder pop-up"
xdotool windowfocus --sync "$batch"
# The destination box, then 処理開始(&S).
xdotool mousemove --window "$batch" 320 47 click 1
xdotool type --delay 10 "$out"
xdotool key alt+s
done_box=$(wait_window '^Brosskandelar$') || done_box=$(wait_window '^Brosskandelar$') \
  || fail "the closing box of the run did not show"
xdotool windowfocus --sync "$done_box" key Return
gone '^Brosskandelar$' || fail "the closing box stayed"

cmp -s "$out/hello.txt" "$fixtures/zip/src/hello.txt" || fail "hello.txt was not extracted whole"
cmp -s "$out/sub/numbers.txt" "$fixtures/zip/src/sub/numbers.txt" || fail "sub/numbers.txt was not extracted whole"

# The one row is note.txt: select it and send it to the trash with Delete, answering Yes.
xdotool windowfocus --sync "$batch"
ask=
for _ in 1 2 3; do
  xdotool mousemove --window "$batch" 40 128 click 1
  sleep 0.3
  xdotool key Delete
  ask=$(wait_window '^ファイルの削除$') && break
done
[ -n "$ask" ] || fail "Delete on the row asked nothing"
xdotool windowfocus --sync "$ask" key y
for _ in $(seq 50); do [ -e "$tree/note.txt" ] || break; sleep 0.1; done
[ ! -e "$tree/note.txt" ] || fail "the row's file was not sent to the trash"
[ -e "$XDG_DATA_HOME/Trash/files/note.txt" ] || [ -e "$HOME/.local/share/Trash/files/note.txt" ] \
  || fail "note.txt is not in the private trash"

# 終了(&E) closes the window and writes the folder history.
xdotool windowfocus --sync "$batch" key alt+e
gone '^指定ディレクトリ以下一括解凍$' || fail "the batch window did not close"
# The history is written once the window has gone from the screen: wait for it.
written=0
for _ in $(seq 100); do
  grep -q "^SearchDir0=$tree/\$" "$XDG_CONFIG_HOME/Brosskandelar/Brosskandelar.ini" && { written=1; break; }
  sleep 0.1
done
[ "$written" -eq 1 ] || fail "the folder history was not written"
echo "batch window end to end: passed"
