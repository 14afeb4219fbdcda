#!/usr/bin/env bash
# The real program as a user starts it: files on its command line, DropMode 1 and DropPath 4, under a private X
# server with a window manager; xdotool answers the boxes the way a user would (Enter), and the extracted files are
# compared byte for byte with their sources. Then the windowed start and its end by SIGTERM, also while it is still
# starting. Usage: dropmode-e2e.sh <program> <fixtures folder> <archivers folder> <legacy samples folder>
set -euo pipefail
program=$1 fixtures=$2 archivers=$3 legacy=$4
work=$(mktemp -d "${TMPDIR:-/tmp}/brsk-e2e.XXXXXX")
# shellcheck source=../e2e-display.sh
source "$(dirname "${BASH_SOURCE[0]}")/../e2e-display.sh"
cleanup() {
  [ -n "${apid:-}" ] && kill "$apid" 2>/dev/null || true
  e2e_display_stop
  rm -rf "$work"
}
trap cleanup EXIT

e2e_display_start "$work" 1024x768
export BRSK_ARCHIVER_PATH=$archivers

in="$work/in put" out="$work/out put/"
mkdir -p "$in" "$XDG_CONFIG_HOME/Brosskandelar"
printf '[Gene_02]\nDropMode=1\nDropPath=4\nUserDropPath=%s\n' "$out" > "$XDG_CONFIG_HOME/Brosskandelar/Brosskandelar.ini"

# The inputs: one of each family, named as a user's files would be.
cp "$fixtures/lzh/level1.lzh" "$in/a.lzh"
mkdir -p "$work/zipsrc/z" && printf 'zipped text\n' > "$work/zipsrc/z/zipped.txt"
(cd "$work/zipsrc" && zip -qr "$in/b.zip" z)
mkdir -p "$work/tarsrc/t" && printf 'tarred text\n' > "$work/tarsrc/t/tarred.txt"
tar -C "$work/tarsrc" -czf "$in/c.tar.gz" t
cp "$fixtures/cab/mszip.cab" "$in/d.cab"
cp "$fixtures/rar/plain5.rar" "$in/e.rar"
cp "$fixtures/szdd/setup.ex_" "$in/f.ex_"
# The older formats' samples lie beside the checkout; a checkout without them leaves those two files out.
legacy_files=()
if [ -d "$legacy" ]; then
  cp "$legacy/arj/tree_sjis.arj" "$in/h.arj"
  cp "$legacy/bga/sample.bza" "$in/i.bza"
  legacy_files=(h.arj i.bza)
fi
head -c 70000 /dev/urandom > "$work/g.zip"
head -c 40000 "$work/g.zip" > "$in/g.zip.001"
tail -c +40001 "$work/g.zip" > "$in/g.zip.002"

cd "$in"
"$program" a.lzh b.zip c.tar.gz d.cab e.rar f.ex_ g.zip.001 "${legacy_files[@]}" >"$work/app.log" 2>&1 &
apid=$!

# Answer every box with Enter; the closing box ("Brosskandelar") ends the run. The progress window must still
# be up when it shows.
closing=0 progress=0
for _ in $(seq 600); do
  kill -0 "$apid" 2>/dev/null || break
  for w in $(xdotool search --onlyvisible --name '^(Brosskandelar|BrskSrc)$' 2>/dev/null || true); do
    name=$(xdotool getwindowname "$w" 2>/dev/null || true)
    if [ "$name" = Brosskandelar ]; then
      closing=$((closing + 1))
      xdotool search --onlyvisible --name '^処理状況$' >/dev/null 2>&1 && progress=1
    else
      echo "unexpected box from the program (a library message): $name"
    fi
    xdotool windowfocus --sync "$w" key --clearmodifiers Return 2>/dev/null || true
  done
  sleep 0.1
done
if kill -0 "$apid" 2>/dev/null; then echo "the program did not end"; cat "$work/app.log"; exit 1; fi
wait "$apid"; status=$?
apid=
[ "$status" -eq 0 ] || { echo "exit status $status"; cat "$work/app.log"; exit 1; }
[ "$closing" -ge 1 ] || { echo "no closing message was shown"; exit 1; }
[ "$progress" -eq 1 ] || { echo "the progress window was not up at the end"; exit 1; }

ini="$XDG_CONFIG_HOME/Brosskandelar/Brosskandelar.ini"
# ended <pid>: until the program has ended (ten seconds); answers whether it did.
ended() { for _ in $(seq 100); do kill -0 "$1" 2>/dev/null || return 0; sleep 0.1; done; return 1; }

