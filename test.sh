#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test (unit, GL under Xvfb, end to end).
set -euo pipefail
cd "$(dirname "$0")"
./scripts/setup.sh
./scripts/build.sh
export KAROM_NO_DIALOGS=1
source ./scripts/xvfb.sh
ctest --test-dir build --output-on-failure -j "${KAROM_JOBS:-2}" "$@"
