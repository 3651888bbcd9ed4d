#!/usr/bin/env bash
# A Linux player hosts ("--host PORT") and a Windows player joins ("--join 127.0.0.1:PORT"), the
# Windows build under Wine: the two builds' scripted online players play a minute of one match (65 s
# each from its own start, so the minute's last step can settle on both). Neither log shows a checksum
# mismatch, and at every tenth second that both sides settled (at least five of the six) they show the
# same score line. Skipped without a Windows build unless KAROM_WINDOWS_REQUIRED is set.
set -euo pipefail
BUILD_DIR=$(realpath "$2")

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# shellcheck source=scripts/wine.sh
source "$(dirname "$0")/../../scripts/wine.sh"
work=$(mktemp -d "${TMPDIR:-/tmp}/karom_across.XXXXXX")
host_pid=
trap '[ -z "$host_pid" ] || kill "$host_pid" 2>/dev/null; rm -rf "$work"; wine_stop' EXIT
windows_player=$(windows_program_or_skip "$BUILD_DIR" karom_net_player.exe) || exit

port=$(python3 -c 'import socket; s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
"$BUILD_DIR/tests/karom_net_player" "$work/linux" 65 --host "$port" >"$work/linux.txt" &
host_pid=$!
for _ in $(seq 300); do
  grep -qs "Online: hosting on UDP port $port" "$work/linux/log.txt" && break
  sleep 0.1
done
grep -qs "Online: hosting on UDP port $port" "$work/linux/log.txt" || fail "the Linux player does not host"

wine_run "$windows_player" "Z:$work/windows" 65 --join "127.0.0.1:$port" 2>"$work/wine.txt" | tr -d '\r' >"$work/windows.txt" ||
  fail "the Windows player played no match: $(tail -5 "$work/windows/log.txt" 2>/dev/null) $(tail -5 "$work/wine.txt")"
wait "$host_pid" || fail "the Linux player played no match: $(tail -5 "$work/linux/log.txt")"
host_pid=

for side in linux windows; do
  ! grep -F "Online: the match states differ" "$work/$side/log.txt" || fail "the $side player saw the states differ"
done
# The score lines of the steps both printed.
both=$(comm -12 <(sort "$work/linux.txt") <(sort "$work/windows.txt") | grep -c '^step ') || true
steps=$(cut -d' ' -f2 "$work/windows.txt" | sort | comm -12 - <(cut -d' ' -f2 "$work/linux.txt" | sort) | wc -l)
echo "score lines: $(tr '\n' ';' <"$work/windows.txt")"
[ "$steps" -ge 5 ] || fail "only $steps tenth seconds settled on both sides"
[ "$both" = "$steps" ] || { diff "$work/linux.txt" "$work/windows.txt" >&2; fail "the score lines differ"; }
echo "Linux and Windows players agree at $steps tenth seconds"
