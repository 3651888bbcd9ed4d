#!/usr/bin/env bash
# Full screen on a display that has a single mode: a mode it lacks gives the desktop's full screen with
# the picture letterboxed and one plain log line; no size asks for the desktop's full screen at once.
# Alt+Enter and F11 switch between window and full screen, and Alt+Enter does not accept a menu item.
source "$(dirname "$0")/lib.sh"
export SDL_AUDIODRIVER=dummy
use_own_xvfb 1280x1024

FALLBACK="KEX GL: Display mode 800 x 600 is not available; using the desktop's full screen"

# The picture of the $1 x $2 window shows the main menu with the cursor on "Start Game" (screenshot $3).
menu_in_window() {
  screenshot "$3"
  picture_of "$3" "$1" "$2" && menu_with_cursor_at 0 "$3.pic"
}
# Waits (up to a minute) for that picture; fails saying "$4".
wait_for_menu_in_window() {
  local deadline=$((SECONDS + 60))
  until menu_in_window "$1" "$2" "$3"; do
    [ "$SECONDS" -lt "$deadline" ] || fail "$4 ($3.png)"
    sleep 0.3
  done
}

copy_run_folder
printf '[DISPLAY]\nWidth=800\nHeight=600\nFullscreen=1\n' >"$WORK_DIR/game/karom.ini"
start_karom
wait_for_log_line "$FALLBACK"
find_window
expect_geometry "0 0 1280 1024"
wait_for_menu_in_window 1280 1024 desktop "no letterboxed menu in the desktop's full screen"
[ "$(log_lines | grep -cxF "$FALLBACK")" -eq 1 ] || fail "the fall-back is not logged exactly once"
expect_no_errors

# Alt+Enter: back to a window of the size asked for, still in the menu (not "Start Game" accepted).
xdotool windowfocus --sync "$KAROM_WINDOW" 2>/dev/null || true
xdotool keydown alt keydown Return sleep 0.4 keyup Return sleep 0.2 keyup alt
expect_geometry "$(((1280 - 800) / 2)) $(((1024 - 600) / 2)) 800 600"
wait_for_menu_in_window 800 600 windowed "no menu between black bars after Alt+Enter"
# F11: full screen again.
press_key F11
expect_geometry "0 0 1280 1024"
wait_for_menu_in_window 1280 1024 again "no menu after F11"
stop_with_signal TERM
expect_orderly_shutdown

printf '[DISPLAY]\nWidth=0\nHeight=0\nFullscreen=1\n' >"$WORK_DIR/game/karom.ini"
rm -f "$LOG_FILE"
start_karom
wait_for_log_line "Initializing Module: KEX GL"
find_window
expect_geometry "0 0 1280 1024"
log_lines | grep -q "is not available" && fail "full screen without a size was taken for a missing mode"
expect_no_errors
stop_with_signal TERM
expect_orderly_shutdown
echo "PASS"
