#!/usr/bin/env bash
# Sets everything up, builds, and runs every test headless in a fresh HOME. Arguments go to ctest
# (for example -R Suite to run a subset). Ends with the run's wall and CPU time.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
started=$(date +%s)
scratch="$(mktemp -d /tmp/larkspend-tests-XXXXXX)"
# Tests that play a second account run that account's programs on files below this folder: it may be
# searched (not listed) by all from the start, so that no test changes a folder the tests beside it share.
chmod 711 "$scratch"

finish() {
  local rc=$?
  times > "$scratch/times" 2>/dev/null || true
  # The second line of `times` is what every child (setup, build, tests) used.
  awk -v wall=$(( $(date +%s) - started )) 'NR == 2 {
        n = split($0, t, " "); cpu = 0
        for (i = 1; i <= n; i++) { split(t[i], p, /[ms]/); cpu += p[1] * 60 + p[2] }
        printf "Test run: %dm%02ds wall, %dm%02ds CPU (user + system)\n",
               wall / 60, wall % 60, cpu / 60, int(cpu) % 60 }' "$scratch/times" || true
  rm -rf "$scratch"
  exit "$rc"
}
trap finish EXIT

"$root/scripts/setup.sh"
LARKSPEND_BUILD_BENCH="${LARKSPEND_BUILD_BENCH:-OFF}" "$root/scripts/build.sh"
build="${LARKSPEND_BUILD_DIR:-$root/build}"

mkdir -p "$scratch/home" "$scratch/config" "$scratch/data" "$scratch/cache" "$scratch/runtime"
chmod 700 "$scratch/runtime"
export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/config" XDG_DATA_HOME="$scratch/data" \
       XDG_CACHE_HOME="$scratch/cache" XDG_RUNTIME_DIR="$scratch/runtime" TMPDIR="$scratch"
export QT_QPA_PLATFORM=offscreen
# Under AddressSanitizer the leaks of the libraries the tests load are not the tests' faults; undefined
# behaviour stops the test where it happens, with its stack.
if [ "${LARKSPEND_ASAN:-OFF}" = ON ]; then
  export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}"
  export UBSAN_OPTIONS="${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}"
fi
# Tests never reach the network: point any proxy-aware code at nothing.
export no_proxy='*' NO_PROXY='*'

cd "$build"
ctest --output-on-failure --parallel "$(nproc)" "$@"
