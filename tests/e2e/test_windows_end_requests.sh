#!/usr/bin/env bash
# The Windows program under Wine (in Xvfb) ends as orderly as closing its window when the system asks it
# to end from outside the window:
#   ctrl-c, ctrl-break, close   in the console it was started from (karom_console_host owns a console and
#                               starts karom.exe in it, which attaches to it): Ctrl+C typed there,
#                               Ctrl+Break, the console closed (the program is ended once its handler
#                               returns, as Windows does);
#   end-session                 logging off or shutting down: `wineboot --end-session` sends the window
#                               WM_QUERYENDSESSION and WM_ENDSESSION and ends the process once they are
#                               answered.
# Each time the window was moved first: only the orderly end writes its place to the player's settings
# (data\karom.ini), and the log ends with the shut-down lines. Ctrl+C, Ctrl+Break and the session's end
# leave exit status 0. Wine's console differs from Windows' in two ways the host works around (see
# tests/windows/console_host.cpp): it sends no Ctrl+Break, and when its window closes it ends the
# attached programs at once instead of sending them the close event.
# Skipped without a Windows build (KAROM_WINDOWS_RUN_DIR, default windows/karom in the build folder)
# unless KAROM_WINDOWS_REQUIRED is set.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/../../scripts/wine.sh"
eval "lib_$(declare -f cleanup)"
cleanup() { lib_cleanup; wine_stop; }

windows_game=$(windows_program_or_skip "$BUILD_DIR" karom.exe) || exit
windows_run_dir=$(dirname "$windows_game")
host="$windows_run_dir/karom_console_host.exe"
[ -f "$host" ] || fail "the Windows build has no $(basename "$host")"
export SDL_AUDIODRIVER=dummy

# A fresh portable copy of the Windows program (no test programs) in $WORK_DIR/$1.
copy_windows_game() {
  mkdir -p "$WORK_DIR/$1"
  cp "$windows_run_dir/karom.exe" "$windows_run_dir/karom.ini" "$WORK_DIR/$1/"
  find "$windows_run_dir" -mindepth 1 -maxdepth 1 -type d -exec cp -r {} "$WORK_DIR/$1/" \;
  rm -f "$WORK_DIR/$1/log.txt" "$WORK_DIR/$1/data/karom.ini"
}

# The window of karom.exe in folder $1: of the process started, or, started by a console host, of a
# process of its own (its command line begins with the program).
find_game_window() {
  local pid
  for _ in $(seq 1 600); do
    for pid in "$KAROM_PID" $(pgrep -f -- "^Z:$1/karom\.exe" || true); do
      KAROM_WINDOW=$(xdotool search --all --onlyvisible --pid "$pid" --name '^Karom$' 2>/dev/null | head -n1 || true)
      [ -n "$KAROM_WINDOW" ] && return 0
    done
    kill -0 "$KAROM_PID" 2>/dev/null || fail "the program ended before its window showed"
    sleep 0.1
  done
  fail "no visible window \"Karom\" of karom.exe"
}

# Moves the window to 100, 80 and waits until the game has drawn two more frames, so that a pass of its
# message loop (which takes the move) began after the move: three different pictures of the menu, whose
# logo flickers every frame.
move_window() {
  xdotool windowmove --sync "$KAROM_WINDOW" 100 80
  local last='' now changes=0
  for _ in $(seq 1 600); do
    import -window "$KAROM_WINDOW" "$WORK_DIR/frame.png" 2>/dev/null || true
    now=$(md5sum <"$WORK_DIR/frame.png" 2>/dev/null | cut -d' ' -f1)
    if [ -n "$last" ] && [ "$now" != "$last" ]; then
      changes=$((changes + 1))
      [ "$changes" -ge 2 ] && return 0
    fi
    last=$now
    kill -0 "$KAROM_PID" 2>/dev/null || fail "the program ended before the event"
    sleep 0.1
  done
  fail "the window's picture did not change after it was moved"
}

# Waits (up to two minutes) for the program to end; its exit status goes to KAROM_STATUS.
wait_for_end() {
  program_ended_within 120 || fail "the program did not end within 120 s of the $1"
  KAROM_STATUS=0
  wait "$KAROM_PID" || KAROM_STATUS=$?
  KAROM_PID=
}

expect_window_place_saved() {
  local settings="$WORK_DIR/$1/data/karom.ini"
  [ -f "$settings" ] || fail "$1: the window's place was not saved (no data\\karom.ini)"
  for line in WindowX=100 WindowY=80; do
    tr -d '\r' <"$settings" | grep -qxF "$line" || fail "$1: data\\karom.ini lacks $line: $(cat "$settings")"
  done
}

for event in ctrl-c ctrl-break close end-session; do
  copy_windows_game "$event"
  LOG_FILE="$WORK_DIR/$event/log.txt"
  if [ "$event" = end-session ]; then
    KAROM_LAUNCH=("$KAROM_WINE")
  else
    KAROM_LAUNCH=("$KAROM_WINE" "$host" "$event" "Z:$WORK_DIR/$event.go")
  fi
  KAROM_PROGRAM="Z:$WORK_DIR/$event/karom.exe"
  start_karom
  find_game_window "$WORK_DIR/$event"
  wait_for_log_line 'Creating Shader: "flowers"' 120  # the scene's last resource: start-up is over
  move_window
  if [ "$event" = end-session ]; then
    "$KAROM_WINE" wineboot --end-session 2>>"$WORK_DIR/stderr.txt" || fail "wineboot --end-session failed"
  else
    touch "$WORK_DIR/$event.go"
  fi
  wait_for_end "$event"
  # Ended by the console once its handler returned (STATUS_CONTROL_C_EXIT, as the low byte 58), or
  # already by itself.
  if [ "$event" = close ] && [ "$KAROM_STATUS" -eq 58 ]; then KAROM_STATUS=0; fi
  expect_orderly_shutdown
  expect_window_place_saved "$event"
done
echo "PASS"
