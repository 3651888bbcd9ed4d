#!/usr/bin/env bash
# A whole session played with real key presses and checked on screenshots, in log.txt and in
# data/highscore.data: the menu cursor, the high-score table, a new game, player 1 taking over with
# W/S and player 2 with the cursor keys (the HUD names become "Player 1" and "Player 2" and the
# scores go back to 0), help and hints and back to the match, pause and resume, "Quit" to the name
# entry of both players, the table with both names at their rank, F10; then a second start shows the
# same table and SIGTERM ends it.
source "$(dirname "$0")/lib.sh"

copy_run_folder
table="$WORK_DIR/game/data/highscore.data"
rm -f "$table"
export SDL_AUDIODRIVER=dummy
# No auto-repeat from the X server: on a busy machine a held Escape could repeat and leave the name
# entry that it opened (the game repeats held keys itself where it wants them).
xset r off

# Menus, help screens and the table take input only 0.2 s after they open.
wait_until_ready() {
  wait_for_screen "$@"
  sleep 0.3
}

# --- The menu: the cursor moves with the cursor keys and stops at both ends.
start_karom
find_window
wait_for_log_line 'Creating Shader: "flowers"'
[ "$(stat -c %s "$table" 2>/dev/null)" = 110 ] || fail "no default high-score table after start-up"
wait_until_ready menu "the main menu with the cursor at \"Start Game\"" menu_with_cursor_at 0
for step in "Down 1" "Down 2" "Down 3" "Down 4" "Down 5" "Down 6" "Down 6" "Up 5" "Up 4" "Up 3" "Up 2" "Up 1"; do
  read -r key row <<<"$step"
  press_until "$key" menu "the menu cursor on row $row after $key" menu_with_cursor_at "$row"
done

# "High Score" shows the default table: the reference for the table after the match.
press_until Return default_table "the high-score table" table_shown
sleep 0.3  # menus take input 0.2 s after they open
press_until Return menu "the main menu back with the cursor at \"High Score\"" menu_with_cursor_at 1
sleep 0.3  # menus take input 0.2 s after they open
press_until Up menu "the menu cursor at \"Start Game\"" menu_with_cursor_at 0

# --- "Start Game": two computer players; pause at once and look at the HUD.
press_until Return match "the board of a new match" board_shown
press_until p cpu "the paused match" match_paused
# A computer's name alternates every half second with the grey join prompt, which is not ink.
cpu_name=none prompt_seen=false deadline=$((SECONDS + 30))
while [ "$cpu_name" = none ] || [ "$prompt_seen" = false ]; do
  [ "$SECONDS" -lt "$deadline" ] || fail "the HUD does not alternate between \"CPU 1\" and the join prompt"
  screenshot cpu
  extent=$(ink_extent cpu $LEFT_NAME)
  if [ "$extent" = none ]; then
    prompt_seen=true
  else
    cpu_name=$extent
    cp "$SHOT_DIR/cpu.png" "$SHOT_DIR/cpu_name.png"
    cp "$SHOT_DIR/cpu.ink.png" "$SHOT_DIR/cpu_name.ink.png"
  fi
  sleep 0.15
