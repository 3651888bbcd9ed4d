#!/usr/bin/env bash
# One seeded match of scripted players (every power-up, crystals, slow motion, five minutes of steps)
# computes the same states on every build: the Linux build's checksum after every second equals the
# Windows build's, run under Wine. The Linux run must first show that the match went through what it
# is meant to test. Without a Windows build (KAROM_WINDOWS_RUN_DIR, default windows/karom in the build
# folder) the comparison is skipped, unless KAROM_WINDOWS_REQUIRED is set.
set -euo pipefail
RUN_DIR=$(realpath "$1")
BUILD_DIR=$(realpath "$2")

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

linux=$("$RUN_DIR/karom_match_checksums")
echo "$linux" | tail -3
[ "$(echo "$linux" | grep -c '^second [0-9]* checksum [0-9a-f]\{8\}$')" = 300 ] || fail "not 300 seconds of checksums"
[ "$(echo "$linux" | grep '^second' | awk '{print $4}' | sort -u | wc -l)" -gt 250 ] || fail "the state hardly changes"
picked=$(echo "$linux" | grep '^picked up')
for kind in mosaic flower slow-motion wall-crystals concave bomb; do
  echo "$picked" | grep -Eq " $kind [1-9]" || fail "no $kind power-up was picked up: $picked"
done
echo "$linux" | grep -Eq '^most crystals [1-9][0-9]*, slow-motion steps [1-9]' || fail "no crystals or no slow motion"
echo "$linux" | grep -Eq '^score ([1-9][0-9]*:[0-9]+|[0-9]+:[1-9][0-9]*)$' || fail "no goal in five minutes"

# shellcheck source=scripts/wine.sh
source "$(dirname "$0")/../../scripts/wine.sh"
trap wine_stop EXIT
program=$(windows_program_or_skip "$BUILD_DIR" karom_match_checksums.exe) || exit
windows=$(wine_run "$program" 2>"$WINEPREFIX/stderr.txt" | tr -d '\r') ||
  fail "the Windows build failed under Wine: $(cat "$WINEPREFIX/stderr.txt")"
if [ "$linux" != "$windows" ]; then
  diff <(echo "$linux") <(echo "$windows") | head -20 >&2
  fail "the Windows build's match differs from the Linux build's"
fi
echo "Linux and Windows builds agree on all 300 checksums"
