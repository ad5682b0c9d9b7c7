#!/bin/sh
# Installs every Debian package Vesk needs to build, run, test, fuzz and benchmark.
# Idempotent: apt-get skips what is already there. Run as root or through sudo.
set -eu

SUDO=""
if [ "$(id -u)" != "0" ]; then SUDO="sudo"; fi

PACKAGES="
  build-essential cmake ninja-build pkg-config git
  clang libclang-rt-dev llvm
  libgtest-dev libgmock-dev googletest libbenchmark-dev rapidjson-dev
  libsdl2-dev libepoxy-dev libgl1-mesa-dri libegl-mesa0 libglx-mesa0 mesa-utils
  libopenal-dev libopenal1 libvorbis-dev libogg-dev libspng-dev zlib1g-dev libdeflate-dev
  libcairo2-dev libpango1.0-dev libharfbuzz-dev libfreetype-dev libfontconfig-dev fonts-dejavu-core
  libpcre2-dev
  xvfb xauth x11-utils xdotool xfonts-base
  zip unzip python3 vorbis-tools
"

export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
# shellcheck disable=SC2086
$SUDO apt-get install -y -q --no-install-recommends $PACKAGES
