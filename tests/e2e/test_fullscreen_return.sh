#!/usr/bin/env bash
# F11 twice brings the window back to the size and place the player last gave it (resized and moved by
# hand after the start), not to the size it started with; the player's settings keep that size and place.
source "$(dirname "$0")/lib.sh"
export SDL_AUDIODRIVER=dummy
use_own_xvfb 1600x1000

copy_run_folder
printf '[DISPLAY]\nWidth=1280\nHeight=720\nFullscreen=0\n' >"$WORK_DIR/game/karom.ini"
start_karom
wait_for_log_line "Initializing Module: KEX GL"
find_window
expect_geometry "160 140 1280 720"

xdotool windowsize --sync "$KAROM_WINDOW" 800 600
xdotool windowmove --sync "$KAROM_WINDOW" 100 80
expect_geometry "100 80 800 600"
press_key F11
expect_geometry "0 0 1600 1000"
press_key F11
expect_geometry "100 80 800 600"
# And once more, so that a second round does not fall back to the start either.
press_key F11
expect_geometry "0 0 1600 1000"
press_key F11
expect_geometry "100 80 800 600"

stop_with_signal TERM
expect_orderly_shutdown
user_file="$XDG_CONFIG_HOME/karom/karom.ini"
for line in Width=800 Height=600 WindowX=100 WindowY=80; do
  tr -d '\r' <"$user_file" | grep -qxF "$line" || fail "the player's settings lack \"$line\": $(cat "$user_file")"
done

# The next start opens the window there.
start_karom
find_window
expect_geometry "100 80 800 600"
stop_with_signal TERM
expect_orderly_shutdown
echo "PASS"
