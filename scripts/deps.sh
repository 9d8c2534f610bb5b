#!/usr/bin/env bash
# Installs the Debian packages Quorvin needs to build, test and run, when any is missing.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-image-formats-plugins libgl-dev
  libmpv-dev libgif-dev libjpeg62-turbo-dev libasound2-dev libglib2.0-dev libglib2.0-bin
  libgtest-dev libgmock-dev
  xvfb xauth fonts-noto-cjk adwaita-icon-theme imagemagick sox ffmpeg
  libvips-dev libvips-tools libraw-dev libexiv2-dev liblcms2-dev webp libheif-examples libopenjp2-tools
  libuchardet-dev libfluidsynth-dev fluid-soundfont-gm
  libavformat-dev libavcodec-dev libswscale-dev
  clang libclang-rt-14-dev
  appstream desktop-file-utils xdg-utils dpkg-dev debhelper
)
if [ "${QUORVIN_BENCH:-0}" = 1 ]; then PACKAGES+=(python3); fi

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO=sudo
  $SUDO apt-get -o DPkg::Lock::Timeout=600 update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get -o DPkg::Lock::Timeout=600 install -y -q --no-install-recommends "${missing[@]}"
fi
