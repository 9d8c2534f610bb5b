#!/usr/bin/env bash
# Installs what is missing, builds and starts Quorvin: ./run.sh [path]
# Without a display it runs offscreen on samples/ and writes a screenshot instead.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/deps.sh
./scripts/make-samples.sh >/dev/null
./scripts/build.sh >/dev/null
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec ./build/quorvin "$@"
fi
shot="${QUORVIN_SCREENSHOT:-$PWD/build/screenshot.png}"
target="${1:-$PWD/samples}"
QT_QPA_PLATFORM=offscreen ./build/quorvin --select "$target" --wait-ms 500 --screenshot "$shot" "$target"
echo "No display: wrote a screenshot of Quorvin showing $target to $shot"
