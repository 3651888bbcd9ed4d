#!/usr/bin/env bash
# A fresh installation writes the default high-score table at start-up; a human who takes a side
# over and quits the match enters a name with real key presses; the table on disk holds it as soon as
# it is stored, and still after an orderly shut-down.
source "$(dirname "$0")/lib.sh"

copy_run_folder
table="$WORK_DIR/game/data/highscore.data"
rm -f "$table"
export SDL_AUDIODRIVER=dummy
start_karom
find_window

# One record: 16-bit length, the name, 32-bit score, little-endian.
record() { printf "\\x$(printf %02x ${#1})\\x00%s" "$1"; printf "$2"; }
zero='\x00\x00\x00\x00'
expected_defaults() {
  record Meister '\x7f\x96\x98\x00'
  record HAL '\x01\x00\x00\x00'
  for _ in 1 2 3 4 5 6 7 8; do record empty "$zero"; done
}

for _ in $(seq 1 600); do [ -f "$table" ] && break; sleep 0.1; done
[ -f "$table" ] || fail "no high-score table after start-up"
[ "$(stat -c %s "$table")" -eq 110 ] || fail "the default table is $(stat -c %s "$table") bytes, not 110"
cmp -s "$table" <(expected_defaults) || fail "the default table's bytes differ"

# The X server's auto-repeat is off: a repeated Escape would leave the name entry that the first one opened.
xset r off

wait_for_log_line 'Creating Shader: "flowers"'  # the scene's last resource: start-up is over
wait_for_screen menu "the main menu" menu_with_cursor_at 0
sleep 0.3  # the menu takes input 0.2 s after it opens
press_until Return match "the board of a new match" board_shown  # "Start Game"
press_until w joined "player 1 in the match" human_on_left  # a human takes the left side over
press_until Escape entry "the name entry" entry_shown  # quit the match: player 1's score of 0 enters the table
xdotool type --delay 80 "Tester"
xdotool key BackSpace
wait_for_screen entry "the typed name" entry_with_name
xdotool key Return  # "Teste" goes into the table, which is shown next
wait_for_screen table "the high-score table" table_shown
expected_with_name() {
  record Meister '\x7f\x96\x98\x00'
  record HAL '\x01\x00\x00\x00'
  record Teste "$zero"
  for _ in 1 2 3 4 5 6 7; do record empty "$zero"; done
}
# The name reaches the disk while the game runs, not only at the shut-down.
deadline=$((SECONDS + 20))
until cmp -s "$table" <(expected_with_name); do
  [ "$SECONDS" -lt "$deadline" ] || fail "the stored name did not reach the disk: $(od -c "$table" | head -5)"
  sleep 0.1
done
sleep 0.3  # the table takes input 0.2 s after it opens
press_until Return menu "the main menu again" menu_shown
sleep 0.3
press_key_until_exit Escape
expect_orderly_shutdown

# Xvfb offers no swap control, which the GL block reports; nothing else may be reported.
log_lines | grep "ERROR:" | grep -vxF "  ERROR: KEX_GL: VSync not supported!" | grep -q . && fail "an error was reported"
cmp -s "$table" <(expected_with_name) || fail "the table on disk is not the one with the entered name: $(od -c "$table" | head -5)"
echo "PASS"
