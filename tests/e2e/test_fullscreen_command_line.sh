#!/usr/bin/env bash
# "rx 800 ry 600": a borderless 800 x 600 window at (0, 0), the start-up log in its exact order, and
# SIGTERM ending the program through the orderly shut-down.
source "$(dirname "$0")/lib.sh"

copy_run_folder
start_karom rx 800 ry 600
wait_for_log_line "Command line argument: 600"
find_window
expect_geometry "0 0 800 600"
[ "$(window_decorations)" = "0" ] || fail "the full-screen window has a border"

program=$(realpath "$WORK_DIR/game/karom")
sep='------------------------------------------'
expected=(
  "Console created!" " "
  "$sep" "KEX Main: Initializing..." " " "Engine:      KEX Engine" "Version:     0.0.1.0" " "
  "KEX Main: File System initialized!" "KEX Main: Math Class initialized!" "KEX Main: Convert Class initialized!"
  "KEX Main: Timer Class initialized!" "KEX Main: Script Class initialized!"
  "KEX Main: Script Parser Class initialized!"
  "$sep" " "
  "$sep" "Application Layer: Initializing..." " " "Application: Karom" "Version:     1.0.0.0" "$sep" " "
  "Command line argument: $program" "Command line argument: rx" "Command line argument: 800"
  "Command line argument: ry" "Command line argument: 600"
)
mapfile -t lines < <(log_lines | head -n ${#expected[@]})
for i in "${!expected[@]}"; do
  [ "${lines[i]-}" = "${expected[i]}" ] || fail "log line $((i + 1)) is \"${lines[i]-}\", expected \"${expected[i]}\""
done

stop_with_signal TERM
expect_orderly_shutdown
echo "PASS"
