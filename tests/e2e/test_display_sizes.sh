#!/usr/bin/env bash
# The 640 x 480 picture fills windows of any size uniformly, centred between black bars: the menu and a
# match at 640 x 480, 800 x 600, 1280 x 720 and 1920 x 1080, reached by resizing the running window,
# and a match in a window that starts at 1280 x 720. The size and place the player gave the window
# are kept in the player's own settings.
source "$(dirname "$0")/lib.sh"
export SDL_AUDIODRIVER=dummy
use_own_xvfb 1920x1200

SIZES=("640 480" "800 600" "1280 720" "1920 1080")

# The board, with its walls where the uniform scale puts them, in the picture $1 of a window of
# $WINDOW_W x $WINDOW_H.
board_in_place() { board_shown "$1" && walls_in_place "${1%.pic}" "$WINDOW_W" "$WINDOW_H"; }

# Resizes the window to $1 x $2 at the screen's corner and waits for its geometry.
resize_window() {
  xdotool windowsize "$KAROM_WINDOW" "$1" "$2" windowmove "$KAROM_WINDOW" 0 0
  expect_geometry "0 0 $1 $2"
}

# Screenshot $1 of a window of $2 x $3 shows, in its picture, what the command $4... finds there.
picture_shows() {
  local name=$1 w=$2 h=$3
  shift 3
  screenshot "$name"
  picture_of "$name" "$w" "$h" && "$@" "$name.pic"
}

# Waits (up to 20 s) for the picture of a $1 x $2 window to show what the command $4... finds, in
# screenshots named $3.
wait_for_picture() {
  local w=$1 h=$2 name=$3 deadline=$((SECONDS + 60))
  shift 3
  until picture_shows "$name" "$w" "$h" "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || fail "$name.png does not show $* between black bars"
    sleep 0.3
  done
}

copy_run_folder
start_karom
find_window
for size in "${SIZES[@]}"; do
  read -r w h <<<"$size"
  resize_window "$w" "$h"
  wait_for_picture "$w" "$h" "menu_${w}x$h" menu_with_cursor_at 0
done

resize_window 640 480
press_until Return match "the board of a new match" board_shown
for size in "${SIZES[@]}"; do
  read -r w h <<<"$size"
  resize_window "$w" "$h"
  WINDOW_W=$w WINDOW_H=$h
  wait_for_picture "$w" "$h" "play_${w}x$h" board_in_place
done
stop_with_signal TERM
expect_orderly_shutdown
# The player resized and moved the window: its last size and place are kept for the next start.
user_file="$XDG_CONFIG_HOME/karom/karom.ini"
for line in Width=1920 Height=1080 WindowX=0 WindowY=0; do
  grep -qx "$line" "$user_file" || fail "the player's settings do not keep $line: $(cat "$user_file" 2>&1)"
done
rm -rf "$XDG_CONFIG_HOME"  # the next start is a new player's

printf '[DISPLAY]\nWidth=1280\nHeight=720\nFullscreen=0\n' >"$WORK_DIR/game/karom.ini"
start_karom -action
find_window
xdotool windowmove "$KAROM_WINDOW" 0 0
expect_geometry "0 0 1280 720"
WINDOW_W=1280 WINDOW_H=720
wait_for_picture 1280 720 start_1280x720 board_in_place
stop_with_signal TERM
expect_orderly_shutdown
echo "PASS"
