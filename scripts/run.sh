#!/usr/bin/env bash
# Sets everything up, builds the programs, plug-ins and data (no tests, no benchmarks), and starts the
# main program from the build tree. A user who may not write the build (a plain user on a checkout
# that root built) starts what is built. The program is made for Simplified Chinese: a caller whose
# locale is not Chinese starts it under zh_CN.UTF-8.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${LARKSPEND_BUILD_DIR:-$root/build}"
program="$build/Larkspend/Program/Larkspend4"
if { [ -e "$build" ] && [ -w "$build" ]; } || { [ ! -e "$build" ] && [ -w "$(dirname "$build")" ]; }; then
  "$root/scripts/setup.sh"
  LARKSPEND_BUILD_TARGET=larkspend_run LARKSPEND_BUILD_BENCH="${LARKSPEND_BUILD_BENCH:-OFF}" "$root/scripts/build.sh"
elif [ ! -x "$program" ]; then
  echo "run.sh: $build is not built and you may not write it: run scripts/run.sh once as its owner." >&2
  exit 1
fi
locale="${LC_ALL:-${LC_MESSAGES:-${LANG:-}}}"
case "$locale" in
  zh_CN*) ;;
  *) export LANG=zh_CN.UTF-8; unset LC_ALL LC_MESSAGES ;;
esac
exec "$program" "$@"
