#!/usr/bin/env bash
# Configures (once) and builds Quorvin into build/ (QUORVIN_JOBS limits the parallel jobs).
# With --sanitize the build goes into build-asan/ with AddressSanitizer and
# UndefinedBehaviorSanitizer compiled into everything.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=build
args=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
if [ "${1:-}" = "--sanitize" ]; then
  dir=build-asan
  args=(-DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS=-O1 -DQUORVIN_SANITIZE=ON)
fi
if [ ! -f "$dir/build.ninja" ]; then
  cmake -S . -B "$dir" -G Ninja "${args[@]}" >/dev/null
fi
cmake --build "$dir" -- -j"${QUORVIN_JOBS:-$(nproc)}"
