#!/usr/bin/env bash
# Keys pressed and released at once through the X server (no hold at all, as synthetic input and
# remote desktops send them) still count: six taps of cursor-down in the main menu reach "Quit",
# and a tap of Return then ends the program through the orderly shut-down.
source "$(dirname "$0")/lib.sh"

copy_run_folder
export SDL_AUDIODRIVER=dummy
start_karom
find_window
wait_for_screen menu "the main menu" menu_with_cursor_at 0
# The menu takes input a fifth of a second after it opens, on the game's clock, which follows the wall clock.
sleep 0.3
# Each tap is a key-down and a key-up with nothing between them; the next tap waits until the screen
# shows the one before, so that each falls into a pass of its own however slow the passes.
xdotool windowfocus --sync "$KAROM_WINDOW" 2>/dev/null || true
for row in 1 2 3 4 5 6; do
  xdotool key --clearmodifiers Down
  wait_for_screen menu "the menu cursor on row $row after a tap" menu_with_cursor_at "$row"
done
xdotool key --clearmodifiers Return
program_ended_within 60 || true
kill -0 "$KAROM_PID" 2>/dev/null && fail "the taps did not reach \"Quit\": the program is still running"
KAROM_STATUS=0
wait "$KAROM_PID" || KAROM_STATUS=$?
KAROM_PID=
expect_orderly_shutdown
echo "PASS"
