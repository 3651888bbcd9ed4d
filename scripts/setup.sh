#!/usr/bin/env bash
# Installs the Debian packages Karom needs to build, run and test, only those that are missing.
# With KAROM_WINDOWS set and not 0 (./test.sh sets it unless told KAROM_WINDOWS=0; scripts/package.sh) also
# the MinGW-w64 compilers, Wine and what the Windows libraries' build and the zip's test use.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  libsdl2-dev libgl1-mesa-dev libglu1-mesa-dev libgl1-mesa-dri
  libjpeg-dev libpng-dev zlib1g-dev libsndfile1-dev libcairo2-dev fonts-dejavu-core
  libenet-dev nftables iproute2
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth xdotool x11-utils x11-xserver-utils imagemagick desktop-file-utils
  clang libclang-rt-14-dev
  dpkg-dev lintian
  iproute2 nftables
)
if [ "${KAROM_WINDOWS:-0}" != 0 ]; then
  packages+=(g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 wine64 nasm zip unzip)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing missing packages: ${missing[*]}"
if [ "$(id -u)" -ne 0 ]; then
  SUDO=sudo
else
  SUDO=
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
