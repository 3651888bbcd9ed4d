#!/usr/bin/env bash
# Display faults: a fatal error after a full-screen mode change gives the desktop its mode back; a fatal
# error after "Could not set display settings!" ends with a failure status; a window far larger than the
# screen is limited to the screen, once reported, and the game runs on.
source "$(dirname "$0")/lib.sh"
export SDL_AUDIODRIVER=dummy
use_own_xvfb 1280x1024 modes

screen_dimensions() { xdpyinfo | awk '/dimensions:/ {print $2}'; }

# Waits (up to 30 s) for the program to end on its own; the status goes to KAROM_STATUS.
wait_for_exit() {
  for _ in $(seq 1 300); do
    kill -0 "$KAROM_PID" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$KAROM_PID" 2>/dev/null && fail "the program did not end"
  KAROM_STATUS=0
  wait "$KAROM_PID" || KAROM_STATUS=$?
  KAROM_PID=
}

copy_run_folder
cp -r "$WORK_DIR/game" "$WORK_DIR/pristine"

# A fragment program the driver rejects ends the game (code 2) after it switched to 800 x 600.
printf '[DISPLAY]\nWidth=800\nHeight=600\nFullscreen=1\n' >"$WORK_DIR/game/karom.ini"
printf '!!ARBfp1.0\nTHIS IS NOT A PROGRAM;\nEND\n' >"$WORK_DIR/game/shaders/pixel.txt"
start_karom
wait_for_exit
[ "$KAROM_STATUS" -eq 2 ] || fail "exit status $KAROM_STATUS after a rejected fragment program, expected 2"
log_lines | grep -q "KX_ERRORSHUTDOWN: Error Code: 2" || fail "no fatal error report in the log"
[ "$(screen_dimensions)" = 1280x1024 ] || fail "the display was left at $(screen_dimensions)"

# A size that is not a number: "Could not set display settings!" and a failure status.
rm -rf "$WORK_DIR/game" && cp -r "$WORK_DIR/pristine" "$WORK_DIR/game"
start_karom rx wide ry 600
wait_for_exit
[ "$KAROM_STATUS" -ne 0 ] || fail "a fatal error ended with status 0"
log_lines | grep -qxF "  ERROR: KEX_GL: Could not set display settings!" || fail "no \"Could not set display settings!\""
log_lines | grep -q "KX_ERRORSHUTDOWN: Error Code: 0" || fail "the fatal error's line changed"
[ "$(screen_dimensions)" = 1280x1024 ] || fail "the display was left at $(screen_dimensions)"

# Width=100000, Height=100000 in a window.
rm -rf "$WORK_DIR/game" && cp -r "$WORK_DIR/pristine" "$WORK_DIR/game"
printf '[DISPLAY]\nWidth=100000\nHeight=100000\nFullscreen=0\n' >"$WORK_DIR/game/karom.ini"
start_karom
wait_for_log_line "Window size 100000 x 100000 does not fit on the screen; using 1280 x 1024"
find_window
read -r _ _ w h < <(window_geometry)
[ "$w" -le 1280 ] && [ "$h" -le 1024 ] || fail "the window is $w x $h"
sleep 3
kill -0 "$KAROM_PID" 2>/dev/null || fail "the game ended"
[ "$(log_lines | grep -c "does not fit on the screen")" -eq 1 ] || fail "the limit is not reported exactly once"
stop_with_signal TERM
expect_orderly_shutdown
echo "PASS"
