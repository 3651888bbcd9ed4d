#!/usr/bin/env bash
# A match to a score limit with real key presses: the match's settings are logged at its start,
# Escape asks before it ends the match (a second Escape plays on), the limit ends the match with a
# winner, and the human who took a side over enters a name that reaches the table on disk.
source "$(dirname "$0")/lib.sh"

copy_run_folder
ini="$WORK_DIR/game/karom.ini"
# A fast serve that the paddles cannot follow for long: goals come every few seconds.
sed -i 's/^ScoreLimit=.*/ScoreLimit=5/; s/^BallStartSpeed=.*/BallStartSpeed=2500.0/' "$ini"
grep -qx 'ScoreLimit=5' "$ini" || fail "the shipped karom.ini has no ScoreLimit key"
table="$WORK_DIR/game/data/highscore.data"
export SDL_AUDIODRIVER=dummy
start_karom -action
find_window

# No auto-repeat from the X server: a repeated Escape would answer the question it opened.
xset r off

wait_for_log_line 'Game: New match: difficulty Classic, score limit 5'
wait_for_log_line 'Creating Shader: "flowers"'
press_until w joined "player 1 in the match" human_on_left  # player 1 takes the left side over (and stands still)
press_until Escape question "Escape's question" quit_question_shown  # the question, not the end of the match
# No: play on. A match running without the question shows the answer was taken.
playing_on() { match_running "$1" && ! quit_question_shown "$1"; }
press_until Escape playing "the match on again after the second Escape" playing_on
log_lines | grep -q '^Game: Match won by' && fail "the match ended before its limit"

# Goals come every few seconds on a quiet machine; a busy one may slow the game's frames to a crawl.
deadline=$((SECONDS + 420))
until log_lines | grep -q '^Game: Match won by '; do
  [ "$SECONDS" -lt "$deadline" ] || fail "no winner after seven minutes"
  kill -0 "$KAROM_PID" 2>/dev/null || fail "the program ended during the match"
  sleep 0.5
done
won=$(log_lines | grep '^Game: Match won by ')
echo "$won" | grep -qxE 'Game: Match won by (Player 1|CPU 2), ([0-5]:5|5:[0-4])' || fail "unexpected result: $won"
score1=$(echo "$won" | sed -E 's/.*, ([0-9]+):.*/\1/')

# The winner screen moves on to player 1's name entry by itself (a key ends it sooner, but one pressed on
# a slow machine might come only after it and be taken by the entry).
wait_for_screen entry "player 1's name entry after the winner screen" entry_shown
# Typed letters go to the window that has the keyboard focus: give it the focus first. Letters a busy
# machine lost once on the way are typed again after clearing whatever part of them arrived.
type_name() {
  xdotool windowfocus --sync "$KAROM_WINDOW" 2>/dev/null || true
  xdotool type --delay 80 "$1"
}
name_shown_within() {
  local deadline=$((SECONDS + $1))
  while [ "$SECONDS" -lt "$deadline" ]; do
    screenshot entry
    entry_with_name entry && return 0
    sleep 0.2
  done
  return 1
}
type_name "Champ"
if ! name_shown_within 20; then
  echo "the typed name did not show; clearing the entry and typing it again" >&2
  for _ in 1 2 3 4 5 6 7 8 9 10; do press_key BackSpace; done
  type_name "Champ"
  wait_for_screen entry "the typed name" entry_with_name
fi
xdotool key Return  # stored; the table is shown
wait_for_screen table "the high-score table" table_shown
sleep 0.3  # the table takes input 0.2 s after it opens
press_until Return menu "the main menu" menu_shown
sleep 0.3
press_key_until_exit Escape
expect_orderly_shutdown

log_lines | grep "ERROR:" | grep -vxF "  ERROR: KEX_GL: VSync not supported!" | grep -q . && fail "an error was reported"
name_at=$(grep -obUaP 'Champ' "$table" | head -1 | cut -d: -f1)
[ -n "$name_at" ] || fail "the entered name is not in the table: $(od -c "$table" | head -5)"
stored=$(od -An -tu4 -j $((name_at + 5)) -N4 "$table" | tr -d ' ')
[ "$stored" = "$score1" ] || fail "the table holds $stored for Champ, the match ended with $score1 for player 1"
echo "PASS"
