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

for _ in $(seq 1 100); do [ -f "$table" ] && break; sleep 0.1; done
[ -f "$table" ] || fail "no high-score table after start-up"
[ "$(stat -c %s "$table")" -eq 110 ] || fail "the default table is $(stat -c %s "$table") bytes, not 110"
cmp -s "$table" <(expected_defaults) || fail "the default table's bytes differ"

# Presses key $1 through the X server, holds it over several passes, and lets the game settle.
# The game polls the keys once per pass, and a software renderer on a busy machine may take a
# few tenths of a second for a pass. The X server's auto-repeat is off meanwhile: a repeated
# Escape would leave the name entry that the first one opened.
xset r off
tap() {
  xdotool windowfocus --sync "$KAROM_WINDOW" 2>/dev/null || true
  xdotool keydown "$1"
  sleep 0.6
  xdotool keyup "$1"
  sleep 0.5
}

wait_for_log_line 'Creating Shader: "flowers"'  # the scene's last resource: start-up is over
sleep 0.5      # the menu takes input after 0.2 s
tap Return     # "Start Game"
tap w          # player 1's key: a human takes the left side over
tap Escape     # quit the match: player 1's score of 0 enters the table
xdotool type --delay 80 "Tester"
tap BackSpace
tap Return     # "Teste" goes into the table, which is shown next
expected_with_name() {
  record Meister '\x7f\x96\x98\x00'
  record HAL '\x01\x00\x00\x00'
  record Teste "$zero"
  for _ in 1 2 3 4 5 6 7; do record empty "$zero"; done
}
cmp -s "$table" <(expected_with_name) || fail "the stored name did not reach the disk at once: $(od -c "$table" | head -5)"
tap Return     # back to the main menu
sleep 0.3
press_key_until_exit Escape
expect_orderly_shutdown

# Xvfb offers no swap control, which the GL block reports; nothing else may be reported.
log_lines | grep "ERROR:" | grep -vxF "  ERROR: KEX_GL: VSync not supported!" | grep -q . && fail "an error was reported"
cmp -s "$table" <(expected_with_name) || fail "the table on disk is not the one with the entered name: $(od -c "$table" | head -5)"
echo "PASS"
