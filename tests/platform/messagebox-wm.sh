#!/usr/bin/env bash
# Runs a program under a private X server with a real window manager (openbox), where focus and activation
# behave as on a desktop. Usage: messagebox-wm.sh <program>
set -euo pipefail
program=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/brsk-wm.XXXXXX")
# shellcheck source=../e2e-display.sh
source "$(dirname "${BASH_SOURCE[0]}")/../e2e-display.sh"
cleanup() {
  e2e_display_stop
  rm -rf "$work"
}
trap cleanup EXIT
e2e_display_start "$work" 1024x768
"$program"
