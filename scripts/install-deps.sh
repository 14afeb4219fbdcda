#!/usr/bin/env bash
# Installs what building, running and testing need on Debian 12. Safe to run again.
set -euo pipefail
packages=(
  cmake ninja-build g++ pkg-config clang libclang-rt-14-dev
  libqt6svg6 breeze-icon-theme desktop-file-utils x11-utils
  qt6-base-dev qt6-translations-l10n fonts-noto-cjk
  libarchive-dev liblhasa-dev libmspack-dev libgcab-dev libzip-dev zlib1g-dev libbz2-dev libdeflate-dev nettle-dev
  xvfb xauth xdotool xclip imagemagick openbox wmctrl
  jlha-utils gcab arj zip unzip mscompress genisoimage libarchive-tools p7zip-full python3-cryptography afl++-doc
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
$sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
