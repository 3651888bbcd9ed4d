#!/usr/bin/env bash
# The real program creates a room: "karom --server 127.0.0.1:PORT --create-room" against a karom-server
# on the loopback prints "Room code: CODE" on standard output, a headless player joins with that code,
# and the program shows the code large, logs the direct path and plays the match; then a code no server
# knows and a server that does not answer each end in the error box over the main menu, with the reason
# in the log.
source "$(dirname "$0")/lib.sh"
export SDL_AUDIODRIVER=dummy
free_port() { python3 -c 'import socket; s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }
port=$(free_port)
logged() { [ -f "$LOG_FILE" ] && log_lines | grep -q -- "$1"; }
SERVER_PID= PLAYER_PID=
trap 'for pid in $SERVER_PID $PLAYER_PID; do kill -KILL "$pid" 2>/dev/null || true; done
  cleanup; if [ -n "${KAROM_XVFB_PID:-}" ]; then kill "$KAROM_XVFB_PID" 2>/dev/null || true; fi' EXIT

"$RUN_DIR/karom-server" --port "$port" >"$WORK_DIR/server.log" &
SERVER_PID=$!
copy_run_folder
start_karom --server "127.0.0.1:$port" --create-room
for _ in $(seq 1 300); do grep -q "^Room code: " "$WORK_DIR/stdout.txt" && break; sleep 0.1; done
code=$(sed -n 's/^Room code: //p' "$WORK_DIR/stdout.txt")
[ -n "$code" ] || fail "no room code on standard output: $(cat "$WORK_DIR/stdout.txt")"
wait_for_log_line "Online: room $code created; waiting for a player"
# The code stands large in the middle of the screen, for the other player to read.
find_window
room_code_shown() { [ "$(ink_count "$1" 200 250 240 40)" -gt 300 ]; }
wait_for_screen room_code "the room's code large on the screen" room_code_shown
"$BUILD_DIR/tests/karom_net_player" "$WORK_DIR/player" 5 --join-room "$code" --server "127.0.0.1:$port" &
PLAYER_PID=$!
for _ in $(seq 1 300); do logged "^Online: path direct to 127.0.0.1:" && break; sleep 0.1; done
logged "^Online: path direct to 127.0.0.1:" || fail "the program logged no direct path"
wait "$PLAYER_PID" || fail "the headless joiner played no match"
PLAYER_PID=
grep -q "room $code joined by 127.0.0.1:" "$WORK_DIR/server.log" || fail "the server did not log the join"
kill -TERM "$KAROM_PID"
wait "$KAROM_PID" 2>/dev/null || true

# Failures, each in the box over the main menu and in the log.
closed=$(free_port)
for attempt in "--join-room ZZZZZ --server 127.0.0.1:$port|There is no room ZZZZZ on the meeting server" \
  "--join-room ZZZZZ --server 127.0.0.1:$closed|No answer from the meeting server at 127.0.0.1:$closed"; do
  arguments=${attempt%%|*}
  expected=${attempt#*|}
  rm -f "$LOG_FILE"
  # shellcheck disable=SC2086
  start_karom $arguments
  for _ in $(seq 1 300); do logged "$expected" && break; sleep 0.1; done
  logged "$expected" || fail "no \"$expected\" for $arguments"
  kill -TERM "$KAROM_PID"
  wait "$KAROM_PID" 2>/dev/null || true
done
echo "PASS"
