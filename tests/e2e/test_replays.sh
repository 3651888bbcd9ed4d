#!/usr/bin/env bash
# A match played with real key presses is kept as a replay; "Replays" in the main menu lists it, Return
# plays it with the "Replay" mark, P pauses it (the clock stands still), Right runs to its end, Left goes
# 10 s back, Escape returns to the list and again to the menu. Then `karom --replay FILE` opens the
# game with the same replay playing, and a file that is no replay is refused on the list with its reason.
source "$(dirname "$0")/lib.sh"

copy_run_folder
export SDL_AUDIODRIVER=dummy
export XDG_DATA_HOME="$WORK_DIR/data"
# No auto-repeat from the X server: a held Escape must not leave the screen it opened.
xset r off

# The screens of this test, by the ink where they put their texts (virtual screen = window pixels).
# The list: "Replays" centred at (320, 50), size 3, and the cursor ">" at x 38 beside row 0 at y 100.
replays_shown() {
  [ "$(ink_count "$1" 250 38 140 26)" -gt 300 ] && [ "$(ink_count "$1" 34 92 20 16)" -gt 5 ] && ! board_shown "$1"
}
# The viewer: the board, with "Replay" at (10, 12), size 1.
mark_shown() { [ "$(ink_count "$1" 8 4 80 16)" -gt 30 ]; }
replay_playing() { board_shown "$1" && mark_shown "$1" && ! paused_shown "$1"; }
# "Paused" centred at (320, 240), size 3.
replay_paused() { board_shown "$1" && mark_shown "$1" && paused_shown "$1"; }
# "End of replay" centred at (320, 240), size 2, glowing.
replay_ended() { board_shown "$1" && mark_shown "$1" && [ "$(ink_count "$1" 180 228 280 24)" -gt 300 ]; }
# The time "m:ss / m:ss" right-aligned at (630, 12).
TIME_BOX=520,4
same_time() { same_text "$(ink_mismatch "$1" $TIME_BOX 115x16 "$2" $TIME_BOX)"; }
time_moved() { ! same_time "$1" paused; }

start_karom
find_window
wait_for_log_line 'Creating Shader: "flowers"'
wait_for_screen menu "the main menu" menu_with_cursor_at 0
sleep 0.3  # the menu takes input 0.2 s after it opens
press_until Return match "the board of a new match" board_shown
press_until w joined "player 1 in the match" human_on_left
# At least 5 s of match: a shorter one is not kept.
xdotool keydown s sleep 1 keyup s keydown w sleep 1 keyup w
sleep 5
press_key Escape
# Player 1's score may enter the high-score table: the name entry is left with Escape.
after_match() { menu_shown "$1" || entry_shown "$1"; }
wait_for_screen ended "the menu or the name entry after the match" after_match
if entry_shown ended; then
  sleep 0.3
  press_until Escape ended "the main menu after the name entry" menu_shown
fi

replay=
for _ in $(seq 1 300); do
  replay=$(find "$WORK_DIR" -name '*.karomreplay' -print -quit)
  [ -n "$replay" ] && break
  sleep 0.1
done
[ -n "$replay" ] || fail "no replay was written after the match: $(find "$WORK_DIR" -path '*replay*')"

sleep 0.3
for row in 5 4; do press_until Up menu "the menu cursor on row $row" menu_with_cursor_at "$row"; done
press_until Return list "the replays screen" replays_shown
sleep 0.3  # the screen takes input 0.2 s after it opens
press_until Return playing "the replay playing" replay_playing
wait_for_log_line "Replay: watching \"$replay\""
press_until p paused "the replay paused" replay_paused
retake_without_ghosts paused
sleep 1.5
screenshot paused_later
same_time paused paused_later || fail "the replay's clock moved while it was paused"

press_until Right ended "the end of the replay" replay_ended
press_until Left back "the replay 10 s back, still paused" replay_paused
press_until p running "the replay playing on" replay_playing
wait_for_screen moving "the replay's clock moving" time_moved
press_until Escape list2 "the list again" replays_shown
sleep 0.3
press_until Escape menu2 "the main menu with the cursor on \"Replays\"" menu_with_cursor_at 4
press_key_until_exit F10
expect_orderly_shutdown
expect_no_errors

# --- The command line plays one directly; Escape goes to the list, where a broken file shows its reason.
printf 'no replay at all' >"$(dirname "$replay")/broken.karomreplay"
start_karom --replay "$replay"
find_window
wait_for_screen direct "the replay playing from the command line" replay_playing
press_until Escape list3 "the list after the replay" replays_shown
# Two rows: the match's and the broken file's, whose grey details line says why it cannot be played.
[ "$(ink_count list3 60 136 300 20)" -gt 30 ] || fail "the broken file is not listed as a second row"
stop_with_signal TERM
expect_orderly_shutdown
grep -q "Replay: watching \"$replay\"" <(log_lines) || fail "the command line's replay was not watched"
echo "PASS"
