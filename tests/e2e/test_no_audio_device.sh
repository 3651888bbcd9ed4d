#!/usr/bin/env bash
# Without an audio device the sound system's failure is reported once and the game runs on silent
# until F10 ends it.
source "$(dirname "$0")/lib.sh"

copy_run_folder
export SDL_AUDIODRIVER=no-such-driver
start_karom
wait_for_log_line "  ERROR: KEX_Sound: Could not initialize BASS!"
find_window
wait_for_screen menu "the main menu" menu_with_cursor_at 0  # the game runs on silent
press_key_until_exit F10
expect_orderly_shutdown

count=$(log_lines | grep -c "ERROR: KEX_Sound" || true)
[ "$count" -eq 1 ] || fail "$count sound errors in the log, expected one"
log_lines | grep -qxF "KEX Sound: BASS Sound System initialized!" && fail "the failed sound system logged success"
echo "PASS"
