#!/usr/bin/env bash
# Builds the Debian package of the install (build/quorvin_1.3.0_<arch>.deb) from build/.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/build.sh
cd build && cpack -G DEB
