# Shared helpers of the end-to-end tests; sourced, with the run folder as $1 and the build folder as $2.
# Each test runs the program from its own copy of the run folder and always stops what it started.
set -euo pipefail

RUN_DIR=$(realpath "$1")
BUILD_DIR=$(realpath "$2")
export KAROM_NO_DIALOGS=1
# shellcheck source=/dev/null
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/xvfb.sh"

WORK_DIR=$(mktemp -d "${TMPDIR:-/tmp}/karom_e2e.XXXXXX")
# The program start_karom runs, the command it runs it through, and the log it writes; a test of an
# installed game changes them.
KAROM_PROGRAM="$WORK_DIR/game/karom"
# A background job of a script starts with SIGINT ignored; the program must see it as from a terminal.
KAROM_LAUNCH=(env --default-signal=INT)
LOG_FILE="$WORK_DIR/game/log.txt"
KAROM_PID=
KAROM_WINDOW=
ATOM_KEEPER_PID=

cleanup() {
  if [ -n "$KAROM_PID" ] && kill -0 "$KAROM_PID" 2>/dev/null; then
    kill -KILL "$KAROM_PID" 2>/dev/null || true
    wait "$KAROM_PID" 2>/dev/null || true
  fi
  [ -n "$ATOM_KEEPER_PID" ] && kill "$ATOM_KEEPER_PID" 2>/dev/null
  xset r on 2>/dev/null || true  # a test may have switched the X server's auto-repeat off
  rm -rf "$WORK_DIR"
}
trap 'cleanup; if [ -n "${KAROM_XVFB_PID:-}" ]; then kill "$KAROM_XVFB_PID" 2>/dev/null || true; fi' EXIT

fail() {
  echo "FAIL: $*" >&2
  if [ -f "$LOG_FILE" ]; then
    echo "--- log.txt" >&2
    tr -d '\r' <"$LOG_FILE" >&2
  fi
  if [ -f "$WORK_DIR/stderr.txt" ]; then
    echo "--- standard error" >&2
    cat "$WORK_DIR/stderr.txt" >&2
  fi
  exit 1
}

# Copies the program, its settings and its data folders (not the test programs) into $WORK_DIR/game.
copy_run_folder() {
  mkdir -p "$WORK_DIR/game"
  cp "$RUN_DIR/karom" "$WORK_DIR/game/"
  [ -f "$RUN_DIR/karom.ini" ] && cp "$RUN_DIR/karom.ini" "$WORK_DIR/game/"
  find "$RUN_DIR" -mindepth 1 -maxdepth 1 -type d -exec cp -r {} "$WORK_DIR/game/" \;
  rm -f "$WORK_DIR/game/log.txt"
}

start_karom() {
  make_window_hints_visible
  "${KAROM_LAUNCH[@]}" "$KAROM_PROGRAM" "$@" >"$WORK_DIR/stdout.txt" 2>"$WORK_DIR/stderr.txt" &
  KAROM_PID=$!
}

# The log as lines without the CR of its CR LF line ends.
# A reader that stops early (grep -q) ends tr with SIGPIPE; under pipefail that would count as a
# failed search, so the broken pipe is not passed on.
log_lines() { tr -d '\r' <"$LOG_FILE" || true; }

# Waits (up to $2 seconds) until the log holds a line equal to $1.
wait_for_log_line() {
  local line=$1 timeout=${2:-60}
  for _ in $(seq 1 $((timeout * 10))); do
    if [ -f "$LOG_FILE" ] && log_lines | grep -qxF -- "$line"; then return 0; fi
    kill -0 "$KAROM_PID" 2>/dev/null || fail "the program ended before logging \"$line\""
    sleep 0.1
  done
  fail "no log line \"$line\" after ${timeout}s"
}

# Finds the program's window and stores its id in KAROM_WINDOW.
find_window() {
  for _ in $(seq 1 300); do
    KAROM_WINDOW=$(xdotool search --all --onlyvisible --pid "$KAROM_PID" --name '^Karom$' 2>/dev/null | head -n1 || true)
    [ -n "$KAROM_WINDOW" ] && return 0
    sleep 0.1
  done
  fail "no visible window \"Karom\" of process $KAROM_PID"
}

# "x y width height" of the window's client area on the screen.
window_geometry() {
  xwininfo -id "$KAROM_WINDOW" | awk '
    /Absolute upper-left X:/ {x=$NF} /Absolute upper-left Y:/ {y=$NF}
    /^ *Width:/ {w=$NF} /^ *Height:/ {h=$NF}
    END {print x, y, w, h}'
}