done
cpu_width=${cpu_name#* }
[ "$(ink_count cpu_name 288 18 64 24)" -gt 20 ] || fail "no scores in the HUD"

# Resume, and player 1 takes the left side over with W and runs to the top: the first serve goes to
# the left and usually passes at once, so that player 2 (still the computer) scores.
press_until p running "the match running again" match_running
xdotool windowfocus --sync "$KAROM_WINDOW" 2>/dev/null || true
xdotool keydown w
wait_for_screen joined "player 1 in the match after W" human_on_left
xdotool keyup w
# Whoever scores: one score is still 0, the other is not.
one_scored() {
  match_running "$1" || return 1
  local zeros=0 player
  for player in 1 2; do same_text "$(score_mismatch "$1" "$player" cpu_name)" && zeros=$((zeros + 1)); done
  [ "$zeros" -eq 1 ]
}
wait_for_screen goal "a goal: one score is no longer 0" one_scored

# Help and back, hints and back: both freeze the match, and returning starts the serve wait again.
press_until F1 help "the help screen (button layout)" help_shown
sleep 0.3  # menus take input 0.2 s after they open
press_until F1 back "the match again after help" board_shown
press_until F5 hints "the power-up hints" hints_shown
sleep 0.3  # menus take input 0.2 s after they open
# Player 2 holds cursor up (the hints do not read it) while Escape closes them. The match's first pass
# with the key held takes the right side over, and P pauses it within the two seconds before the new
# serve, so that both scores stay 0. P follows Escape without waiting for a screenshot in between:
# on a busy machine a screenshot and its check can take longer than the serve waits.
xdotool windowfocus --sync "$KAROM_WINDOW" 2>/dev/null || true
xdotool keydown Up
press_key Escape
sleep 0.3
press_until p joined "the match paused after player 2 joined" match_paused
xdotool keyup Up

# Both scores are 0 again, and the names stay "Player 1" and "Player 2" over a whole second.
for shot in 1 2 3 4 5; do
  screenshot "humans$shot"
  for player in 1 2; do
    same_text "$(score_mismatch "humans$shot" "$player" cpu_name)" || fail "player $player's score is not 0 again"
  done
  left=$(ink_extent "humans$shot" $LEFT_NAME) right=$(ink_extent "humans$shot" $RIGHT_NAME)
  [ "$left" != none ] && [ "$right" != none ] || fail "a HUD name alternates with the join prompt after joining"
  [ "$shot" -eq 1 ] || { [ "$left" = "$first_left" ] && [ "$right" = "$first_right" ]; } ||
    fail "the HUD names change while both players are human"
  first_left=$left first_right=$right
  sleep 0.25
done
left_x=${left% *} left_width=${left#* } right_x=${right% *} right_width=${right#* }
[ "$((left_x + left_width))" -le 281 ] && [ "$right_x" -ge 359 ] || fail "the HUD names are not aligned at 280 and 360"
[ "$left_width" -eq "$right_width" ] && [ "$left_width" -gt $((cpu_width + 10)) ] ||
  fail "HUD names of widths $left_width and $right_width are not \"Player 1\" and \"Player 2\" (\"CPU 1\": $cpu_width)"
# "Player " is the same ink on both sides.
prefix=$((left_width - 10))
same_text "$(ink_mismatch humans1 "$left_x,20" "${prefix}x22" humans1 "$right_x,20")" ||
  fail "the HUD names do not begin alike"
# The digits differ: "1" is one upright stroke, "2" has none as tall. (At this size the two digits lie
# within a pixel of each other, so their ink cannot be told apart by distance alone.)
one=$(tallest_ink_column humans1 $((left_x + prefix)) 20 10 22)
two=$(tallest_ink_column humans1 $((right_x + prefix)) 20 10 22)
[ "$one" -ge $((two + 3)) ] || fail "the HUD names end alike (tallest ink columns $one and $two)"

# --- "Quit", also taken while paused, so that both scores stay 0: both enter the table at rank 3,
# player 1 names first, then player 2.
press_until Escape entry1 "the name entry" entry_shown
[ "$(ink_count entry1 160 258 320 24)" -eq 0 ] || fail "the name entry does not start empty"
xdotool type --delay 80 "Adx"
xdotool key BackSpace
xdotool type --delay 80 "a"
wait_for_screen entry1 "player 1's typed name" entry_with_name
# Return and Backspace are typed characters here: quick presses, as the name is typed.
xdotool key Return
player2_prompt() { entry_shown "$1" && ! same_text "$(ink_mismatch "$1" 130,208 380x24 entry1 130,208)"; }
wait_for_screen entry2 "player 2's name entry" player2_prompt
xdotool type --delay 80 "Bo"
wait_for_screen entry2 "player 2's typed name" entry_with_name
xdotool key Return
wait_for_screen table "the high-score table after the names" table_shown
retake_without_ghosts table
sleep 0.3  # menus take input 0.2 s after they open

# The table: Meister and HAL unchanged, then Bo and Ada (an equal score ranks above), then "empty".
expect_row() {  # shot, row, name or score, reference shot, its row, same|differs
  local difference
  difference=$(ink_mismatch "$1" "$("row_$3" "$2")" "$([ "$3" = name ] && echo 255x24 || echo 105x24)" "$4" "$("row_$3" "$5")")
  if [ "$6" = same ]; then same_glow_text "$difference"; else ! same_glow_text "$difference"; fi ||
    fail "row $(($2 + 1))'s $3 of $1 is not the $6 as row $(($5 + 1)) of $4 ($difference pixels differ)"
}
check_table() {
  expect_row "$1" 0 name default_table 0 same
  expect_row "$1" 1 name default_table 1 same
  expect_row "$1" 0 score default_table 0 same
  expect_row "$1" 1 score default_table 1 same
  expect_row "$1" 2 name default_table 2 differs
  expect_row "$1" 3 name default_table 2 differs
  expect_row "$1" 3 name "$1" 2 differs
  for row in 2 3 4 5 6 7 8 9; do expect_row "$1" "$row" score default_table 2 same; done
  for row in 4 5 6 7 8 9; do expect_row "$1" "$row" name default_table 2 same; done
}
check_table table
press_until Return menu "the main menu with \"Quit\" selected" menu_with_cursor_at 6
press_key_until_exit F10
expect_orderly_shutdown
expect_no_errors

{
  high_score_record Meister 9999999
  high_score_record HAL 1
  high_score_record Bo 0
  high_score_record Ada 0
  for _ in 1 2 3 4 5 6; do high_score_record empty 0; done
} >"$WORK_DIR/expected.data"
cmp -s "$table" "$WORK_DIR/expected.data" || fail "the table on disk is not the expected one: $(od -c "$table" | head -5)"

# --- A second start shows the same table; a close request (SIGTERM) ends the program in order.
start_karom
find_window
wait_until_ready menu "the main menu of the second start" menu_with_cursor_at 0
press_until Down menu "the menu cursor at \"High Score\"" menu_with_cursor_at 1
press_until Return table2 "the high-score table of the second start" table_shown
retake_without_ghosts table2
for row in 0 1 2 3 4 5 6 7 8 9; do
  expect_row table2 "$row" name table "$row" same
  expect_row table2 "$row" score table "$row" same
done
stop_with_signal TERM
expect_orderly_shutdown
expect_no_errors
cmp -s "$table" "$WORK_DIR/expected.data" || fail "the second run changed the table on disk"
echo "PASS"
