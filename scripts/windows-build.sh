#!/usr/bin/env bash
# Cross-builds Karom for Windows: windows-build.sh BUILD_DIR LINUX_RUN_DIR [TARGET...]
# Builds (or checks) the Windows libraries, configures BUILD_DIR with the MinGW-w64 toolchain against
# them when needed, and builds karom.exe, the test programs and the zip there, or only the TARGETs
# named (render_bench, built on demand). The Linux run folder gives the generated data.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=$1
linux_run_dir=$(realpath "$2")
shift 2
prefix=$(./scripts/windows-deps.sh | tail -n1)
# A new library prefix (other versions, a changed script) starts the configuration afresh.
if [ -f "$build_dir/CMakeCache.txt" ] &&
   ! grep -qxF "KAROM_WINDOWS_PREFIX:UNINITIALIZED=$prefix" "$build_dir/CMakeCache.txt" &&
   ! grep -qxF "KAROM_WINDOWS_PREFIX:PATH=$prefix" "$build_dir/CMakeCache.txt"; then
  rm -rf "$build_dir/CMakeCache.txt" "$build_dir/CMakeFiles" "$build_dir/build.ninja"
fi
if [ ! -f "$build_dir/CMakeCache.txt" ] || [ ! -f "$build_dir/build.ninja" ]; then
  cmake -S . -B "$build_dir" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake" \
    -DKAROM_WINDOWS_PREFIX:PATH="$prefix" -DKAROM_LINUX_RUN_DIR="$linux_run_dir" \
    -DCMAKE_BUILD_TYPE=${KAROM_BUILD_TYPE:-RelWithDebInfo}
fi
if [ $# -gt 0 ]; then
  cmake --build "$build_dir" -j "${KAROM_JOBS:-2}" --target "$@"
  exit 0
fi
cmake --build "$build_dir" -j "${KAROM_JOBS:-2}"
(cd "$build_dir" && cpack -G ZIP >/dev/null)
