#!/usr/bin/env bash
# Every match is recorded: a match started with "-action", taken over by player 1's keys, paused and
# ended by F10 leaves its replay in data/replays (written in parts while the match goes), named after
# its time, its players and its score, and the replay plays again to the match's final state
# ("karom --replay FILE --verify" exits 0). The frame times are the real frame loop's.
source "$(dirname "$0")/lib.sh"

copy_run_folder
replays="$WORK_DIR/game/data/replays"
rm -rf "$replays"
export SDL_AUDIODRIVER=dummy
start_karom -action
wait_for_log_line "Command line argument: -action"
find_window
wait_for_screen match "the board of a new match" board_shown

# Player 1 takes the left side over with their keys.
xdotool windowfocus --sync "$KAROM_WINDOW" 2>/dev/null || true
xdotool keydown w sleep 0.5 keyup w
wait_for_screen taken "player 1 on the left" human_on_left

# The recording is written as the match goes: a part that grows by a chunk every five seconds.
part_has_chunk() {
  local part
  part=$(ls "$replays"/*.karomreplay.part 2>/dev/null | head -n1)
  [ -n "$part" ] && [ "$(stat -c %s "$part")" -gt 400 ]
}
for _ in $(seq 1 600); do part_has_chunk && break; sleep 0.1; done
part_has_chunk || fail "no part of the recording with a chunk of steps in $replays"

press_key p
wait_for_screen paused "the match paused" match_paused
press_key_until_exit F10
expect_orderly_shutdown
expect_no_errors

mapfile -t files < <(ls "$replays"/*.karomreplay 2>/dev/null)
[ "${#files[@]}" -eq 1 ] || fail "wanted one replay in $replays, found: $(ls -A "$replays" 2>/dev/null)"
ls "$replays"/*.part >/dev/null 2>&1 && fail "a part was left behind"
name=$(basename "${files[0]}")
[[ "$name" =~ ^[0-9]{4}-[0-9]{2}-[0-9]{2}_[0-9]{2}-[0-9]{2}-[0-9]{2}_.+_vs_CPU-2_[0-9]+-[0-9]+\.karomreplay$ ]] ||
  fail "the replay's name says not when, who and the score: $name"
log_lines | grep -qF "Replay: saved ${files[0]}" || fail "the log does not name the replay saved"

"$WORK_DIR/game/karom" --replay "${files[0]}" --verify >"$WORK_DIR/verify.txt" 2>&1
status=$?
cat "$WORK_DIR/verify.txt"
[ "$status" -eq 0 ] || fail "the replay did not play to its final state (exit $status)"
grep -q "^Checksum: equal" "$WORK_DIR/verify.txt" || fail "no verdict"
echo "PASS"
