#!/usr/bin/env bash
# Windowed settings give a bordered window of the configured size, centred on the screen; SIGINT ends
# the program as orderly as the close box.
source "$(dirname "$0")/lib.sh"

copy_run_folder
printf '[display]\r\nwidth = 320\r\nHEIGHT=200\r\nFullscreen=0\r\n' >"$WORK_DIR/game/karom.ini"
start_karom
wait_for_log_line "Command line argument: $(realpath "$WORK_DIR/game/karom")"
find_window
read -r screen_w screen_h < <(screen_size)
expect_geometry "$(((screen_w - 320) / 2)) $(((screen_h - 200) / 2)) 320 200"
[ "$(window_decorations)" = "1" ] || fail "the window asks for no border"
log_lines | grep -q "KX_FILE" && fail "a settings file was reported missing"

stop_with_signal INT
expect_orderly_shutdown
echo "PASS"
