#!/usr/bin/env bash
# Keys pressed and released at once through the X server (no hold at all, as synthetic input and
# remote desktops send them) still count: five taps of cursor-down in the main menu reach "Quit",
# and a tap of Return then ends the program through the orderly shut-down.
source "$(dirname "$0")/lib.sh"

copy_run_folder
export SDL_AUDIODRIVER=dummy
start_karom
find_window
# The scene's last resource is loaded once the frame loop is about to run; the menu then takes
# input after a fifth of a second.
wait_for_log_line 'Creating Shader: "flowers"'
sleep 1
xdotool windowfocus --sync "$KAROM_WINDOW" 2>/dev/null || true
# Each tap is a key-down and a key-up with nothing between them; the pause between taps lets each
# fall into a pass of its own even on a slow machine.
for _ in 1 2 3 4 5; do
  xdotool key --clearmodifiers Down
  sleep 0.4
done
xdotool key --clearmodifiers Return
for _ in $(seq 1 300); do
  kill -0 "$KAROM_PID" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$KAROM_PID" 2>/dev/null && fail "the taps did not reach \"Quit\": the program is still running"
KAROM_STATUS=0
wait "$KAROM_PID" || KAROM_STATUS=$?
KAROM_PID=
expect_orderly_shutdown
echo "PASS"
