#!/usr/bin/env bash
# Configures (once) and builds Karom into build/; the run folder is build/karom.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${KAROM_BUILD_DIR:-build}
if [ ! -f "$BUILD_DIR/build.ninja" ]; then
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=${KAROM_BUILD_TYPE:-RelWithDebInfo} ${KAROM_CMAKE_ARGS:-}
fi
cmake --build "$BUILD_DIR" -j "${KAROM_JOBS:-2}"
