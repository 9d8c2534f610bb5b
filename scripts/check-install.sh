#!/usr/bin/env bash
# Installs a build into a temporary prefix and checks it as a desktop would: the desktop
# entry and the AppStream data under their validators, the icons, the man page.
# Usage: scripts/check-install.sh BUILD_DIR
set -euo pipefail
build="${1:?usage: check-install.sh BUILD_DIR}"
prefix="$(mktemp -d "${TMPDIR:-/tmp}/quorvin-install.XXXXXX")"
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null

fail=0
need() { [ -e "$prefix/$1" ] || { echo "missing: $1"; fail=1; }; }
need bin/quorvin
need share/applications/quorvin.desktop
need share/metainfo/io.github.quorvin.Quorvin.metainfo.xml
need share/man/man1/quorvin.1
need share/icons/hicolor/scalable/apps/quorvin.svg
for size in 16x16 32x32 48x48 256x256; do need "share/icons/hicolor/$size/apps/quorvin.png"; done
need share/quorvin/help/index.html

desktop-file-validate "$prefix/share/applications/quorvin.desktop" || fail=1
appstreamcli validate --no-net "$prefix/share/metainfo/io.github.quorvin.Quorvin.metainfo.xml" || fail=1
# The man page reads without a warning.
if ! warnings="$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$prefix/share/man/man1/quorvin.1" 2>&1 >/dev/null)" || [ -n "$warnings" ]; then
  echo "man page: $warnings"
  fail=1
fi
"$prefix/bin/quorvin" --version | grep -qx "Quorvin Version 1.3.0" || { echo "installed program does not start"; fail=1; }
exit $fail
