#!/usr/bin/env bash
# Sets everything up, builds, and starts the main program from the build tree. The program is made
# for Simplified Chinese: a caller whose locale is not Chinese starts it under zh_CN.UTF-8.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"
"$root/scripts/build.sh"
build="${LARKSPEND_BUILD_DIR:-$root/build}"
locale="${LC_ALL:-${LC_MESSAGES:-${LANG:-}}}"
case "$locale" in
  zh_CN*) ;;
  *) export LANG=zh_CN.UTF-8; unset LC_ALL LC_MESSAGES ;;
esac
exec "$build/Larkspend/Program/Larkspend4" "$@"
