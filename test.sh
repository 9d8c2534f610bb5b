#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
# With --sanitize: builds into build-asan/ with AddressSanitizer and UndefinedBehaviorSanitizer
# and runs the whole suite there; any finding fails the run.
set -euo pipefail
cd "$(dirname "$0")"
sanitize=0
if [ "${1:-}" = "--sanitize" ]; then sanitize=1; fi
./scripts/deps.sh
./scripts/make-samples.sh >/dev/null
export QT_QPA_PLATFORM=offscreen
if [ $sanitize = 1 ]; then
  ./scripts/build.sh --sanitize
  supp="$PWD/tests/support/lsan.supp"
  # Full stacks at each allocation, so that the leak suppressions can name the function.
  export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:fast_unwind_on_malloc=0"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
  export LSAN_OPTIONS="suppressions=$supp:print_suppressions=0"
  cd build-asan
  # The instrumented programs run a few times slower.
  ctest --output-on-failure -j"${QUORVIN_JOBS:-$(nproc)}" --timeout 900
else
  ./scripts/build.sh
  cd build
  ctest --output-on-failure -j"${QUORVIN_JOBS:-$(nproc)}" --timeout 300
fi
