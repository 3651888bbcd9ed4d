#!/usr/bin/env bash
# A damaged high-score file is reported and the default table takes its place: start-up completes,
# the game runs, the damaged bytes are kept beside the table before it is written over, and the table
# written at the end is a whole one.
source "$(dirname "$0")/lib.sh"

copy_run_folder
table="$WORK_DIR/game/data/highscore.data"
printf '\x07\x00Meister\x7f\x96' >"$table"  # cut inside the first record
export SDL_AUDIODRIVER=dummy
start_karom
find_window
for _ in $(seq 1 600); do
  [ -f "$WORK_DIR/game/log.txt" ] && log_lines | grep -q '^  ERROR: KX_FILE: High-score file .* is damaged' && break
  sleep 0.1
done
log_lines | grep -q '^  ERROR: KX_FILE: High-score file .* is damaged' || fail "the damaged table was not reported"
wait_for_screen menu "the main menu" menu_with_cursor_at 0  # the game runs
press_key_until_exit F10
expect_orderly_shutdown
[ "$(stat -c %s "$table")" -eq 110 ] || fail "the table written at the end is $(stat -c %s "$table") bytes, not 110"
cmp -s "$table.damaged" <(printf '\x07\x00Meister\x7f\x96') || fail "the damaged bytes were not kept beside the table"
root=$(realpath "$WORK_DIR/game")
log_lines | grep -qxF "Game Highscore: the damaged file \"$root/data\\highscore.data\" is kept as \"$root/data\\highscore.data.damaged\"" ||
  fail "the log does not say where the damaged bytes are kept"
echo "PASS"
