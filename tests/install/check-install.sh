#!/usr/bin/env bash
# check-install.sh BUILD_DIR: installs into a scratch prefix and checks the layout.
set -eu
prefix=$(mktemp -d "${TMPDIR:-/tmp}/brsk-install.XXXXXX")
trap 'rm -rf "$prefix"' EXIT
cmake --install "$1" --prefix "$prefix" >/dev/null
fail=0
for f in bin/brosskandelar share/applications/brosskandelar.desktop share/icons/hicolor/64x64/apps/brosskandelar.png; do
  [ -e "$prefix/$f" ] || { echo "missing: $f"; fail=1; }
done
[ -x "$prefix/bin/brosskandelar" ] || { echo "not executable: bin/brosskandelar"; fail=1; }
for so in "$1"/archivers/*.so; do
  [ -e "$so" ] || continue
  [ -e "$prefix/lib/brosskandelar/archivers/$(basename "$so")" ] || { echo "missing archiver: $(basename "$so")"; fail=1; }
done
[ $fail -eq 0 ] && echo "install layout ok"
exit $fail
