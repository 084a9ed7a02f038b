#!/usr/bin/env bash
# Sets everything up, builds, and runs every test headless in a fresh HOME.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"
"$root/scripts/build.sh"
build="${LARKSPEND_BUILD_DIR:-$root/build}"

scratch="$(mktemp -d /tmp/larkspend-tests-XXXXXX)"
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/home" "$scratch/config" "$scratch/data" "$scratch/cache" "$scratch/runtime"
chmod 700 "$scratch/runtime"
export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/config" XDG_DATA_HOME="$scratch/data" \
       XDG_CACHE_HOME="$scratch/cache" XDG_RUNTIME_DIR="$scratch/runtime" TMPDIR="$scratch"
export QT_QPA_PLATFORM=offscreen
# Tests never reach the network: point any proxy-aware code at nothing.
export no_proxy='*' NO_PROXY='*'

cd "$build"
ctest --output-on-failure --parallel "$(nproc)" "$@"
