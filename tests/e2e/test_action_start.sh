#!/usr/bin/env bash
# "-action" starts a match at once: from the first picture on there is no main menu, the board and
# the HUD of two computer players are drawn and the computers play; a close request (SIGTERM) then
# ends the program through the orderly shut-down, without a leak report.
source "$(dirname "$0")/lib.sh"

copy_run_folder
table="$WORK_DIR/game/data/highscore.data"
rm -f "$table"
export SDL_AUDIODRIVER=dummy
start_karom -action
wait_for_log_line "Command line argument: -action"
find_window

no_menu_until_board() {
  [ "$(menu_cursor "$1")" = none ] || fail "the main menu was shown"
  board_shown "$1"
}
wait_for_screen match "the board of a new match" no_menu_until_board
[ "$(ink_count match 288 18 64 24)" -gt 20 ] || fail "no scores in the HUD"

# The computers play: the board changes from picture to picture.
moving() { [ "$(ink_mismatch "$1" 40,60 560x400 match 40,60)" -gt 20 ]; }
wait_for_screen later "the ball and the paddles in motion" moving

stop_with_signal TERM
expect_orderly_shutdown
expect_no_errors
cmp -s "$table" <(default_high_scores) || fail "a match of computers changed the high-score table"
echo "PASS"