# Started without paths it goes the windowed way: the main window, captioned with the name and version, comes up
# (the start-up logo also bears the program's name, so the version is part of the search).
"$program" >"$work/windowed.log" 2>&1 &
apid=$!
shown=0
for _ in $(seq 100); do
  xdotool search --onlyvisible --name '^Brosskandelar v' >/dev/null 2>&1 && { shown=1; break; }
  sleep 0.1
done
[ "$shown" -eq 1 ] || { echo "no main window came up without paths"; cat "$work/windowed.log"; exit 1; }
# Ended by SIGTERM (a session closing), it shuts down the normal way and keeps its window state.
kill -TERM "$apid" 2>/dev/null || true
ended "$apid" || { echo "SIGTERM did not close the program"; exit 1; }
wait "$apid" 2>/dev/null || true
apid=
grep -qi '^\[Main\]' "$ini" || { echo "window state not saved at SIGTERM"; cat "$ini"; exit 1; }

# A SIGTERM while it is still starting (caught as soon as the program says so in /proc, before any window) is
# carried out once the start-up is done: the program ends the normal way, and its window state is saved.
# catches_term <pid>: the program itself (not the shell's child before it runs the program, which still has the
# shell's handlers) catches SIGTERM.
binary=$(readlink -f "$program")
catches_term() {
  local mask
  [ "$(readlink "/proc/$1/exe" 2>/dev/null)" = "$binary" ] || return 1
  mask=$(sed -n 's/^SigCgt:[[:space:]]*//p' "/proc/$1/status" 2>/dev/null) || return 1
  [ -n "$mask" ] && (( (16#$mask >> 14) & 1 ))
}
for try in 1 2 3; do
  rm -f "$ini"
  "$program" >"$work/early.log" 2>&1 &
  apid=$!
  caught=0
  for _ in $(seq 20000); do catches_term "$apid" && { caught=1; break; }; kill -0 "$apid" 2>/dev/null || break; done
  [ "$caught" -eq 1 ] || { echo "start-up $try: the program never caught SIGTERM"; cat "$work/early.log"; exit 1; }
  kill -TERM "$apid"
  ended "$apid" || { echo "start-up $try: a SIGTERM during the start-up was lost; the program stayed"; exit 1; }
  status=0; wait "$apid" || status=$?
  apid=
  [ "$status" -eq 0 ] || { echo "start-up $try: ended with status $status, not the normal way"; cat "$work/early.log"; exit 1; }
  grep -qi '^\[Main\]' "$ini" || { echo "start-up $try: window state not saved"; exit 1; }
done

fail=0
same() {  # same <extracted> <source>
  if ! cmp -s "$out$1" "$2"; then echo "differs or missing: $1"; fail=1; fi
}
have() { [ -e "$archivers/$1" ]; }
have unlha32.so && { same "sub/numbers.txt" "$fixtures/lzh/src/sub/numbers.txt"; same "予定表/ソフト.txt" "$fixtures/lzh/src/予定表/ソフト.txt"; }
have unzip32.so && same "z/zipped.txt" "$work/zipsrc/z/zipped.txt"
have tar32.so && same "t/tarred.txt" "$work/tarsrc/t/tarred.txt"
have cab32.so && { printf 'alpha\n' > "$work/a.txt"; same "a.txt" "$work/a.txt"; }
have unrar.so && { printf 'read me\n' > "$work/readme.txt"; same "docs/readme.txt" "$work/readme.txt"; }
have lz32.so && same "f.exe" "$fixtures/szdd/src/setup.exe"
legacy_same() {  # legacy_same <format> <sample> <entry>: the extracted entry has the hash the sample's list gives
  python3 - "$legacy/$1/expected.json" "$2" "$3" "$out$3" <<'PY' || { echo "differs or missing: $3"; fail=1; }
import hashlib, json, sys
entries = json.load(open(sys.argv[1]))[sys.argv[2]]["entries"]
want = next(e["sha256"] for e in entries if e["name"] == sys.argv[3])
sys.exit(hashlib.sha256(open(sys.argv[4], "rb").read()).hexdigest() != want)
PY
}
[ -d "$legacy" ] && have unarj32j.so && { legacy_same arj tree_sjis.arj "sub/inner/deep.txt"; legacy_same arj tree_sjis.arj "top.txt"; }
[ -d "$legacy" ] && have bga32.so && { legacy_same bga sample.bza "random.bin"; legacy_same bga sample.bza "raw.dat"; }
same "g.zip" "$work/g.zip"
[ "$fail" -eq 0 ] || exit 1
# A library that was not built leaves its file unchecked: the run then counts as skipped (77), never as passed.
missing=()
for lib in unlha32 unzip32 tar32 cab32 unrar lz32 unarj32j bga32; do have "$lib.so" || missing+=("$lib.so"); done
if [ ${#missing[@]} -gt 0 ]; then
  echo "skipped: not built, so their files were not checked: ${missing[*]}"
  exit 77
fi
