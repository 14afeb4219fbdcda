#!/usr/bin/env bash
# The real program in its window, as a user works with it, under a private X server with a window manager
# (openbox): an LZH and a ZIP archive selected in the file list with the mouse, the extract button pressed, the
# confirmation answered; then two entries selected in the contents list and extracted from its context menu.
# The extracted files are compared byte for byte with their sources. Then the window's own controls: the
# destination box's history opens from a click into its text and from its arrow, and the window still takes
# clicks after it; a slow second click on a selected entry starts no in-place edit (typing and Enter leave the
# archive as it was); with grid lines on and whole-row selection off, the selected entry's name is drawn in the
# selection colour and its next column is not. Last, what a failure shows: a RAR
# archive cut short is extracted (one summary box names it), and an encrypted ZIP is tested with the password
# typed into the prompt, and once with the prompt cancelled (its entries are not tested, not damaged).
# Usage: mainwindow-e2e.sh <program> <geometry tool> <fixtures folder> <archivers folder>
set -euo pipefail
program=$1 geometry=$2 fixtures=$3 archivers=$4
work=$(mktemp -d "${TMPDIR:-/tmp}/brsk-mw-e2e.XXXXXX")
# shellcheck source=../e2e-display.sh
source "$(dirname "${BASH_SOURCE[0]}")/../e2e-display.sh"
apid=
cleanup() {
  [ -n "$apid" ] && kill "$apid" 2>/dev/null || true
  e2e_display_stop
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "$*"; [ -f "$work/app.log" ] && cat "$work/app.log"; exit 1; }

e2e_display_start "$work" 1280x1024 || fail "no display with a window manager"
export BRSK_ARCHIVER_PATH=$archivers

in="$work/in" out="$work/out/"
mkdir -p "$in" "$out" "$XDG_CONFIG_HOME/Brosskandelar"
cp "$fixtures/lzh/level1.lzh" "$in/a.lzh"
cp "$fixtures/zip/deflate.zip" "$in/b.zip"
head -c -100 "$fixtures/rar/plain5.rar" > "$in/c.rar"   # cut inside its last entry's data
cp "$fixtures/zip/zipcrypto.zip" "$in/d.zip"             # password "secret"
# Output to the destination box, one folder per archive; the window opens in the folder of the archives. The
# contents list has grid lines and selects whole rows only in the drawing of the name.
printf '[Main]\nOption=0\nMakeDir=1\nKillFile=0\nComboTxt=%s\nLastDir=%s\n[ExtractPath]\nExtDir0=%s\nExtDir1=%s\n' \
  "$out" "$in" "$out" "$work/other/" > "$XDG_CONFIG_HOME/Brosskandelar/Brosskandelar.ini"
printf '[Gene_01]\nLvGlidLine=1\nLvLineSelect=0\n' >> "$XDG_CONFIG_HOME/Brosskandelar/Brosskandelar.ini"

"$geometry" "$in" a.lzh a.lzh b.zip c.rar d.zip > "$work/geometry" 2>"$work/geometry.log" \
  || fail "no geometry: $(cat "$work/geometry.log")"
at() {  # at <what>: the x and y of a place the geometry tool reported
  local line
  line=$(grep -F -m1 "$1 " "$work/geometry") || fail "no place for $1"
  echo "${line##"$1 "}"
}

"$program" >"$work/app.log" 2>&1 &
apid=$!
main=
for _ in $(seq 150); do
  main=$(xdotool search --onlyvisible --name '^Brosskandelar v' 2>/dev/null | head -n1 || true)
  [ -n "$main" ] && break
  sleep 0.1
done
[ -n "$main" ] || fail "the main window did not come up"
# The logo window goes once the start-up has returned to the event loop; then the main window is active.
for _ in $(seq 100); do [ "$(xdotool getactivewindow 2>/dev/null || true)" = "$main" ] && break; sleep 0.1; done

