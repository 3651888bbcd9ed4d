#!/usr/bin/env bash
# The options screen played with real key presses: "Options" in the main menu, the controls page,
# player 1's up key remapped to I by pressing it (Return refused as a menu key, Escape then cancels),
# the change saved to the player's own karom.ini (only that key; the shipped file stays as it is), and
# in a match I takes the left side over while W no longer does. A second start reads the file back.
source "$(dirname "$0")/lib.sh"

copy_run_folder
export SDL_AUDIODRIVER=dummy
xset r off
user_file="$XDG_CONFIG_HOME/karom/karom.ini"
shipped=$(cat "$WORK_DIR/game/karom.ini")

# Options pages: the cursor ">" at x 100 beside row $1 (y 115 + 30 x row), on no other row.
options_cursor_at() {
  local row rows=()
  for row in 0 1 2 3 4 5 6 7 8; do
    [ "$(ink_count "$2" 96 $((107 + 30 * row)) 14 16)" -gt 5 ] && rows+=("$row")
  done
  [ "${#rows[@]}" -eq 1 ] && [ "${rows[0]}" = "$1" ] && ! board_shown "$2"
}
# The controls page has values on the right; the list of groups has none.
values_shown() { [ "$(ink_count "$1" 500 107 40 16)" -gt 5 ]; }
controls_at() { options_cursor_at "$1" "$2" && values_shown "$2"; }
groups_at() { options_cursor_at "$1" "$2" && ! values_shown "$2"; }
# Player 1's up entry waits for a key: "press a key" reaches far left of a key's name.
waiting_for_key() { [ "$(ink_count "$1" 440 137 50 16)" -gt 20 ]; }
wait_for_file_line() {
  local deadline=$((SECONDS + 10))
  until grep -qx "$1" "$user_file" 2>/dev/null; do
    [ "$SECONDS" -lt "$deadline" ] || fail "the player's settings do not hold \"$1\""
    sleep 0.1
  done
}

start_karom
find_window
wait_for_log_line 'Creating Shader: "flowers"'
wait_for_screen menu "the main menu" menu_with_cursor_at 0
sleep 0.3
[ ! -e "$user_file" ] || fail "a user settings file before any change"
for row in 1 2 3 4 5; do press_until Down menu "the menu cursor on row $row" menu_with_cursor_at "$row"; done
press_until Return groups "the options' groups" groups_at 0
sleep 0.3  # screens take input 0.2 s after they open
press_until Return controls "the controls page" controls_at 0
press_until Down controls "player 1's up key chosen" controls_at 1
press_until Return capture "player 1's up key waiting for a key" waiting_for_key

# Return belongs to the menus: refused with a message of its own (centred at y 420), the entry still
# waits. Escape cancels.
return_refused() { waiting_for_key "$1" && ! same_text "$(ink_mismatch "$1" 0,408 640x24 capture 0,408)"; }
press_until Return refused "Return refused with the entry still waiting" return_refused
press_until Escape cancelled "the entry no longer waiting" controls_at 1
[ ! -e "$user_file" ] || fail "a cancelled key was saved"

press_until Return capture2 "player 1's up key waiting again" waiting_for_key
press_key i
wait_for_file_line "KeyUp=23"
grep -qx "\[PLAYER1\]" "$user_file" || fail "the key is not in [PLAYER1]"
[ "$(grep -c "=" "$user_file")" -eq 1 ] || fail "more than the changed key saved: $(cat "$user_file")"
[ "$(cat "$WORK_DIR/game/karom.ini")" = "$shipped" ] || fail "the shipped karom.ini was written"
[ -z "$(ls "$XDG_CONFIG_HOME/karom" | grep -v '^karom.ini$')" ] || fail "a temporary file was left beside it"

# Back to the main menu with Escape, the cursor on "Options"; then a match of two computers.
press_until Escape groups "the options' groups again" groups_at 0
press_until Escape menu "the main menu with the cursor on \"Options\"" menu_with_cursor_at 5
sleep 0.3
for row in 4 3 2 1 0; do press_until Up menu "the menu cursor on row $row" menu_with_cursor_at "$row"; done
press_until Return match "a new match" board_shown

# The left name alternates with the join prompt while the computer plays; held W does not change that:
# after W went down the HUD shows the prompt, the name and the prompt again, so that the game has drawn
# passes that read the held key.
prompt_name_prompt_seen() {
  local deadline=$((SECONDS + 30)) seen=""
  while [ "$SECONDS" -lt "$deadline" ]; do
    screenshot hud
    if ! board_shown hud; then
      :  # a serve's flash
    elif [ "$(ink_extent hud $LEFT_NAME)" = none ]; then
      [ "$seen" = "prompt name" ] && return 0
      seen=prompt
    elif [ -n "$seen" ]; then
      seen="prompt name"
    fi
    sleep 0.1
  done
  return 1
}
xdotool keydown w
prompt_name_prompt_seen || fail "W still took the left side over"
xdotool keyup w
xdotool keydown i
wait_for_screen hud "player 1 in the match after I (the join prompt no longer shows)" human_on_left
xdotool keyup i

press_key_until_exit F10
expect_orderly_shutdown

# A second start reads the file back and says so.
rm -f "$LOG_FILE"
start_karom
find_window
wait_for_log_line 'Creating Shader: "flowers"'
log_lines | grep -qxF "Settings: read your settings \"$user_file\"" || fail "the player's settings were not read"
press_key_until_exit F10
expect_orderly_shutdown
echo "PASS"
