#!/usr/bin/env bash
# A log that cannot be written never stops the game: a folder in place of log.txt is announced once on
# standard error, the game plays and SIGHUP ends it through the orderly shut-down; a log that fills up
# during the shut-down (the file-size limit stands in for a full disk) is announced once, and the rest
# of the shut-down still runs and saves the high-score table.
source "$(dirname "$0")/lib.sh"

table="$WORK_DIR/game/data/highscore.data"
export SDL_AUDIODRIVER=dummy
# The file-size limit sends SIGXFSZ before the write fails; ignored, the write reports EFBIG as a full
# disk reports ENOSPC.
KAROM_LAUNCH=(env --default-signal=INT --ignore-signal=XFSZ)

# The number of announcements on standard error of a log that is not written.
announcements() { grep -c '^KX_FILE: .*log\.txt.*; the log is not written$' "$WORK_DIR/stderr.txt" || true; }

wait_for_table() {
  for _ in $(seq 1 600); do
    [ -f "$table" ] && return 0
    kill -0 "$KAROM_PID" 2>/dev/null || fail "the program ended during start-up"
    sleep 0.1
  done
  fail "no high-score table after start-up"
}

# --- A folder in place of log.txt; SIGHUP.
copy_run_folder
rm -f "$table"
mkdir "$WORK_DIR/game/log.txt"
start_karom
find_window
wait_for_table
wait_for_screen menu "the main menu drawn without a log" menu_with_cursor_at 0  # well into the frame loop
rm -f "$table"  # written again by the shut-down that SIGHUP starts
stop_with_signal HUP
[ "$KAROM_STATUS" -eq 0 ] || fail "exit status $KAROM_STATUS after SIGHUP without a log"
[ "$(announcements)" -eq 1 ] || fail "the unwritable log was announced $(announcements) times, not once"
grep -q 'Cannot open ".*log\.txt": Is a directory' "$WORK_DIR/stderr.txt" || fail "the announcement lacks the reason"
[ -f "$table" ] || fail "SIGHUP ended the game without the shut-down that saves the high-score table"
cmp -s "$table" <(default_high_scores) || fail "the table saved at the end differs from the one played with"
grep -q "instances of KEX Objects left" "$WORK_DIR/stderr.txt" && fail "leak report at shut-down"

# --- The log fills up during the shut-down.
rm -rf "$WORK_DIR/game" "$WORK_DIR/stderr.txt"
copy_run_folder
start_karom
find_window
wait_for_log_line 'Creating Shader: "flowers"'  # the scene's last resource: start-up is over
wait_for_screen menu "the main menu" menu_with_cursor_at 0
prlimit --pid "$KAROM_PID" --fsize="$(stat -c %s "$LOG_FILE")" || fail "cannot limit the program's file size"
rm -f "$table"
press_key_until_exit F10
[ "$KAROM_STATUS" -eq 0 ] || fail "exit status $KAROM_STATUS when the log filled up during the shut-down"
[ "$(announcements)" -eq 1 ] || fail "the full log was announced $(announcements) times, not once"
grep -q 'File too large' "$WORK_DIR/stderr.txt" || fail "the announcement lacks the reason"
log_lines | grep -qxF "KEX Main: Shut down..." && fail "the log grew past its limit"
[ -f "$table" ] || fail "the high-score table was not saved after the log failed"
cmp -s "$table" <(default_high_scores) || fail "the table saved at the end differs from the one played with"
grep -q "instances of KEX Objects left" "$WORK_DIR/stderr.txt" && fail "leak report at shut-down"
echo "PASS"
