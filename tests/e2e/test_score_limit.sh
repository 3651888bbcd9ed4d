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

xset r off
tap() {
  xdotool windowfocus --sync "$KAROM_WINDOW" 2>/dev/null || true
  xdotool keydown "$1"
  sleep 0.6
  xdotool keyup "$1"
  sleep 0.5
}

wait_for_log_line 'Game: New match: difficulty Classic, score limit 5'
wait_for_log_line 'Creating Shader: "flowers"'
tap w          # player 1 takes the left side over (and stands still)
tap Escape     # the question, not the end of the match
tap Escape     # no: play on
log_lines | grep -q '^Game: Match won by' && fail "the match ended before its limit"

for _ in $(seq 1 1800); do
  log_lines | grep -q '^Game: Match won by ' && break
  kill -0 "$KAROM_PID" 2>/dev/null || fail "the program ended during the match"
  sleep 0.1
done
won=$(log_lines | grep '^Game: Match won by ' || true)
[ -n "$won" ] || fail "no winner after three minutes"
echo "$won" | grep -qxE 'Game: Match won by (Player 1|CPU 2), ([0-5]:5|5:[0-4])' || fail "unexpected result: $won"
score1=$(echo "$won" | sed -E 's/.*, ([0-9]+):.*/\1/')

sleep 1.2      # keys held over from the rally do not skip the winner screen in its first second
tap Return     # on to the name entry of player 1
xdotool type --delay 80 "Champ"
tap Return     # stored; the table is shown
tap Return     # back to the main menu
sleep 0.3
press_key_until_exit Escape
expect_orderly_shutdown

log_lines | grep "ERROR:" | grep -vxF "  ERROR: KEX_GL: VSync not supported!" | grep -q . && fail "an error was reported"
name_at=$(grep -obUaP 'Champ' "$table" | head -1 | cut -d: -f1)
[ -n "$name_at" ] || fail "the entered name is not in the table: $(od -c "$table" | head -5)"
stored=$(od -An -tu4 -j $((name_at + 5)) -N4 "$table" | tr -d ' ')
[ "$stored" = "$score1" ] || fail "the table holds $stored for Champ, the match ended with $score1 for player 1"
echo "PASS"
