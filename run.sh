#!/usr/bin/env bash
# Installs what is missing, builds and starts the game. Arguments go to the game.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/setup.sh
./scripts/build.sh
exec ./build/karom/karom "$@"
