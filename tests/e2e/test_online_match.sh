#!/usr/bin/env bash
# Two game processes on this machine play one online match over 127.0.0.1: one hosts ("--host PORT"),
# the other joins ("--join 127.0.0.1:PORT"). Both show the match; the joiner's cursor key moves the
# right paddle on the host's screen; their checksums agree every second; when the joiner closes, the
# host is told and the computer takes the right side over; both end in order.
source "$(dirname "$0")/lib.sh"

export SDL_AUDIODRIVER=dummy
# A free UDP port of this machine.
port=$(python3 -c 'import socket; s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')

copy_run_folder
mv "$WORK_DIR/game" "$WORK_DIR/host"
copy_run_folder
mv "$WORK_DIR/game" "$WORK_DIR/join"

HOST_PID= JOIN_PID= HOST_WINDOW= JOIN_WINDOW=
trap 'for pid in $HOST_PID $JOIN_PID; do kill -KILL "$pid" 2>/dev/null || true; done
  cleanup; if [ -n "${KAROM_XVFB_PID:-}" ]; then kill "$KAROM_XVFB_PID" 2>/dev/null || true; fi' EXIT

# The lib's helpers act on one program at a time: KAROM_PID, KAROM_WINDOW and LOG_FILE.
as_host() { KAROM_PID=$HOST_PID KAROM_WINDOW=$HOST_WINDOW LOG_FILE="$WORK_DIR/host/log.txt"; }
as_join() { KAROM_PID=$JOIN_PID KAROM_WINDOW=$JOIN_WINDOW LOG_FILE="$WORK_DIR/join/log.txt"; }

KAROM_PROGRAM="$WORK_DIR/host/karom"
start_karom --host "$port"
HOST_PID=$KAROM_PID
as_host
wait_for_log_line "Online: hosting on UDP port $port"
find_window
HOST_WINDOW=$KAROM_WINDOW
xdotool windowmove "$HOST_WINDOW" 0 0

KAROM_PROGRAM="$WORK_DIR/join/karom"
start_karom --join "127.0.0.1:$port"
JOIN_PID=$KAROM_PID
as_join
wait_for_log_line "Online: connected to Karom 1.0.0.0 (protocol 3)" 30
find_window
JOIN_WINDOW=$KAROM_WINDOW
xdotool windowmove "$JOIN_WINDOW" 640 0
log_lines | grep -q "^Online: the match runs from step 0 with an input delay of [1-3] steps" ||
  fail "the joiner did not start the match at step 0"
as_host
wait_for_log_line "Online: a player joined"

wait_for_screen host_board "the match on the host's screen" board_shown
as_join
wait_for_screen join_board "the match on the joiner's screen" board_shown

# The joiner holds cursor up: on the host's screen the right paddle (x 560) goes to the top.
right_paddle_up() { [ "$(ink_count "$1" 550 65 20 80)" -gt 200 ] && [ "$(ink_count "$1" 550 240 20 80)" -lt 50 ]; }
xdotool windowfocus --sync "$JOIN_WINDOW" 2>/dev/null || true
xdotool keydown Up
as_host
wait_for_screen host_paddle "the joiner's paddle at the top on the host's screen" right_paddle_up
xdotool keyup Up

# More checksums, one a second of the match; no line tells of each, so the match goes on for 10 s, more
# than twice the four it needs, for a busy machine whose passes fall behind the clock.
sleep 10
as_join
stop_with_signal TERM
JOIN_PID=
expect_orderly_shutdown
expect_no_errors
log_lines | grep -q "^Online: left the match$" || fail "the joiner did not leave the match"

as_host
wait_for_log_line "Online: The other player left the match: the computer plays their side" 20
summary=$(log_lines | grep "^Online: the match ended at step" || true)
[[ "$summary" =~ ([0-9]+)\ checksums\ compared,\ 0\ resynchronisations,\ 0\ malformed ]] ||
  fail "the host's summary is \"$summary\""
[ "${BASH_REMATCH[1]}" -ge 4 ] || fail "only ${BASH_REMATCH[1]} checksums were compared"
log_lines | grep -q "states differ" && fail "the two sides went apart"
stop_with_signal TERM
HOST_PID=
expect_orderly_shutdown
expect_no_errors
echo "PASS"