# Waits until the window's geometry is "$1" (x y width height); the window is placed during start-up.
expect_geometry() {
  local expected=$1 actual=
  for _ in $(seq 1 100); do
    actual=$(window_geometry)
    [ "$actual" = "$expected" ] && return 0
    sleep 0.1
  done
  fail "window geometry is \"$actual\", expected \"$expected\""
}

# Without a window manager nobody has created the atom of the window-manager hints, and SDL then sets
# no border hints at all. Creating it (and keeping one client connected, so that the X server does not
# reset and forget it) lets the test read the border the program asks for.
make_window_hints_visible() {
  xprop -root -spy _KAROM_E2E >/dev/null 2>&1 &
  ATOM_KEEPER_PID=$!
  sleep 0.2
  xprop -root -f _KAROM_E2E 32a -set _KAROM_E2E _MOTIF_WM_HINTS
}

# 0 when the window asks the window manager for no decorations, 1 when it asks for them.
window_decorations() {
  xprop -id "$KAROM_WINDOW" _MOTIF_WM_HINTS | sed -n 's/.*= *\([^,]*\), *\([^,]*\), *\([^,]*\).*/\3/p' | sed 's/0x//'
}

screen_size() { xwininfo -root | awk '/^ *Width:/ {w=$NF} /^ *Height:/ {h=$NF} END {print w, h}'; }

# Fails when the log holds an error report other than the one Xvfb always causes (no vertical sync).
expect_no_errors() {
  local errors
  errors=$(log_lines | grep "ERROR:" | grep -vxF "  ERROR: KEX_GL: VSync not supported!" || true)
  [ -z "$errors" ] || fail "errors were reported: $errors"
}

# Sends signal $1 and waits (up to $2 seconds) for the program to end; its exit status goes to KAROM_STATUS.
stop_with_signal() {
  local signal=$1 timeout=${2:-30}
  kill "-$signal" "$KAROM_PID"
  for _ in $(seq 1 $((timeout * 10))); do
    kill -0 "$KAROM_PID" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$KAROM_PID" 2>/dev/null && fail "the program did not end within ${timeout}s of SIG$signal"
  KAROM_STATUS=0
  wait "$KAROM_PID" || KAROM_STATUS=$?
  KAROM_PID=
}

# The orderly shut-down: the application layer's lines, then the engine's as the very last ones, no leaks.
expect_orderly_shutdown() {
  [ "$KAROM_STATUS" -eq 0 ] || fail "exit status $KAROM_STATUS"
  local sep='------------------------------------------'
  mapfile -t lines < <(log_lines)
  local n=${#lines[@]}
  local tail_expected=("$sep" "KEX Main: Shut down..." "$sep" " ")
  [ "${lines[*]:n-4}" = "${tail_expected[*]}" ] || fail "the log does not end with the engine's shut-down lines"
  local app_count
  app_count=$(log_lines | grep -cxF "Application Layer: Shut down..." || true)
  [ "$app_count" -eq 1 ] || fail "\"Application Layer: Shut down...\" logged $app_count times"
  local app_line last_argument
  app_line=$(log_lines | grep -nxF "Application Layer: Shut down..." | cut -d: -f1)
  last_argument=$(log_lines | grep -n "^Command line argument: " | tail -n1 | cut -d: -f1)
  [ "$app_line" -gt "$last_argument" ] || fail "the application layer shut down before it started"
  [ "${lines[app_line - 3]}" = " " ] && [ "${lines[app_line - 2]}" = "$sep" ] ||
    fail "the application layer's shut-down is not opened by a blank line and the separator"
  if grep -q "instances of KEX Objects left" "$WORK_DIR/stderr.txt" "$LOG_FILE"; then
    fail "leak report at shut-down"
  fi
}

# Presses key $1 through the X server (xdotool) until the program ends, at most ten times, and waits up
# to 30 seconds for the end; the exit status goes to KAROM_STATUS. The devices are polled once per
# pass, so the key is held for longer than a pass; a press that came before the loop ran is repeated.
press_key_until_exit() {
  local key=$1
  for _ in $(seq 1 10); do
    xdotool windowfocus --sync "$KAROM_WINDOW" 2>/dev/null || true
    xdotool keydown "$key"
    sleep 0.3
    xdotool keyup "$key"
    kill -0 "$KAROM_PID" 2>/dev/null || break
    sleep 0.5
  done
  for _ in $(seq 1 300); do
    kill -0 "$KAROM_PID" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$KAROM_PID" 2>/dev/null && fail "$key did not end the program"
  KAROM_STATUS=0
  wait "$KAROM_PID" || KAROM_STATUS=$?
  KAROM_PID=
}
