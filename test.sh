#!/usr/bin/env bash
# Installs what is missing, builds (also the Windows program), and runs every test (unit, GL under Xvfb,
# end to end, and the Windows program's under Wine).
set -euo pipefail
cd "$(dirname "$0")"
./scripts/setup.sh
./scripts/build.sh
# The Windows program and its tests are built and run on every run.
grep -qx 'KAROM_WINDOWS:BOOL=ON' build/CMakeCache.txt || cmake -S . -B build -DKAROM_WINDOWS=ON >/dev/null
cmake --build build --target karom_windows
export KAROM_NO_DIALOGS=1
source ./scripts/xvfb.sh
ctest --test-dir build --output-on-failure -j "${KAROM_JOBS:-2}" "$@"
