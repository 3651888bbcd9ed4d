#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test (unit, GL under Xvfb, end to end).
# It also cross-builds the Windows program and runs its tests under Wine (windows.*, e2e.windows.*,
# and the Windows halves of e2e.test_match_determinism and e2e.test_windows_platform); KAROM_WINDOWS=0
# leaves the Windows build out.
set -euo pipefail
cd "$(dirname "$0")"
export KAROM_WINDOWS=${KAROM_WINDOWS:-1}
./scripts/setup.sh
./scripts/build.sh
if [ "$KAROM_WINDOWS" != 0 ]; then
  grep -qx 'KAROM_WINDOWS:BOOL=ON' build/CMakeCache.txt || cmake -S . -B build -DKAROM_WINDOWS=ON >/dev/null
  cmake --build build --target karom_windows
elif grep -qx 'KAROM_WINDOWS:BOOL=ON' build/CMakeCache.txt; then
  cmake -S . -B build -DKAROM_WINDOWS=OFF >/dev/null
fi
export KAROM_NO_DIALOGS=1
source ./scripts/xvfb.sh
ctest --test-dir build --output-on-failure -j "${KAROM_JOBS:-2}" "$@"
