#!/usr/bin/env bash
# Sets everything up, builds, and starts the main program from the build tree.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"
"$root/scripts/build.sh"
build="${LARKSPEND_BUILD_DIR:-$root/build}"
exec "$build/Larkspend/Program/Larkspend4" "$@"
