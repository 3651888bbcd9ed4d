#!/usr/bin/env bash
# Runs one Windows program under Wine in a fresh prefix: wine-run.sh PROGRAM.exe ARGUMENTS...
set -uo pipefail
# shellcheck source=scripts/wine.sh
source "$(dirname "$0")/wine.sh"
trap wine_stop EXIT
wine_run "$@"
