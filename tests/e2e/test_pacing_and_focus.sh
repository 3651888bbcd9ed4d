#!/usr/bin/env bash
# Without vertical sync (Xvfb has none) the frame loop keeps to the display's rate instead of spinning,
# and a paused match makes four passes a second: told by the frames of each second, which KAROM_LOG_FPS=1
# logs (a busy machine only makes them fewer; what the frames cost is a benchmark figure: render_bench).
# A match with a human pauses when the window loses the focus (P resumes it); a match of computers plays
# on, and PauseOnFocusLoss=0 turns the pause off.
source "$(dirname "$0")/lib.sh"
export SDL_AUDIODRIVER=dummy KAROM_LOG_FPS=1

# The frames of three whole seconds logged after the log's first $1 lines (the first second after them may
# still hold frames of the screen before), as "N N N".
frames_per_second_after() {
  local mark=$1 deadline=$((SECONDS + 60)) counts
  while :; do
    counts=$(log_lines | tail -n +$((mark + 1)) | sed -n 's/^FPS: //p' | sed -n '2,4p' | tr '\n' ' ')
    [ "$(wc -w <<<"$counts")" -eq 3 ] && break
    [ "$SECONDS" -lt "$deadline" ] || fail "no frames per second logged"
    kill -0 "$KAROM_PID" 2>/dev/null || fail "the program ended"
    sleep 0.5
  done
  echo $counts
}
# True when none of the counts $2... is above $1.
none_above() {
  local limit=$1 count
  shift
  for count in "$@"; do [ "$count" -le "$limit" ] || return 1; done
}

# Gives the keyboard focus to the root window, away from the game's.
take_focus_away() { xdotool windowfocus "$(xwininfo -root | awk '/Window id:/ {print $4}')"; }

# Watches the match for $1 seconds after the focus went: fails when it shows paused; true when it was
# seen running. A serve's white flash lights the black bars for a third of a second, so a running match
# does not show on every picture; a new ball's warp rings fill the middle where "Game Paused" stands, so
# a pause counts only when it is still there two seconds later (a real pause waits for P).
match_plays_on() {
  local name=$2 deadline=$((SECONDS + $1)) running=false
  while [ "$SECONDS" -lt "$deadline" ]; do
    screenshot "$name"
    if match_paused "$name"; then
      sleep 2
      screenshot "$name"
      match_paused "$name" && fail "the match paused when the focus went ($name.png)"
    fi
    match_running "$name" && running=true
    sleep 0.2
  done
  [ "$running" = true ]
}

copy_run_folder
start_karom
find_window
wait_for_screen menu "the main menu" menu_with_cursor_at 0
menu_fps=$(frames_per_second_after "$(log_lines | wc -l)")
echo "frames per second in the menu: $menu_fps"
# The display's 60 Hz, one more where a second's boundary falls between two due times.
none_above 61 $menu_fps || fail "the menu runs faster than the display: $menu_fps frames per second"

press_until Return match "the board of a new match" board_shown
take_focus_away
match_plays_on 3 computers || fail "a match of computers is not seen running after the focus went (computers.png)"

press_until w joined "player 1 in the match" match_running
take_focus_away
wait_for_screen lost "the match paused by the lost focus" match_paused
paused_fps=$(frames_per_second_after "$(log_lines | wc -l)")
echo "frames per second while paused: $paused_fps"
# Four passes a second, and one for each window message (a screenshot's, say).
none_above 8 $paused_fps || fail "the paused match does not rest: $paused_fps frames per second"
press_until p resumed "the match running again after P" match_running
stop_with_signal TERM
expect_orderly_shutdown

printf '[DISPLAY]\nWidth=640\nHeight=480\nFullscreen=0\nPauseOnFocusLoss=0\n[PLAYER1]\nKeyboard=1\nKeyUp=17\nKeyDown=31\n' \
  >"$WORK_DIR/game/karom.ini"
start_karom -action
find_window
wait_for_screen match "the board" board_shown
press_until w joined "player 1 in the match" match_running
take_focus_away
match_plays_on 3 unfocused || fail "PauseOnFocusLoss=0: the match is not seen running (unfocused.png)"
stop_with_signal TERM
expect_orderly_shutdown
echo "PASS"
