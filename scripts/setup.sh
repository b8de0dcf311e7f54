#!/usr/bin/env bash
# Installs every Debian package the build, the program and the tests need.
# Quick when everything is present: apt is called only for what is missing.
set -euo pipefail

PACKAGES=(
  build-essential cmake lld pkg-config git clang-format ccache clang libclang-rt-14-dev
  libxml2-dev zlib1g-dev libgif-dev
  libx11-dev libxext-dev libxcursor-dev libxfixes-dev
  libpixman-1-dev libcairo2-dev libpango1.0-dev libpng-dev libjpeg62-turbo-dev libtiff-dev
  libavformat-dev libavcodec-dev libavutil-dev libswscale-dev libswresample-dev libavfilter-dev ffmpeg
  libsdl2-dev
  libdvdread-dev dvdauthor genisoimage libburn-dev lsdvd
  libssl-dev ca-certificates libpsl-dev publicsuffix
  libudev-dev libblkid-dev libzydis-dev libsystemd-dev dbus-daemon
  shared-mime-info adwaita-icon-theme
  libgtest-dev libgmock-dev libbenchmark-dev gdb
  xvfb xauth xdotool libxtst-dev x11-apps imagemagick fonts-dejavu-core fonts-noto-cjk openbox
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "setup: installing ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
