#!/usr/bin/env bash
# Without karom.ini the program reports the missing file once and runs on the default settings: a
# borderless 640 x 480 window at (0, 0).
source "$(dirname "$0")/lib.sh"

copy_run_folder
rm -f "$WORK_DIR/game/karom.ini"
start_karom
wait_for_log_line "Command line argument: $(realpath "$WORK_DIR/game/karom")"
find_window
expect_geometry "0 0 640 480"
[ "$(window_decorations)" = "0" ] || fail "the full-screen window has a border"

settings=$(realpath "$WORK_DIR/game")/karom.ini
error="  ERROR: KX_FILE: File \"$settings\" not found!"
count=$(log_lines | grep -c "KX_FILE" || true)
[ "$count" -eq 1 ] || fail "$count KX_FILE lines in the log, expected one"
log_lines | grep -qxF -- "$error" || fail "no log line \"$error\""
count=$(grep -cxF "KX_FILE: File \"$settings\" not found!" "$WORK_DIR/stderr.txt" || true)
[ "$count" -eq 1 ] || fail "the error dialog's text reached standard error $count times, expected once"

stop_with_signal TERM
expect_orderly_shutdown
echo "PASS"
