#!/usr/bin/env bash
# Configures and builds the programs, the tests and (unless LARKSPEND_BUILD_BENCH=OFF) the benchmarks
# into build/. Optimised without debug information by default; LARKSPEND_BUILD_TYPE=Debug (or
# RelWithDebInfo) gives a build to step through. LARKSPEND_BUILD_TARGET builds that target only;
# LARKSPEND_ASAN=ON builds with AddressSanitizer and UndefinedBehaviorSanitizer (best in a build folder of its own, LARKSPEND_BUILD_DIR).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${LARKSPEND_BUILD_DIR:-$root/build}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${LARKSPEND_BUILD_TYPE:-Release}" \
      -DLARKSPEND_BUILD_BENCH="${LARKSPEND_BUILD_BENCH:-ON}" -DLARKSPEND_ASAN="${LARKSPEND_ASAN:-OFF}" >/dev/null
cmake --build "$build" --parallel "$(nproc)" ${LARKSPEND_BUILD_TARGET:+--target "$LARKSPEND_BUILD_TARGET"}
