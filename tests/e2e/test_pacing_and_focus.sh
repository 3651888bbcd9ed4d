#!/usr/bin/env bash
# Without vertical sync (Xvfb has none) the frame loop keeps to the display's rate instead of spinning
# a core, and nearly rests while a match is paused. A match with a human pauses when the window loses
# the focus (P resumes it); a match of computers plays on, and PauseOnFocusLoss=0 turns the pause off.
source "$(dirname "$0")/lib.sh"
export SDL_AUDIODRIVER=dummy

MENU_CPU_LIMIT=70
PAUSED_CPU_LIMIT=15

# Gives the keyboard focus to the root window, away from the game's.
take_focus_away() { xdotool windowfocus "$(xwininfo -root | awk '/Window id:/ {print $4}')"; }

copy_run_folder
start_karom
find_window
wait_for_screen menu "the main menu" menu_with_cursor_at 0
cpu=$(cpu_percent 3)
echo "CPU in the menu: $cpu % of a core"
[ "$cpu" -lt "$MENU_CPU_LIMIT" ] || fail "the menu uses $cpu % of a core"

press_until Return match "the board of a new match" board_shown
take_focus_away
sleep 1
screenshot computers
match_running computers || fail "a match of computers paused when the focus went (computers.png)"

press_until w joined "player 1 in the match" match_running
take_focus_away
wait_for_screen lost "the match paused by the lost focus" match_paused
cpu=$(cpu_percent 3)
echo "CPU while paused: $cpu % of a core"
[ "$cpu" -lt "$PAUSED_CPU_LIMIT" ] || fail "the paused match uses $cpu % of a core"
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
sleep 1
# A serve's white flash lights the black bars for a third of a second: a paused match shows a running board
# in none of three pictures taken 0.4 s apart, a running one in at least one.
running=false
for _ in 1 2 3; do
  screenshot unfocused
  if match_running unfocused; then running=true; break; fi
  sleep 0.4
done
[ "$running" = true ] || fail "PauseOnFocusLoss=0 still paused the match (unfocused.png)"
stop_with_signal TERM
expect_orderly_shutdown
echo "PASS"
