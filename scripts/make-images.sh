#!/usr/bin/env bash
# Builds the image generator and redraws the program's own bitmaps into src/resources/images.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
g++ -std=c++20 -O1 -fPIC -I"$root/src" "$root/scripts/make-images.cpp" "$root/src/frame/BarImages.cpp" \
  -o "$tmp/make-images" $(pkg-config --cflags --libs Qt6Widgets Qt6Gui Qt6Core)
QT_QPA_PLATFORM=offscreen "$tmp/make-images" "$root/src/resources/images"
echo "images written to $root/src/resources/images"
