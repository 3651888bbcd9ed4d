#!/usr/bin/env bash
# The full-screen choice of F11 is kept in the player's own settings: the next start opens in the
# desktop's full screen at once (no display mode asked for), and F11 back to the shipped window takes
# the choice out of the file again. Nothing else is written.
source "$(dirname "$0")/lib.sh"
export SDL_AUDIODRIVER=dummy
use_own_xvfb 1280x1024
user_file="$XDG_CONFIG_HOME/karom/karom.ini"
window="$(((1280 - 640) / 2)) $(((1024 - 480) / 2)) 640 480"

copy_run_folder
start_karom
find_window
expect_geometry "$window"
wait_for_log_line 'Creating Shader: "flowers"'
[ ! -e "$user_file" ] || fail "a user settings file before any change"
press_key F11
expect_geometry "0 0 1280 1024"
stop_with_signal TERM
expect_orderly_shutdown
grep -qx "Fullscreen=1" "$user_file" || fail "the full-screen choice was not kept: $(cat "$user_file" 2>&1)"
[ "$(grep -c "=" "$user_file")" -eq 1 ] || fail "more than the full-screen choice kept: $(cat "$user_file")"

rm -f "$LOG_FILE"
start_karom
find_window
expect_geometry "0 0 1280 1024"
wait_for_log_line 'Creating Shader: "flowers"'
log_lines | grep -q "Display mode" && fail "a display mode was asked for"
press_key F11
expect_geometry "$window"
stop_with_signal TERM
expect_orderly_shutdown
[ "$(grep -c "=" "$user_file")" -eq 0 ] || fail "back in the shipped window, keys are left: $(cat "$user_file")"
echo "PASS"
