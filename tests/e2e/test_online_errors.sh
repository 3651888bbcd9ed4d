#!/usr/bin/env bash
# An online error stays readable, in a box of its own over the main menu, until the player acknowledges
# it: "--host" on a UDP port another program holds, "--join" to a port where nobody answers. Escape
# acknowledges it without ending the program (as Escape in the main menu would), Return without starting
# a game; the menu is shown again.
source "$(dirname "$0")/lib.sh"
export SDL_AUDIODRIVER=dummy

# Another program holds a UDP port for the whole test; a second port is free and nobody answers there.
python3 -c '
import socket, sys, time
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
s.bind(("0.0.0.0", 0))
print(s.getsockname()[1], flush=True)
time.sleep(600)' >"$WORK_DIR/held_port" &
HOLDER_PID=$!
trap 'kill "$HOLDER_PID" 2>/dev/null || true
  cleanup; if [ -n "${KAROM_XVFB_PID:-}" ]; then kill "$KAROM_XVFB_PID" 2>/dev/null || true; fi' EXIT
for _ in $(seq 1 50); do [ -s "$WORK_DIR/held_port" ] && break; sleep 0.1; done
held_port=$(cat "$WORK_DIR/held_port")
[ -n "$held_port" ] || fail "no port held for the test"
free_port=$(python3 -c 'import socket; s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')

# Waits (up to $2 seconds) for a log line that starts with $1.
wait_for_log_start() {
  for _ in $(seq 1 $(($2 * 10))); do
    log_lines | grep -q "^$1" && return 0
    kill -0 "$KAROM_PID" 2>/dev/null || fail "the program ended before logging \"$1...\""
    sleep 0.1
  done
  fail "no log line \"$1...\" after $2 s"
}

# The box: framed from x 40 to 600 around the middle (the frame's sides are ink where the menu has
# none), its text white on black.
error_box_shown() {
  [ "$(ink_count "$1" 39 215 4 50)" -gt 80 ] && [ "$(ink_count "$1" 597 215 4 50)" -gt 80 ] &&
    [ "$(ink_count "$1" 60 200 520 40)" -gt 100 ]
}
menu_without_box() { menu_with_cursor_at 0 "$1" && ! error_box_shown "$1"; }

copy_run_folder
start_karom --host "$held_port"
wait_for_log_start "Online: Cannot host: " 30
find_window
wait_for_screen host_error "the error of --host" error_box_shown
sleep 8  # longer than a notice stays
screenshot host_error_later
error_box_shown host_error_later || fail "the error was gone after 8 s (host_error_later.png)"
# One press: a second Escape in the menu would end the program.
press_key Escape
wait_for_screen host_acknowledged "the menu without the error" menu_without_box
kill -0 "$KAROM_PID" 2>/dev/null || fail "Escape on the error ended the program"
stop_with_signal TERM
expect_orderly_shutdown

rm -f "$LOG_FILE"
start_karom --join "127.0.0.1:$free_port"
find_window
wait_for_log_start "Online: No answer from 127.0.0.1:$free_port" 40
wait_for_screen join_error "the error of --join" error_box_shown
sleep 8
screenshot join_error_later
error_box_shown join_error_later || fail "the error was gone after 8 s (join_error_later.png)"
press_key Return
wait_for_screen join_acknowledged "the menu without the error" menu_without_box
retake_without_ghosts join_menu
menu_without_box join_menu || fail "Return on the error started something (join_menu.png)"
stop_with_signal TERM
expect_orderly_shutdown
echo "PASS"