click() {  # click <what> [button] [modifier]
  local xy; xy=$(at "$1")
  [ -n "${3:-}" ] && xdotool keydown "$3"
  # shellcheck disable=SC2086
  xdotool mousemove --window "$main" $xy click "${2:-1}"
  [ -n "${3:-}" ] && xdotool keyup "$3"
  return 0
}
listed() {  # listed <count>: until the selection road has shown an archive of that many entries
  for _ in $(seq 100); do
    xdotool getwindowname "$main" 2>/dev/null | grep -q " - $1個のファイル" && return 0
    sleep 0.1
  done
  fail "no archive of $1 entries was listed"
}
answer_box() {  # answer_box <key>: the next message box ("Brosskandelar") answered as a user would
  local box=
  for _ in $(seq 100); do
    box=$(xdotool search --onlyvisible --name '^Brosskandelar$' 2>/dev/null | head -n1 || true)
    [ -n "$box" ] && break
    sleep 0.1
  done
  [ -n "$box" ] || fail "no message box came"
  xdotool windowactivate --sync "$box" key --clearmodifiers "$1"
}
box_text() {  # box_text <window name>: the text of the visible window of that name, copied as a user would
  local box=
  for _ in $(seq 100); do
    box=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n1 || true)
    [ -n "$box" ] && break
    sleep 0.1
  done
  [ -n "$box" ] || fail "no window $1 came"
  printf '' | xclip -selection clipboard >/dev/null 2>&1
  xdotool windowactivate --sync "$box" key --clearmodifiers "$2"
  for _ in $(seq 50); do
    xclip -o -selection clipboard 2>/dev/null | grep -q . && break
    sleep 0.1
  done
  xclip -o -selection clipboard 2>/dev/null || true
}
no_box() {  # no_box: no message box is shown (a run that fully succeeded says nothing)
  sleep 1
  if xdotool search --onlyvisible --name '^Brosskandelar$' >/dev/null 2>&1; then
    echo "a box was shown after a run that succeeded"; status=1
  fi
}
wait_for() {  # wait_for <file>...: until every file is there and the progress window is gone
  for _ in $(seq 200); do
    local all=1
    for f in "$@"; do [ -e "$f" ] || all=0; done
    if [ "$all" = 1 ] && ! xdotool search --onlyvisible --name '^処理状況$' >/dev/null 2>&1; then return 0; fi
    sleep 0.1
  done
  fail "not extracted: $*"
}
# The drop-down is a top-level window of the program's class with no title of its own; only a mapped one counts.
popup_shown() {
  local w
  for _ in $(seq 20); do
    for w in $(xwininfo -root -tree | awk '/"brosskandelar": \("brosskandelar"/ { print $1 }'); do
      xwininfo -id "$w" 2>/dev/null | grep -q 'IsViewable' && return 0
    done
    sleep 0.1
  done
  return 1
}
pixel() {  # pixel <what>: the colour on screen at a place, as "r,g,b"
  local xy; xy=$(at "$1")
  import -window "$main" "$work/shot.png"
  convert "$work/shot.png" -format "%[fx:int(255*p{${xy% *},${xy#* }}.r)],%[fx:int(255*p{${xy% *},${xy#* }}.g)],%[fx:int(255*p{${xy% *},${xy#* }}.b)]" info:
}
near() {  # near <r,g,b> <r,g,b>: the two colours differ by less than a rounding step
  local IFS=, a b
  read -r -a a <<<"$1"; read -r -a b <<<"$2"
  local d=$(( (a[0]-b[0])**2 + (a[1]-b[1])**2 + (a[2]-b[2])**2 ))
  (( d < 300 ))
}
status=0
same() {  # same <extracted> <source>
  cmp -s "$1" "$2" || { echo "differs or missing: $1"; status=1; }
}

# 1. Both archives selected in the file list, the extract button, Yes to the confirmation.
click file:a.lzh
listed 3
click file:b.zip 1 ctrl
listed 6
click button:5
answer_box Return
wait_for "${out}a/hello.txt" "${out}a/sub/numbers.txt" "${out}a/予定表/ソフト.txt" "${out}b/hello.txt" \
  "${out}b/sub/numbers.txt" "${out}b/日本語/ファイル.txt"
