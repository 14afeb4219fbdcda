#!/usr/bin/env bash
# Sets everything up and starts the program; paths given here go to its command line.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/install-deps.sh"
"$here/scripts/build.sh"
exec "$here/${BRSK_BUILD_DIR:-build}/brosskandelar" "$@"