for f in hello.txt sub/numbers.txt 予定表/ソフト.txt; do same "${out}a/$f" "$fixtures/lzh/src/$f"; done
for f in hello.txt sub/numbers.txt 日本語/ファイル.txt; do same "${out}b/$f" "$fixtures/zip/src/$f"; done
no_box
rm -rf "${out:?}"/*

# 2. The LZH archive alone, two of its entries selected, "単解凍(&S)" from the contents list's menu.
click file:a.lzh
listed 3
click entry:hello.txt
click entry:sub/numbers.txt 1 ctrl
click entry:sub/numbers.txt 3
xdotool key s
wait_for "${out}a/hello.txt" "${out}a/numbers.txt"
same "${out}a/hello.txt" "$fixtures/lzh/src/hello.txt"
same "${out}a/numbers.txt" "$fixtures/lzh/src/sub/numbers.txt"
[ -e "${out}a/ソフト.txt" ] && { echo "an entry that was not selected was extracted"; status=1; }

# 3. The destination box, entered from the file list: a click into its text opens the history, Escape closes it,
# and a click on a file lists that file; its arrow opens the history too.
click file:a.lzh
listed 3
sleep 0.5
click combo:text
popup_shown || { echo "a click into the destination box did not open its history"; status=1; }
xdotool key Escape
sleep 0.3
click file:b.zip
listed 6   # the window takes clicks again
sleep 0.5
click combo:arrow
popup_shown || { echo "the arrow did not open the destination history"; status=1; }
xdotool key Escape
sleep 0.3

# 4. A slow second click on the selected entry, then typing and Enter: no in-place edit, the archive unchanged.
click file:a.lzh
listed 3
before=$(sha256sum < "$in/a.lzh")
click entry:hello.txt
sleep 1
click entry:hello.txt
sleep 1
xdotool type --delay 20 "zz"
xdotool key Return
sleep 1
xdotool key Escape
[ "$(sha256sum < "$in/a.lzh")" = "$before" ] || { echo "a slow second click renamed an entry"; status=1; }

# 5. Grid lines on, whole-row selection off: the clicked name is drawn selected, in the colour the file list
# gives its selected row; the entry's next column is not.
click entry:hello.txt
sleep 0.5
selection=$(pixel "file:a.lzh")
name=$(pixel "entry-end:hello.txt")
next=$(pixel "entry-next:hello.txt")
near "$name" "$selection" || { echo "the selected name is not drawn selected: $name (selection $selection)"; status=1; }
near "$next" "$selection" && { echo "the whole row is selected although the setting is off: $next"; status=1; }

# 6. The cut RAR archive: its listing says it stops at the damage; its extraction ends in the one summary box
#    that names it with its reason (before, it passed for a success).
click file:c.rar
summary=$(box_text Brosskandelar ctrl+c)
echo "$summary" | grep -q "書庫が壊れているため" || { echo "the cut listing said nothing: $summary"; status=1; }
xdotool key --clearmodifiers Return
click button:5
summary=$(box_text Brosskandelar ctrl+c)
echo "$summary" | grep -q "展開できなかったファイルがあります。" || { echo "no failure summary: $summary"; status=1; }
echo "$summary" | grep -q "c.rar : " || { echo "the summary does not name c.rar: $summary"; status=1; }
xdotool key --clearmodifiers Return
rm -rf "${out:?}"/*

# 7. The encrypted ZIP tested: the prompt asks, the typed password tests both entries sound; cancelled, they are
#    reported as not tested for want of a password, and nothing counts as damaged.
click file:d.zip
listed 2
for typed in secret ""; do
  click button:7
  prompt=
  for _ in $(seq 100); do
    prompt=$(xdotool search --onlyvisible --name '^パスワード入力$' 2>/dev/null | head -n1 || true)
    [ -n "$prompt" ] && break
    sleep 0.1
  done
  [ -n "$prompt" ] || { echo "the test asked no password"; status=1; break; }
  if [ -n "$typed" ]; then
    xdotool windowactivate --sync "$prompt" type --delay 20 "$typed"
    xdotool key --clearmodifiers Return
  else
    xdotool windowactivate --sync "$prompt" key --clearmodifiers Escape
  fi
  result=$(box_text 結果 alt+c)
  if [ -n "$typed" ]; then
    echo "$result" | grep -q "2 個のファイルを検査しました。異常はありません。" || { echo "not tested sound: $result"; status=1; }
  else
    echo "$result" | grep -q "2 個のファイルはパスワードがないため検査していません。" \
      || { echo "cancelled prompt not reported: $result"; status=1; }
    echo "$result" | grep -q "異常があります" && { echo "an intact archive counted as damaged: $result"; status=1; }
  fi
  xdotool key --clearmodifiers Escape
  for _ in $(seq 50); do xdotool search --onlyvisible --name '^結果$' >/dev/null 2>&1 || break; sleep 0.1; done
done

kill -TERM "$apid" 2>/dev/null || true
for _ in $(seq 100); do kill -0 "$apid" 2>/dev/null || break; sleep 0.1; done
apid=
exit "$status"
